/*
 * Exercises the share dialog as a user would, with a LinkCloud on a fake peer answering its
 * requests. A test first puts the cloud into the wanted condition, then opens the dialog, whose
 * opening requests read that condition, and waits in the event loop for the expected share state.
 * Widgets are then found by object name and checked or clicked. Peer, cloud and event recorder are
 * rebuilt around each test row, while the IPC client is one instance for the whole process. The
 * last tests cover requests that get no answer and pickers that disappear while the dialog depends
 * on them.
 */
#include "share19/kaddcontactsdlg.h"
#include "share19/kshare19dlg.h"
#include "share19/kshare19fileinfowidget.h"
#include "share19/kshare19frienddlg.h"
#include "share19/kshare19logic.h"

#include "linkcloud.h"
#include "support/fakenubopeer.h"
#include "support/signedinhome.h"

#include "ipc/knuboipcclient.h"
#include "ui/kit/keasyflatbutton.h"
#include "ui/kit/ksharemenu.h"
#include "ui/kit/kactionwidget.h"
#include "zeqlite/kcoreapplication.h"
#include "zeqlite/kdcinfoc.h"
#include "zeqlite/kdomainmgr.h"
#include "zeqlite/knuboipclogincache.h"

#include <QApplication>
#include <QFile>
#include <QTemporaryDir>
#include <QLabel>
#include <QListWidget>
#include <QPointer>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QWidgetAction>
#include <QtTest>

#include <functional>
#include <memory>

namespace {

// Short enough for a table of rows that each wait for it.
const int shortReplyTimeoutMs = 200;
// Looked for with contains, so the status label may hold other text or markup around it.
const QString networkError = QStringLiteral("Network error, please retry");

// How the request the dialog's logic waits for comes to nothing.
enum class Loss { NotSent, TimedOut, CloudGone };

// One way to lose one request: the cloud's setup, what triggers the request, how it is lost, and
// what the dialog must show afterwards.
struct LostRow
{
    // Applied before the dialog is created, since the opening requests already read the cloud.
    std::function<void(LinkCloud &)> cloud;
    // A local document without a cloud file id, instead of the cloud file "f1".
    bool local = false;
    // Run once the dialog shows its first state; none: the opening request is the lost one.
    std::function<void(KShare19Dlg &)> action;
    Loss loss = Loss::NotSent;
    int state = 0;
    // The link line at the end.
    QString url;
};

// A cloud condition and the page the dialog must open with. An empty range stands for a hidden
// range button, and with a QR code the height in size is only a lower bound.
struct PageRow
{
    std::function<void(LinkCloud &)> cloud;
    int state = 0;
    bool permissionPage = false;
    QString url;
    QString copyType;
    bool copyEnabled = false;
    QString range;
    bool qr = false;
    QSize size;
};

// Gives null when no child has both this type and this name. Callers use the result at once, so a
// renamed widget shows up as a crash rather than as a failed comparison.
template <class T> T *named(QWidget *dialog, const char *name)
{
    return dialog->findChild<T *>(QLatin1String(name));
}

// On the next turn of the event loop, while a menu of the dialog is open, appends the texts of
// its rows to rows and closes it.
void readMenuRowsOnNextTurn(QWidget *dialog, QStringList &rows)
{
    // The timer has the dialog as its context, so it is dropped if the dialog dies first. rows is
    // captured by reference and must outlive the next turn of the event loop.
    QTimer::singleShot(0, dialog, [dialog, &rows] {
        for (KShareMenu *menu : dialog->findChildren<KShareMenu *>()) {
            for (QAction *action : menu->actions()) {
                auto *widgetAction = qobject_cast<QWidgetAction *>(action);
                // The texts sit in a widget inside the action, not in the action itself; actions
                // without such a widget, for example separators, are skipped.
                auto *row = widgetAction
                    ? qobject_cast<KActionWidget *>(widgetAction->defaultWidget())
                    : nullptr;
                if (row)
                    rows << row->text();
            }
            menu->close();
        }
    });
}

} // namespace

