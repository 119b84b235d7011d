/*
 * Checks the folder share confirm dialog through its own accessors, such as okButton() and
 * nameLabel(), and without an owner window. init() creates a KDcInfoC for each test and empties
 * the event list. makeDialog() keeps the current dialog in a member that turns null once the
 * dialog has deleted itself. cleanup() then removes what is left, dialogs first and the KDcInfoC
 * after them.
 */
#include "foldershare/kfoldershare19dlg.h"
#include "foldershare/kfoldersharingdlg.h"
#include "support/signedinhome.h"

#include "share19/kshare19headwidget.h"
#include "ui/kit/keasyflatbutton.h"
#include "zeqlite/kdcinfoc.h"

#include <QApplication>
#include <QLabel>
#include <QPointer>
#include <QSignalSpy>
#include <QtTest>

namespace {

// Counts only visible top-level windows, so a sharing dialog that was created but not shown does
// not pass for an opened one.
QList<KFolderSharingDlg *> openSharingDialogs()
{
    QList<KFolderSharingDlg *> found;
    for (QWidget *window : QApplication::topLevelWidgets()) {
        if (auto *dialog = qobject_cast<KFolderSharingDlg *>(window); dialog && dialog->isVisible())
            found << dialog;
    }
    return found;
}

// Gives name, target and a 1 or 0 for whether "_user_type" is among the fields; its value is not
// compared. A show event has no target, which leaves two spaces in a row before the 1.
QStringList postedEvents()
{
    QStringList seen;
    for (const KDcInfoC::Event &event : KDcInfoC::postedEvents()) {
        seen << event.name + QLatin1Char(' ') + event.fields.value(QStringLiteral("target"))
                + QLatin1Char(' ') + QString::number(event.fields.contains("_user_type"));
    }
    return seen;
}

} // namespace

class TestFolderShareConfirm : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void splitAppName_data();
    void splitAppName();
    void okPerHost_data();
    void okPerHost();
    void oneEventPerButton_data();
    void oneEventPerButton();
    void folderRow();

private:
    KFolderShare19Dlg *makeDialog(const QString &appName, const QString &path = QString(),
        qint64 lastModifyTime = 0, const QString &name = QStringLiteral("Plans"));

    KDcInfoC *dcInfo = nullptr;
    QPointer<KFolderShare19Dlg> dialog;
};

void TestFolderShareConfirm::init()
{
    QVERIFY(SignedInHome::reset());
    dcInfo = new KDcInfoC;
    KDcInfoC::clearPostedEvents();
}

