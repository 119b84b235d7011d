/*
 * Checks the dialog that asks for confirmation before a folder is shared: how it splits the
 * application name, what OK does for each kind of host, which event each button posts and what the
 * folder row shows. initTestCase() registers a domain manager and a recording account proxy with
 * the application object, and init() empties the recorded events and addresses before each test.
 * makeDialog() returns a dialog that is not yet shown. A button that closes it also leads to its
 * deletion, so tests hold it in a QPointer and delete it themselves only when nothing has closed
 * it.
 */
#include "foldershare/kfoldershare19dlg.h"
#include "foldershare/kfoldersharingdlg.h"
#include "share19/kshare19headwidget.h"
#include "support/signedinhome.h"
#include "ui/kit/keasyflatbutton.h"
#include "zeqlite/kcloudsvrproxy.h"
#include "zeqlite/kcoreapplication.h"
#include "zeqlite/kdcinfoc.h"
#include "zeqlite/kdomainmgr.h"

#include <QApplication>
#include <QLabel>
#include <QPointer>
#include <QSignalSpy>
#include <QtTest>

namespace {

// Both names are compared letter by letter with the posted events, so the spelling has to stay as
// it is.
const QString clickEvent = QStringLiteral("orvixshare_folder_comfirmclick");
const QString showEvent = QStringLiteral("orvixshare_folder_comfirmshow");

// An account proxy that records the addresses it is asked to open.
class RecordingAccountProxy : public KCloudSvrProxy
{
public:
    void onNuboEvent(const QString &, const QVariantMap &) override { }
    // Keeps the address instead of opening it, so that no browser starts and the feedback address
    // can be examined.
    void openUrlInClient(const QString &url) override { opened << url; }

    QStringList opened;
};

// "name target" of every event posted so far.
QStringList postedEvents()
{
    QStringList seen;
    // A show event has no target, and trimmed() removes the space that would otherwise be left
    // after its name.
    for (const KDcInfoC::Event &event : KDcInfoC::postedEvents())
        seen << (event.name + QLatin1Char(' ') + event.fields.value(QStringLiteral("target")))
                    .trimmed();
    return seen;
}

// Goes through all widgets, so hidden dialogs are found as well. They are gathered in a list
// first, which lets cleanup() delete them without disturbing the search.
QList<KFolderSharingDlg *> sharingDialogs()
{
    QList<KFolderSharingDlg *> found;
    for (QWidget *widget : QApplication::allWidgets()) {
        if (auto *dialog = qobject_cast<KFolderSharingDlg *>(widget))
            found << dialog;
    }
    return found;
}

} // namespace

class TestFolderShare19Dlg : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void init();
    void cleanup();
    void appNameSplit_data();
    void appNameSplit();
    void okPerHost_data();
    void okPerHost();
    void oneEventPerButton_data();
    void oneEventPerButton();
    void opensOnCancelWithFolderRow();

private:
    KFolderShare19Dlg *makeDialog(const QString &appName, QWidget *owner = nullptr,
        const QString &path = QString(), qint64 lastModifyTime = 0);

    KDcInfoC dcInfo;
    KDomainMgr domains;
    RecordingAccountProxy account;
};

// The application object gets plain pointers to members of this test. main() destroys the test
// before the application, so cleanupTestCase() has to take them back.
void TestFolderShare19Dlg::initTestCase()
{
    KCoreApplication::instance()->setDomainMgr(&domains);
    KCoreApplication::instance()->setAccountSDK(&account);
}

void TestFolderShare19Dlg::cleanupTestCase()
{
    KCoreApplication::instance()->setDomainMgr(nullptr);
    KCoreApplication::instance()->setAccountSDK(nullptr);
}

void TestFolderShare19Dlg::init()
{
    QVERIFY(SignedInHome::reset());
    KDcInfoC::clearPostedEvents();
    account.opened.clear();
}

// In okPerHost() the sharing dialog belongs to a local owner and is gone with it by now. This
// removes those left without such an owner.
void TestFolderShare19Dlg::cleanup()
{
    qDeleteAll(sharingDialogs());
}

// Without an owner nobody else deletes the dialog. The path is empty and the time 0 unless a test
// is about the folder row.
KFolderShare19Dlg *TestFolderShare19Dlg::makeDialog(
    const QString &appName, QWidget *owner, const QString &path, qint64 lastModifyTime)
{
    auto *dialog = new KFolderShare19Dlg(owner);
    dialog->init(QStringLiteral("g-31"), QStringLiteral("d-502"), QStringLiteral("Plans"), path,
        appName, 0, lastModifyTime, false, 7);
    return dialog;
}