// Both row types travel through the test table as QVariant, which needs them declared as metatypes
// before addColumn or QFETCH names them.
Q_DECLARE_METATYPE(PageRow)
Q_DECLARE_METATYPE(LostRow)

class TestShare19Dlg : public QObject
{
    Q_OBJECT
private slots:
    // Qt Test runs initTestCase once, and init and cleanup around each single data row, so rows do
    // not share a dialog or a cloud.
    void initTestCase();
    void init();
    void cleanup();
    // A slot ending in _data fills the table for the slot of the same name, which then runs once
    // per row.
    void opensOnTheRecordsPage_data();
    void opensOnTheRecordsPage();
    void createShareMakesTheLink();
    void rangeMenuRows_data();
    void rangeMenuRows();
    void memberMenuRows_data();
    void memberMenuRows();
    void everyWayOutReportsOnce_data();
    void everyWayOutReportsOnce();
    void lostLoginAtFirstShowEndsExec();
    void errorTextIsNotMarkup();
    void lostRequestShowsTheNetworkError_data();
    void lostRequestShowsTheNetworkError();
    void pickerGoneGivesTheDialogBack();
    void officePickerGoesQuietlyWithTheDialog_data();
    void officePickerGoesQuietlyWithTheDialog();

private:
    KShare19Dlg *openDialog(const QString &fileId = QStringLiteral("f1"));

    std::unique_ptr<FakeNuboPeer> peer;
    // Holds a reference to the peer, so it must be created after it and destroyed before it.
    std::unique_ptr<LinkCloud> cloud;
    std::unique_ptr<KDcInfoC> dcInfo;
    // Becomes null when the dialog deletes itself on closing, which lets cleanup delete it in
    // either case.
    QPointer<KShare19Dlg> dialog;
};

void TestShare19Dlg::initTestCase()
{
    // The library is set up once per process; a first call made while it is cut would keep it
    // away for good.
    QVERIFY(KNuboIpcClient::instance()->ipcEventObject());
}

void TestShare19Dlg::init()
{
    QVERIFY(SignedInHome::reset());
    peer = std::make_unique<FakeNuboPeer>();
    cloud = std::make_unique<LinkCloud>(*peer);
    dcInfo = std::make_unique<KDcInfoC>();
    // Posted events are kept in static storage, so entries of an earlier test would otherwise
    // count for this one.
    KDcInfoC::clearPostedEvents();
}

void TestShare19Dlg::cleanup()
{
    // An environment variable holds for the whole process; left set, it would cut the library off
    // for the following tests as well.
    qunsetenv("MARLO_NUBOIPC_ABSENT");
    // The dialog goes first, while the cloud and peer it talks to still exist.
    delete dialog.data();
    dcInfo.reset();
    cloud.reset();
    peer.reset();
}

KShare19Dlg *TestShare19Dlg::openDialog(const QString &fileId)
{
    // The dialog has no parent, so the QPointer member is what cleanup uses to free it. Tests that
    // close the dialog must look at that member afterwards, not at the returned pointer.
    dialog = new KShare19Dlg(nullptr);
    dialog->init(fileId, QStringLiteral("plan.docx"), QString(),
        QStringLiteral("notepad:TaskPanel"), 100, 1700000000, 1);
    dialog->show();
    return dialog;
}