void TestFolderShareConfirm::cleanup()
{
    // Null, and so without effect, when a button has already closed the dialog.
    delete dialog.data();
    qDeleteAll(openSharingDialogs());
    delete dcInfo;
    // Deletions asked for with deleteLater() wait for the event loop. They are carried out here so
    // that none reaches into the next test.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

// The name comes last because only folderRow() needs another one. The member is overwritten, so an
// earlier dialog has to be deleted before a second call.
KFolderShare19Dlg *TestFolderShareConfirm::makeDialog(
    const QString &appName, const QString &path, qint64 lastModifyTime, const QString &name)
{
    dialog = new KFolderShare19Dlg(nullptr);
    dialog->init(QStringLiteral("g-1"), QStringLiteral("d-5"), name, path, appName, 0,
        lastModifyTime, false, 0);
    return dialog;
}

void TestFolderShareConfirm::splitAppName_data()
{
    QTest::addColumn<QString>("appName");
    QTest::addColumn<QString>("app");
    QTest::addColumn<QString>("entry");
    QTest::addColumn<bool>("modal");
    QTest::newRow("office with entry") << "orvix:cloudtab"
                                       << "orvix"
                                       << "cloudtab" << true;
    QTest::newRow("bare name") << "homedeck"
                               << "homedeck"
                               << "homedeck" << false;
    // Only the first two parts are used, so "b" is lost.
    QTest::newRow("two colons") << "orvix:a:b"
                                << "orvix"
                                << "a" << true;
    // With a colon the entry is really empty. It does not fall back to the app name as it does for
    // a bare "homedeck".
    QTest::newRow("empty entry") << "homedeck:"
                                 << "homedeck"
                                 << "" << false;
}

void TestFolderShareConfirm::splitAppName()
{
    QFETCH(QString, appName);
    QFETCH(QString, app);
    QFETCH(QString, entry);
    QFETCH(bool, modal);
    makeDialog(appName);
    QCOMPARE(dialog->appPart(), app);
    QCOMPARE(dialog->entryPart(), entry);
    QCOMPARE(dialog->isModal(), modal);
}

void TestFolderShareConfirm::okPerHost_data()
{
    QTest::addColumn<QString>("appName");
    QTest::addColumn<bool>("opensItself");
    QTest::newRow("office application: position only") << "orvix:cloudtab" << false;
    QTest::newRow("other application: opens the sharing dialog") << "homedeck" << true;
}

void TestFolderShareConfirm::okPerHost()
{
    QFETCH(QString, appName);
    QFETCH(bool, opensItself);
    makeDialog(appName);
    // The dialog keeps the address of this local variable, which therefore has to outlive it. The
    // value -1, -1 shows whether it was written.
    QPoint position(-1, -1);
    dialog->setPositionOut(&position);
    dialog->move(140, 160);
    dialog->show();
    const QPoint corner = dialog->geometry().topLeft();
    QSignalSpy finished(dialog.data(), &QDialog::finished);
    // finished() is emitted during the click, so the spy can be checked at once, while the
    // deletion has to be waited for.
    dialog->okButton()->click();
    QCOMPARE(finished.size(), 1);
    QCOMPARE(finished.first().first().toInt(), int(QDialog::Accepted));
    QTRY_VERIFY(dialog.isNull());
    // One or the other happens: either the position is handed back and nothing opens, or the
    // marker stays and one sharing dialog is visible.
    QCOMPARE(position, opensItself ? QPoint(-1, -1) : corner);
    QCOMPARE(openSharingDialogs().size(), opensItself ? 1 : 0);
}

void TestFolderShareConfirm::oneEventPerButton_data()
{
    QTest::addColumn<QString>("button");
    QTest::addColumn<QString>("target");
    QTest::addColumn<bool>("staysOpen");
    QTest::newRow("ok") << "ok"
                        << "share_btn" << false;
    QTest::newRow("cancel") << "cancel"
                            << "cancel_btn" << false;
    QTest::newRow("close") << "close"
                           << "close_btn" << false;
    QTest::newRow("feedback") << "feedback"
                              << "feedback_btn" << true;
}

void TestFolderShareConfirm::oneEventPerButton()
{
    QFETCH(QString, button);
    QFETCH(QString, target);
    QFETCH(bool, staysOpen);
    makeDialog(QStringLiteral("orvix:cloudtab"));
    dialog->show();
    QCOMPARE(postedEvents(), QStringList { QStringLiteral("orvixshare_folder_comfirmshow  1") });
    // The focus starts on Cancel, not on the button that shares.
    QCOMPARE(dialog->focusWidget(), dialog->cancelButton());
    // The show event has been checked, so from here on the list holds only what the button posts.
    KDcInfoC::clearPostedEvents();
    if (button == QLatin1String("ok"))
        dialog->okButton()->click();
    else if (button == QLatin1String("cancel"))
        dialog->cancelButton()->click();
    else if (button == QLatin1String("close"))
        emit dialog->headWidget()->closeBtnClicked();
    else
        emit dialog->headWidget()->feedBackBtnClicked();
    // Exactly one event for each button. For "cancel" the text ends in "cancel_btn 1".
    QCOMPARE(postedEvents(),
        QStringList { QStringLiteral("orvixshare_folder_comfirmclick %1 1").arg(target) });
    if (staysOpen) {
        QVERIFY(dialog->isVisible());
    } else {
        QTRY_VERIFY(dialog.isNull());
    }
}

void TestFolderShareConfirm::folderRow()
{
    // Two hundred wide letters do not fit into the row, so the label must end in an ellipsis
    // (U+2026). The short name below is shown whole.
    const QString longName = QString(200, QLatin1Char('w'));
    makeDialog(QStringLiteral("homedeck"), QStringLiteral("/no/such/folder"), 0, longName);
    QCOMPARE(dialog->dateLabel()->text(), QString());
    QVERIFY(dialog->nameLabel()->text().endsWith(QChar(0x2026)));
    // makeDialog() is called again below and would lose track of this dialog.
    delete dialog.data();

    // The time is built as local time and shown as local time, so the expected text holds in any
    // time zone. Month, day and hour are padded with zeros: 9:05 on March 4 becomes "2020-03-04
    // 09:05".
    makeDialog(QStringLiteral("homedeck"), QStringLiteral("/no/such/folder"),
        QDateTime(QDate(2020, 3, 4), QTime(9, 5)).toSecsSinceEpoch());
    QCOMPARE(dialog->dateLabel()->text(), QStringLiteral("last modify time : 2020-03-04 09:05"));
    QCOMPARE(dialog->nameLabel()->text(), QStringLiteral("Plans"));
}

QTEST_MAIN(TestFolderShareConfirm)
#include "tst_foldershareconfirm.moc"