// The text before the first colon is the app and the next part the entry; anything after a second
// colon is dropped, so "tabo:panel:extra" gives "tabo" and "panel". Without a colon both parts are
// the whole name. Whether the dialog is modal goes with the app part: "homedeck" and an empty app
// are not modal.
void TestFolderShare19Dlg::appNameSplit_data()
{
    QTest::addColumn<QString>("appName");
    QTest::addColumn<QString>("app");
    QTest::addColumn<QString>("entry");
    QTest::addColumn<bool>("modal");

    QTest::newRow("office with entry") << "orvix:TaskPanel"
                                       << "orvix"
                                       << "TaskPanel" << true;
    QTest::newRow("bare name") << "homedeck"
                               << "homedeck"
                               << "homedeck" << false;
    QTest::newRow("two colons") << "tabo:panel:extra"
                                << "tabo"
                                << "panel" << true;
    QTest::newRow("empty entry") << "pdf:"
                                 << "pdf"
                                 << "" << true;
    QTest::newRow("empty app") << ":TaskPanel"
                               << ""
                               << "TaskPanel" << false;
    // The capital letter is kept in the app part, and the dialog is modal all the same.
    QTest::newRow("case kept") << "Dekk:Menu"
                               << "Dekk"
                               << "Menu" << true;
}

void TestFolderShare19Dlg::appNameSplit()
{
    QFETCH(QString, appName);
    QFETCH(QString, app);
    QFETCH(QString, entry);
    QFETCH(bool, modal);

    QPointer<KFolderShare19Dlg> dialog = makeDialog(appName);
    QCOMPARE(dialog->appPart(), app);
    QCOMPARE(dialog->entryPart(), entry);
    QCOMPARE(dialog->isModal(), modal);
    // It was never shown or closed, so it has to be deleted here.
    delete dialog.data();
}

void TestFolderShare19Dlg::okPerHost_data()
{
    QTest::addColumn<QString>("appName");
    QTest::addColumn<bool>("opensSharing");

    QTest::newRow("office: position and accept") << "orvix:TaskPanel" << false;
    QTest::newRow("other: opens the sharing dialog") << "homedeck" << true;
}

// For an office host the dialog only hands back its position and the accepted result. For another
// host it opens the sharing dialog itself and leaves the position alone.
void TestFolderShare19Dlg::okPerHost()
{
    QFETCH(QString, appName);
    QFETCH(bool, opensSharing);

    QWidget owner;
    QPointer<KFolderShare19Dlg> dialog = makeDialog(appName, &owner);
    // A marker value that shows afterwards whether the position was written at all.
    const QPoint unset(-1, -1);
    QPoint position = unset;
    dialog->setPositionOut(&position);
    dialog->move(140, 160);
    dialog->show();
    // Read back instead of assuming 140, 160, since the window system may place the window
    // elsewhere. It has to be taken before the click, as the dialog is deleted afterwards.
    const QPoint corner = dialog->geometry().topLeft();
    QSignalSpy finished(dialog.data(), &QDialog::finished);
    dialog->findChild<KEasyFlatButton *>(QStringLiteral("okButton"))->click();

    QCOMPARE(finished.size(), 1);
    QCOMPARE(finished.first().first().toInt(), int(QDialog::Accepted));
    // The deletion happens later in the event loop, so the check has to keep it running.
    QTRY_VERIFY(dialog.isNull());
    const QList<KFolderSharingDlg *> opened = sharingDialogs();
    if (!opensSharing) {
        QCOMPARE(position, corner);
        QVERIFY(opened.isEmpty());
        return;
    }
    QCOMPARE(position, unset);
    QCOMPARE(opened.size(), 1);
    KFolderSharingDlg *sharing = opened.first();
    // It outlives the confirm dialog: its parent is the confirm dialog's owner.
    QCOMPARE(sharing->parentWidget(), &owner);
    QVERIFY(sharing->isVisible());
    QVERIFY(!sharing->isModal());
    // The sharing dialog appears where the confirm dialog stood.
    QCOMPARE(sharing->pos(), corner);
}