void TestShare19Dlg::opensOnTheRecordsPage_data()
{
    QTest::addColumn<PageRow>("row");
    const QString url = QStringLiteral("https://srv.example/l/s1?f=111");
    // An untouched cloud has an empty sid, which it reports as a link that does not exist.
    QTest::newRow("no link yet") << PageRow { [](LinkCloud &) {}, 2, true, "https://", "copy", true,
        "", false, QSize(460, 480) };
    QTest::newRow("open link of its owner") << PageRow { [](LinkCloud &c) { c.open(); }, 9, false,
        url, "copy", true, "Share with anyone", true, QSize(460, 256) };
    // A closed link is open to its members only. With nobody in the list the dialog shows a
    // request to pick a friend in place of the address and disables copying; the next row adds one
    // member and gets both back.
    QTest::newRow("closed link without members") << PageRow { [](LinkCloud &c) {
                                                                 c.open();
                                                                 c.status = QStringLiteral("close");
                                                             },
        9, false, "please select a friend", "copy", false, "Share with assigner", false,
        QSize(460, 480) };
    QTest::newRow("closed link with a member") << PageRow { [](LinkCloud &c) {
                                                               c.open();
                                                               c.status = QStringLiteral("close");
                                                               c.members = { { "m1", "write" } };
                                                           },
        9, false, url, "copy", true, "Share with assigner", true, QSize(460, 480) };
    QTest::newRow("expired link of its owner") << PageRow { [](LinkCloud &c) {
                                                               c.open();
                                                               c.period = 604800;
                                                               // An expiry of 1000 seconds after the start of 1970
                                                               // is long past, so the copy button changes its type
                                                               // to "reset".
                                                               c.expireTime = 1000;
                                                           },
        9, false, "Link is expire", "reset", true, "", false, QSize(460, 234) };
    // Expects the same page as "no link yet": the code is used only when a link is being made, and
    // opening the dialog alone must not make one.
    QTest::newRow("link error") << PageRow { [](LinkCloud &c) { c.makeLinkCode = 3; }, 2, true,
        "https://", "copy", true, "", false, QSize(460, 480) };
}

void TestShare19Dlg::opensOnTheRecordsPage()
{
    QFETCH(PageRow, row);
    row.cloud(*cloud);
    KShare19Dlg *dlg = openDialog();
    QTRY_COMPARE(dlg->shareState(), row.state);
    // The state can be reached while further requests are still running, so the widgets are read
    // only once the logic is idle.
    QTRY_VERIFY(!dlg->logic()->isBusy());
    QCOMPARE(named<QListWidget>(dlg, "permissionList")->isVisible(), row.permissionPage);
    QCOMPARE(named<QLabel>(dlg, "urlLabel")->text(), row.url);
    auto *copy = named<KEasyFlatButton>(dlg, "copyButton");
    QCOMPARE(copy->property("type").toString(), row.copyType);
    QCOMPARE(copy->isEnabled(), row.copyEnabled);
    auto *range = named<KEasyFlatButton>(dlg, "rangeButton");
    // Folds visibility and text into one value: a hidden button counts as an empty string.
    QCOMPARE(range->isVisible() ? range->text() : QString(), row.range);
    QCOMPARE(named<QLabel>(dlg, "qrCodeLabel")->isVisible(), row.qr);
    if (!row.qr) {
        QCOMPARE(dlg->size(), row.size);
        return;
    }
    // The QR code's caption stays above the settings row: the dialog is higher by what that takes.
    QCOMPARE(dlg->width(), row.size.width());
    QVERIFY(dlg->height() >= row.size.height());
    const QWidget *settings = range->parentWidget();
    const QWidget *qrPanel = named<QLabel>(dlg, "qrCodeLabel")->parentWidget();
    // Retried because the layout may still be settling after the QR code appears.
    if (settings->isVisible())
        QTRY_VERIFY(qrPanel->geometry().bottom() < settings->mapTo(dlg, QPoint()).y());
}

void TestShare19Dlg::createShareMakesTheLink()
{
    KShare19Dlg *dlg = openDialog();
    QTRY_COMPARE(dlg->shareState(), int(ShareStateLinkNotCreated));
    // Drops the requests made while opening, so the list compared below starts with the click.
    peer->clear();
    // The edit row, then Create share.
    auto *list = named<QListWidget>(dlg, "permissionList");
    list->setCurrentRow(1);
    named<KEasyFlatButton>(dlg, "createShareButton")->click();
    // Checked straight after the click: the dialog must be busy before any reply has been handled.
    QVERIFY(dlg->busy());
    QTRY_COMPARE(dlg->shareState(), int(ShareStateLinkCreated));
    QVERIFY(!dlg->busy());
    // The uncreated page armed the link-created message: it goes out with the first link.
    QCOMPARE(cloud->requestTexts().mid(0, 4).replaceInStrings(QRegularExpression("=.*"), "="),
        QStringList({ "makeLinkV3 f1 keep", "getLinkInfo u-7 f1",
            "orvixBoxAsynCommandLine /InsertLinkCreateDocMsg_NewShare=",
            "changeLinkSetting s1 range=" }));
    QCOMPARE(
        named<QLabel>(dlg, "urlLabel")->text(), QStringLiteral("https://srv.example/l/s1?f=111"));
    QStringList names;
    for (const KDcInfoC::Event &event : KDcInfoC::postedEvents())
        names << event.name + QLatin1Char(' ') + event.fields.value(QStringLiteral("status"));
    // On failure the message lists the events that were posted.
    QVERIFY2(names.contains("orvixshare_normal_makelink true"), qPrintable(names.join(',')));
}

void TestShare19Dlg::rangeMenuRows_data()
{
    QTest::addColumn<QString>("groupStatus");
    QTest::addColumn<QStringList>("rows");
    QTest::newRow("private") << "private"
                             << QStringList { "Share with anyone", "Share with assigner",
                                    "Close link and remove friends" };
    // The group status alone decides whether the company row appears; the link itself is the same
    // in both rows.
    QTest::newRow("company group") << "corpnormal"
                                   << QStringList { "Share with anyone", "Share with assigner",
                                          "Share with company", "Close link and remove friends" };
}

void TestShare19Dlg::rangeMenuRows()
{
    QFETCH(QString, groupStatus);
    cloud->open();
    cloud->groupStatus = groupStatus;
    KShare19Dlg *dlg = openDialog();
    QTRY_COMPARE(dlg->shareState(), int(ShareStateLinkCreated));
    QTRY_VERIFY(!dlg->logic()->isBusy());
    QStringList rows;
    // Queued before the click, because the menu is expected to keep click from returning until it
    // is closed. The reader does that from the menu's own event loop, and rows is complete by the
    // time it is compared.
    readMenuRowsOnNextTurn(dlg, rows);
    named<KEasyFlatButton>(dlg, "rangeButton")->click();
    QTEST(rows, "rows");
}

void TestShare19Dlg::memberMenuRows_data()
{
    QTest::addColumn<QString>("userId");
    QTest::addColumn<QStringList>("rows");
    QTest::newRow("a member") << "m2" << QStringList { "View only", "Editable", "Revmoe friend" };
    // u-7 is the creator the cloud reports; it is also in the member list, so it is the creator's
    // role and not a missing entry that suppresses the menu.
    QTest::newRow("the creator has no menu") << "u-7" << QStringList();
    QTest::newRow("nobody of the link") << "x9" << QStringList();
}

void TestShare19Dlg::memberMenuRows()
{
    QFETCH(QString, userId);
    cloud->open();
    cloud->status = QStringLiteral("close");
    // Holds the creator and two ordinary members; x9 from the table is deliberately absent.
    cloud->members = { { "u-7", "write" }, { "m1", "read" }, { "m2", "write" } };
    KShare19Dlg *dlg = openDialog();
    QTRY_COMPARE(dlg->shareState(), int(ShareStateLinkCreated));
    QTRY_VERIFY(!dlg->logic()->isBusy());
    QStringList rows;
    readMenuRowsOnNextTurn(dlg, rows);
    // Calls the slot by name with a position for the menu and the member's id, as if that member
    // had been clicked.
    QMetaObject::invokeMethod(
        dlg, "onShowPersonMenu", Q_ARG(QPoint, QPoint(400, 300)), Q_ARG(QString, userId));
    // Without a menu the reader runs now, while rows still exists.
    QCoreApplication::processEvents();
    QTEST(rows, "rows");
}

void TestShare19Dlg::everyWayOutReportsOnce_data()
{
    QTest::addColumn<QString>("way");
    QTest::newRow("escape") << "escape";
    QTest::newRow("cancel share") << "cancel";
    QTest::newRow("head close") << "close";
    // Has no branch of its own in the test: any name other than the first three ends in a plain
    // close().
    QTest::newRow("window closed") << "window";
}