void TestFolderShare19Dlg::oneEventPerButton_data()
{
    QTest::addColumn<QString>("button");
    QTest::addColumn<QString>("target");
    QTest::addColumn<bool>("staysOpen");

    QTest::newRow("ok") << "ok"
                        << "share_btn" << false;
    QTest::newRow("cancel") << "cancel"
                            << "cancel_btn" << false;
    QTest::newRow("head close") << "close"
                                << "close_btn" << false;
    // Feedback is the one button that leaves the dialog open.
    QTest::newRow("head feedback") << "feedback"
                                   << "feedback_btn" << true;
}

void TestFolderShare19Dlg::oneEventPerButton()
{
    QFETCH(QString, button);
    QFETCH(QString, target);
    QFETCH(bool, staysOpen);

    // The office form, so that OK opens nothing of its own.
    QPointer<KFolderShare19Dlg> dialog = makeDialog(QStringLiteral("orvix:TaskPanel"));
    // Shown twice on purpose: the show event is posted for each showing, not once for each dialog.
    dialog->show();
    dialog->hide();
    dialog->show();
    // The head's signals are emitted directly below, in place of clicks on its own buttons.
    auto *head = dialog->findChild<KShare19HeadWidget *>();
    QVERIFY(head);
    if (button == QLatin1String("ok"))
        dialog->findChild<KEasyFlatButton *>(QStringLiteral("okButton"))->click();
    else if (button == QLatin1String("cancel"))
        dialog->findChild<KEasyFlatButton *>(QStringLiteral("cancelButton"))->click();
    else if (button == QLatin1String("close"))
        emit head->closeBtnClicked();
    else
        emit head->feedBackBtnClicked();

    // The whole list is compared, so a second click event or a wrong order fails too. For "ok" the
    // last entry is the click event followed by "share_btn".
    QCOMPARE(postedEvents(), QStringList({ showEvent, showEvent, clickEvent + ' ' + target }));
    for (const KDcInfoC::Event &event : KDcInfoC::postedEvents())
        QCOMPARE(event.fields.value(QStringLiteral("_user_type")), QStringLiteral("0"));
    if (!staysOpen) {
        QTRY_VERIFY(dialog.isNull());
        QVERIFY(account.opened.isEmpty());
        return;
    }
    QVERIFY(dialog->isVisible());
    QCOMPARE(account.opened.size(), 1);
    // The entry part "TaskPanel" follows the prefix. The "&" on both sides makes sure that the
    // whole value is matched and not just the start of a longer one.
    QVERIFY2(account.opened.first().contains(QLatin1String("&app_name=marlo_TaskPanel&")),
        qPrintable(account.opened.first()));
    delete dialog.data();
}

void TestFolderShare19Dlg::opensOnCancelWithFolderRow()
{
    // The folder does not exist and the time is 0, so no date can be shown and the label stays
    // empty. The name comes from init(), not from the path.
    QPointer<KFolderShare19Dlg> missing
        = makeDialog(QStringLiteral("homedeck"), nullptr, QStringLiteral("/nonexistent/Plans"), 0);
    // focusWidget() gives the child that is to get the focus, so this works without showing the
    // dialog.
    QCOMPARE(missing->focusWidget(),
        missing->findChild<KEasyFlatButton *>(QStringLiteral("cancelButton")));
    QVERIFY(missing->findChild<QLabel *>(QStringLiteral("folderDate"))->text().isEmpty());
    QCOMPARE(missing->findChild<QLabel *>(QStringLiteral("folderName"))->text(),
        QStringLiteral("Plans"));
    delete missing.data();

    // The time is passed in seconds. With a time given the date appears even though the folder
    // does not exist.
    QPointer<KFolderShare19Dlg> dated = makeDialog(QStringLiteral("homedeck"), nullptr,
        QStringLiteral("/nonexistent/Plans"), QDateTime::currentSecsSinceEpoch());
    QVERIFY(dated->findChild<QLabel *>(QStringLiteral("folderDate"))
                ->text()
                .startsWith(QLatin1String("last modify time : Today ")));
    delete dated.data();
}

// QTEST_MAIN would create a plain QApplication, but the tests need KCoreApplication::instance().
// It is built first so that it outlives the test object.
int main(int argc, char **argv)
{
    KCoreApplication application(argc, argv);
    TestFolderShare19Dlg test;
    return QTest::qExec(&test, argc, argv);
}
#include "tst_foldershare19dlg.moc"