void TestShare19Dlg::everyWayOutReportsOnce()
{
    QFETCH(QString, way);
    KShare19Dlg *dlg = openDialog();
    QTRY_COMPARE(dlg->shareState(), int(ShareStateLinkNotCreated));
    // The spy is a separate object and keeps its count after the dialog is gone.
    QSignalSpy closed(dlg, &KShare19Dlg::sigCloseShareDialog);
    if (way == QLatin1String("escape"))
        QTest::keyClick(dlg, Qt::Key_Escape);
    else if (way == QLatin1String("cancel"))
        named<KEasyFlatButton>(dlg, "cancelShareButton")->click();
    else if (way == QLatin1String("close"))
        named<QAbstractButton>(dlg, "closeButton")->click();
    else
        dlg->close();
    // Waits for the deletion and not just for hiding. From here on dlg dangles, so only the spy is
    // read.
    QTRY_VERIFY(!dialog);
    // A way out may pass through more than one close handler, yet the signal must come exactly
    // once.
    QCOMPARE(closed.count(), 1);
}

void TestShare19Dlg::lostLoginAtFirstShowEndsExec()
{
    // A default login cache, saved over the signed-in one that init prepared, makes the user
    // logged out. The next init signs in again.
    KNuboIpcLoginCache loggedOut;
    QVERIFY(saveLoginCache(loggedOut));
    // Does not use openDialog, because that shows the dialog, and here the first show has to
    // happen inside exec.
    dialog = new KShare19Dlg(nullptr);
    dialog->init(QStringLiteral("f1"), QStringLiteral("plan.docx"), QString(),
        QStringLiteral("orvix:TaskPanel"), 100, 0, 1);
    QSignalSpy closed(dialog.data(), &KShare19Dlg::sigCloseShareDialog);
    // Keeps the test from hanging: if the dialog does not end by itself, the timer rejects it
    // after 5 seconds.
    QTimer guard;
    guard.setSingleShot(true);
    connect(&guard, &QTimer::timeout, dialog.data(), &QDialog::reject);
    guard.start(5000);
    dialog->exec();
    // A single-shot timer is inactive once it has fired, so an active one proves that exec
    // returned without its help.
    QVERIFY2(guard.isActive(), "exec() ended by the dialog itself");
    QCOMPARE(closed.count(), 1);
    // The lost login must be noticed before anything is sent to the cloud.
    QVERIFY(peer->requests().isEmpty());
}

void TestShare19Dlg::errorTextIsNotMarkup()
{
    cloud->makeLinkCode = 3;
    KShare19Dlg *dlg = openDialog();
    QTRY_COMPARE(dlg->shareState(), int(ShareStateLinkNotCreated));
    // Calls the logic directly, without the button. The cloud answers with code 3, which has to
    // lead to the error state and its message.
    dlg->logic()->makeLink(1);
    QTRY_COMPARE(dlg->shareState(), int(ShareStateLinkError));
    // Stays false if no label contains the message, so a missing text fails the test just as a
    // wrong text format does.
    bool shown = false;
    for (QLabel *label : dlg->findChildren<QLabel *>()) {
        if (label->text().contains(QLatin1String("Operation permission error")))
            shown = label->textFormat() == Qt::RichText;
    }
    QVERIFY(shown);
}

void TestShare19Dlg::lostRequestShowsTheNetworkError_data()
{
    QTest::addColumn<LostRow>("row");
    const auto opened = [](LinkCloud &c) { c.open(); };
    const auto changeLink = [](KShare19Dlg &d) { d.logic()->changeShareType(2); };
    const QString link = QStringLiteral("https://srv.example/l/s1?f=111");
    const QString noLink = QStringLiteral("Get share link error");
    const QList<QPair<Loss, const char *>> losses { { Loss::NotSent, "not sent" },
        { Loss::TimedOut, "timed out" }, { Loss::CloudGone, "cloud gone" } };
    // Three kinds of loss on three roads give nine rows, named for example "link change, timed
    // out".
    for (const auto &loss : losses) {
        const auto name = [&loss](const char *road) {
            return QStringLiteral("%1, %2")
                .arg(QLatin1String(road), QLatin1String(loss.second))
                .toUtf8();
        };
        // The opening read is lost, so the dialog never learns of the link and ends in the error
        // state although the cloud has one.
        QTest::newRow(name("opening read").constData())
            << LostRow { opened, false, {}, loss.first, ShareStateLinkError, noLink };
        // A local document has no file id, so the upload check is the first request; its loss ends
        // in the upload error with a bare address line.
        QTest::newRow(name("opening upload check").constData()) << LostRow { opened, true, {},
            loss.first, ShareStateUploadError, QStringLiteral("https://") };
        // Here the dialog already shows a link. A lost change must leave its state and address as
        // they were and only report the error.
        QTest::newRow(name("link change").constData())
            << LostRow { opened, false, changeLink, loss.first, ShareStateLinkCreated, link };
    }
}

void TestShare19Dlg::lostRequestShowsTheNetworkError()
{
    QFETCH(LostRow, row);
    row.cloud(*cloud);
    QTemporaryDir files;
    QString path;
    if (row.local) {
        path = files.filePath(QStringLiteral("plan.docx"));
        QFile file(path);
        // The file is closed at the end of this block, so its four bytes are on disk before the
        // dialog looks at it.
        QVERIFY(file.open(QIODevice::WriteOnly) && file.write("plan") == 4);
    }
    // Without the library the request cannot be sent at all. For the other two kinds holdAfter(0)
    // lets it arrive and leaves it unanswered.
    const auto loseTheNext = [&] {
        if (row.loss == Loss::NotSent)
            qputenv("MARLO_NUBOIPC_ABSENT", "1");
        else
            cloud->holdAfter(0);
    };
    dialog = new KShare19Dlg(nullptr);
    dialog->init(row.local ? QString() : QStringLiteral("f1"), QStringLiteral("plan.docx"), path,
        QStringLiteral("notepad:TaskPanel"), 100, 1700000000, 1);
    dialog->logic()->setReplyTimeoutMs(shortReplyTimeoutMs);
    // With no action the opening request itself is the one to lose, so the connection is cut
    // before show.
    if (!row.action)
        loseTheNext();
    dialog->show();
    if (row.action) {
        QTRY_COMPARE(dialog->shareState(), int(ShareStateLinkCreated));
        // The opening must be completely over before the cut; otherwise one of its own requests
        // could be lost in place of the action's.
        QTRY_VERIFY(!dialog->logic()->isBusy());
        loseTheNext();
        row.action(*dialog);
    }
    if (row.loss == Loss::CloudGone) {
        // The disconnect means something only while a request is waiting, so its arrival at the
        // cloud is awaited first.
        QTRY_COMPARE(cloud->heldRequests.size(), 1);
        peer->emitEvent("SocketDisconnected");
    }
    QLabel *status = dialog->findChild<KShare19FileInfoWidget *>()->statusLabel;
    QTRY_VERIFY2(status->text().contains(networkError), qPrintable(status->text()));
    QCOMPARE(dialog->shareState(), row.state);
    // Both the dialog and its logic have to be released; a dialog left busy could not be used for
    // another try.
    QVERIFY(!dialog->busy());
    QVERIFY(!dialog->logic()->isBusy());
    QCOMPARE(named<QLabel>(dialog, "urlLabel")->text(), row.url);
    // A reply that comes after the end changes nothing.
    cloud->releaseHeld();
    bool replied = false;
    // Works as a marker: queued after the release, it runs behind whatever that put in this
    // thread's queue before. Once it has run, late replies have had their chance to do harm.
    QMetaObject::invokeMethod(
        this, [&replied] { replied = true; }, Qt::QueuedConnection);
    QTRY_VERIFY(replied);
    QCOMPARE(dialog->shareState(), row.state);
    QVERIFY(status->text().contains(networkError));
}

void TestShare19Dlg::pickerGoneGivesTheDialogBack()
{
    KShare19Dlg *dlg = openDialog();
    QTRY_COMPARE(dlg->shareState(), int(ShareStateLinkNotCreated));
    // The third row makes Create share open the friend picker first instead of making the link at
    // once.
    named<QListWidget>(dlg, "permissionList")->setCurrentRow(2);
    named<KEasyFlatButton>(dlg, "createShareButton")->click();
    QPointer<KShare19FriendDlg> picker;
    // The picker is searched among the top-level windows of the application, since the test has no
    // other handle on it.
    for (QWidget *widget : QApplication::topLevelWidgets()) {
        if (auto *found = qobject_cast<KShare19FriendDlg *>(widget))
            picker = found;
    }
    QVERIFY(picker);
    // In this mode the dialog hides behind the picker, so if nothing brought it back the user
    // would be left without a window.
    QVERIFY(!dlg->isVisible());
    // The picker's window goes away without a choice, a cancel or a close from its page.
    delete picker.data();
    // The dialog has to return to its state from before the click, free for another attempt.
    QTRY_VERIFY(dlg->isVisible());
    QCOMPARE(dlg->shareState(), int(ShareStateLinkNotCreated));
    QVERIFY(!dlg->busy());
}

void TestShare19Dlg::officePickerGoesQuietlyWithTheDialog_data()
{
    // Two pickers and two ways for the dialog to die give the four rows. When the parent window
    // goes, the dialog is deleted as its child.
    QTest::addColumn<bool>("addContacts");
    QTest::addColumn<bool>("parentGoes");
    QTest::newRow("friend picker, dialog deleted") << false << false;
    QTest::newRow("friend picker, parent window goes") << false << true;
    QTest::newRow("add-contacts picker, dialog deleted") << true << false;
    QTest::newRow("add-contacts picker, parent window goes") << true << true;
}

void TestShare19Dlg::officePickerGoesQuietlyWithTheDialog()
{
    QFETCH(bool, addContacts);
    QFETCH(bool, parentGoes);
    // Owns the dialog as its parent, so resetting it destroys the dialog and then the picker below
    // it.
    auto window = std::make_unique<QWidget>();
    dialog = new KShare19Dlg(window.get());
    dialog->init(QStringLiteral("f1"), QStringLiteral("plan.docx"), QString(),
        QStringLiteral("orvix:TaskPanel"), 100, 1700000000, 1);
    dialog->show();
    QTRY_COMPARE(dialog->shareState(), int(ShareStateLinkNotCreated));
    named<QListWidget>(dialog, "permissionList")->setCurrentRow(2);
    named<KEasyFlatButton>(dialog, "createShareButton")->click();
    // The add-contacts page is opened on top of the friend picker's flow, by slot name.
    if (addContacts)
        QVERIFY(QMetaObject::invokeMethod(dialog, "onShowAddContactsPage"));
    // The cast gives both branches of the conditional one common pointer type.
    QWidget *picker = addContacts ? static_cast<QWidget *>(dialog->findChild<KAddContactsDlg *>())
                                  : dialog->findChild<KShare19FriendDlg *>();
    QVERIFY(picker);
    // The dialog stays modal behind the picker, only transparent.
    QCOMPARE(dialog->windowOpacity(), 0.0);
    // The picker goes in the dialog's own destruction; the dialog must not take it as a picker
    // closed by the user and show itself again (on freed parts).
    QWidget *dying = dialog;
    bool pickerGone = false;
    // Lies outside the 0 to 1 range of an opacity, so a handler that did not run cannot pass for a
    // transparent dialog.
    qreal opacityAfter = -1;
    connect(picker, &QObject::destroyed, this, [&] {
        pickerGone = true;
        opacityAfter = dying->windowOpacity();
    });
    if (parentGoes)
        window.reset();
    else
        delete dialog.data();
    QVERIFY(pickerGone);
    // Still 0 when the picker died, so the dialog had not made itself visible again.
    QCOMPARE(opacityAfter, 0.0);
}

int main(int argc, char **argv)
{
    // The application object comes first and the domain manager is set before any test runs. Being
    // locals, they are destroyed in reverse order, after the test object.
    KCoreApplication application(argc, argv);
    KDomainMgr domains;
    application.setDomainMgr(&domains);
    TestShare19Dlg test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_share19dlg.moc"
