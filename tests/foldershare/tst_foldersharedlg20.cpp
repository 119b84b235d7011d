/*
 * Drives the folder-sharing dialog from outside: the tests hand it a folder record and a page
 * type, play the part of its web page and of the cloud process, and compare page addresses, cloud
 * requests, toasts and started programs. init() gives each data row a reset home and a new fake
 * peer, and makeDialog() brings a dialog to the loaded state many of the tests start from.
 * Requests are turned into one-line texts, so a row states the expected traffic as a list in
 * sending order. Page and cloud results arrive through the event loop, so checks come after
 * processEvents() or a wait.
 */
#include "foldershare/kfoldersharedlg20.h"
#include "support/dialogfixtures.h"
#include "support/fakenubopeer.h"
#include "support/nuborequesttext.h"
#include "support/signedinhome.h"

#include "core/pageurls.h"
#include "hux/kcmc.h"
#include "hux/kprocess.h"
#include "ui/kit/ktoast.h"

#include "cloudwaits.h"
#include "ipc/knuboipcclient.h"
#include "win/hosthome.h"
#include "zeqlite/kcloudsvrproxy.h"
#include "zeqlite/kcoreapplication.h"
#include "zeqlite/kdomainmgr.h"
#include "zeqlite/klitestyle.h"
#include "zeqlite/knuboipclogincache.h"
#include "zeqlite/kxfakewebpage.h"
#include "zeqlite/kxwebviewcontainer.h"

#include <QDir>
#include <QJsonDocument>
#include <QLabel>
#include <QPointer>
#include <QSignalSpy>
#include <QtTest>

#include <memory>

#include "nubo_types.h"

namespace {

// Fields not set here keep the record's defaults. In the rows below a file id of "0" marks a
// folder that is not shared yet, and an empty linkGroupId a folder without a link group.
KShareFileInfo folderRecord(const QString &fileId, const QString &groupId,
    const QString &linkGroupId, const QString &appName = QStringLiteral("homedeck"))
{
    KShareFileInfo record;
    record.fileId = fileId;
    record.groupId = groupId;
    record.linkGroupId = linkGroupId;
    record.fileName = QStringLiteral("Plans");
    record.appName = appName;
    return record;
}

// One request as the cloud process sees it; a disk-opening request shows its fields in order.
QString requestText(const FakeNuboPeer &peer, const FakeNuboPeer::Request &request)
{
    // This struct is written out by position so that a row can check each field, as in
    // "u-7|marlo||Team\Share\Plans|nocreate|forceSelect=true", where the empty third field is the
    // file id. Other requests go through the shared formatter.
    if (request.structName == QLatin1String("OpenVirtualCloudDiskArg")) {
        const auto arg = peer.decode<orvix::nubo::OpenVirtualCloudDiskArg>(request);
        QStringList extra;
        for (const auto &entry : arg.extraParam)
            extra << QString::fromStdString(entry.first + "=" + entry.second);
        // All six texts go into one arg() call, which fills the places in a single pass. Chained
        // calls would also replace a "%1" that happens to stand inside a path or an id.
        return request.method
            + QStringLiteral(" %1|%2|%3|%4|%5|%6")
                  .arg(QString::fromStdString(arg.userId), QString::fromStdString(arg.openFrom),
                      QString::fromStdString(arg.fileId), QString::fromStdString(arg.cloudPath),
                      arg.createWhenNoExists ? QStringLiteral("create")
                                             : QStringLiteral("nocreate"),
                      extra.join(QLatin1Char(';')));
    }
    return NuboRequestText::of(peer, request);
}

// Lists what the peer has recorded since it was created or last cleared. Comparing the whole list
// therefore checks the number and the order of the requests as well as their content.
QStringList requestTexts(const FakeNuboPeer &peer)
{
    QStringList texts;
    for (const FakeNuboPeer::Request &request : peer.requests())
        texts << requestText(peer, request);
    return texts;
}

// The notices on screen: "kind:text".
QStringList toasts()
{
    // Toasts are found among the application's top-level widgets, not through the dialog. Hidden
    // ones are skipped, since a toast that was closed may still exist until its deletion runs. The
    // kind is the number from type(): the rows below expect 0 for success and 1 for failure.
    QStringList shown;
    for (QWidget *widget : QApplication::topLevelWidgets()) {
        auto *toast = qobject_cast<KToast *>(widget);
        if (toast && toast->isVisible())
            shown << QStringLiteral("%1:%2").arg(toast->type()).arg(toast->text());
    }
    return shown;
}

// Keeps a notice raised by one row out of the toasts() result of the next. The loop walks a list
// returned by value, so closing a widget does not disturb the iteration.
void closeToasts()
{
    for (QWidget *widget : QApplication::topLevelWidgets()) {
        if (qobject_cast<KToast *>(widget))
            widget->close();
    }
}

// One case of jumpToCloudFolder(). The rows fill either sent or started, depending on the
// application; with both empty the jump must do nothing at all.
struct JumpRow
{
    // The folder record's app name.
    QString appName;
    // Whether the dialog opened for a cancelled share.
    bool showCanceled;
    // The folder information reply: its outcome and the folder's cloud path.
    bool replyOk;
    QString cloudPath;
    // The cloud requests after the information query, then the started programs.
    QStringList sent;
    // The start page's request; empty: nothing is started.
    QString started;
};

} // namespace

// Needed for addColumn<JumpRow>() and QFETCH, which carry the row through the meta-type system.
// The macro has to stand at global scope, hence after the unnamed namespace is closed.
Q_DECLARE_METATYPE(JumpRow)

class TestFolderShareDlg20 : public QObject
{
    Q_OBJECT

private slots:
    // QtTest calls initTestCase() once, and init() and cleanup() around each data row. A slot
    // ending in _data supplies the rows for the slot of the same name and is not run as a test
    // itself.
    void initTestCase();
    void init();
    void cleanup();

    void pageUrl_data();
    void pageUrl();
    void attributePanel_data();
    void attributePanel();
    void sizeAndRetry();
    void failedLoadShowsErrorPageAndRetryReturns();
    void eighthCrashCloses();
    void logoutCloses_data();
    void logoutCloses();
    void shareReportAndToasts_data();
    void shareReportAndToasts();
    void transferToasts_data();
    void transferToasts();
    void cloudRequestWithoutReply_data();
    void cloudRequestWithoutReply();
    void jumpToCloudFolder_data();
    void jumpToCloudFolder();

private:
    KFolderShareDlg20 *makeDialog(const KShareFileInfo &record, int pageType);
    // Goes through the current dialog at each call, so it may be used only while a dialog exists.
    KxFakeWebPage *page() const { return dialog->webViewContainer()->fakePage(); }

    // Registered with the application by address in initTestCase(), so it has to outlive all test
    // functions; a local variable there would leave a dangling pointer.
    KDomainMgr domains;
    // Replaced for each row, so request counts start at zero and handlers set with onMethod() do
    // not carry over.
    std::unique_ptr<FakeNuboPeer> peer;
    // Turns null by itself when the dialog is destroyed. That lets eighthCrashCloses() ask whether
    // the dialog is still there, and makes the delete in cleanup() a no-op when it is already
    // gone.
    QPointer<KFolderShareDlg20> dialog;
};

void TestFolderShareDlg20::initTestCase()
{
    KCoreApplication::instance()->setDomainMgr(&domains);
}

void TestFolderShareDlg20::init()
{
    // A failed check in init() keeps QtTest from running the row's test function, so no test works
    // on a half-prepared home or peer.
    QVERIFY(SignedInHome::reset(QStringLiteral("s-7")));
    // The list of started programs is static and outlives a row; without clearing it,
    // jumpToCloudFolder() would count starts made by an earlier row.
    hux::ksafe::KProcess::clearStartsForTest();
    peer = std::make_unique<FakeNuboPeer>();
    QVERIFY(peer->answersAgain());
}

void TestFolderShareDlg20::cleanup()
{
    // The dialog goes first, while its peer still exists, and pending deletions run before the
    // peer is dropped. Resetting the scale at the end undoes the 1.5 of sizeAndRetry(), which
    // would otherwise enlarge the dialogs of later tests.
    delete dialog.data();
    closeToasts();
    DialogFixtures::runDeferredDeletes();
    peer.reset();
    KLiteStyle::setDpiScaleForTest(0);
}

// Leaves the dialog visible with its page loaded. The page type must be set before buildPageUrl(),
// which picks the address by it, and finishLoad(true) plays the browser's success report. The
// dialog has no parent, so cleanup() deletes it; the returned pointer is the same one that the
// dialog member holds.
KFolderShareDlg20 *TestFolderShareDlg20::makeDialog(const KShareFileInfo &record, int pageType)
{
    dialog = new KFolderShareDlg20(nullptr, record);
    dialog->setPageType(pageType);
    // The order of the arguments is parent, group, window: they come back in requests as
    // nseParentId=np-1, nseGroupId=ng-1 and nseHwnd=4242.
    dialog->setNseInfo(QStringLiteral("np-1"), QStringLiteral("ng-1"), QStringLiteral("4242"));
    dialog->reload(dialog->buildPageUrl(), QStringLiteral("KFolderShareDlg20"));
    dialog->show();
    page()->finishLoad(true);
    QCoreApplication::processEvents();
    return dialog;
}

void TestFolderShareDlg20::pageUrl_data()
{
    QTest::addColumn<int>("pageType");
    QTest::addColumn<KShareFileInfo>("record");
    QTest::addColumn<bool>("feedbackSwitch");
    // What follows the page's prefix; null: the whole address is empty.
    QTest::addColumn<QString>("suffix");

    // The three records lead to different ids. On the online page (type 6) linked gives lg1 as a
    // linkfolder, plain gives its file id f1 as a folder, and unshared, whose file id is "0",
    // gives the group g1 as a linkfolder.
    const KShareFileInfo linked = folderRecord("f1", "g1", "lg1");
    const KShareFileInfo plain = folderRecord("f1", "g1", "");
    const KShareFileInfo unshared = folderRecord("0", "g1", "");
    KShareFileInfo transfer = folderRecord("f1", "g1", "lg1");
    // The name holds a space, "&", "/" and a non-ASCII letter to check the encoding: "&" must
    // become %26, or it would end the foldername value early, and "ü" becomes its two UTF-8 bytes,
    // %C3%BC. extraFlag comes out as isinquickaccess=true.
    transfer.fileName = QStringLiteral("Q3 plans & notes/ü");
    transfer.extraFlag = true;

    // These texts are expected in the address as they stand, with spaces, the <br> and the
    // {availableNumber} placeholder; only the transfer page's folder name is compared in encoded
    // form.
    const QString shareTexts = QStringLiteral(
        "&title=invite others synchronize&content={availableNumber} members can be invited to "
        "join<br>Will be sync to local when edited");
    QTest::newRow("share, link group")
        << 0 << linked << false << "/share?id=lg1&f=101" + shareTexts;
    QTest::newRow("share, unshared folder takes the group")
        << 0 << unshared << false << "/share?id=g1&f=101" + shareTexts;
    QTest::newRow("invite settings") << 1 << linked << false << "#/invite_setting?id=lg1";
    QTest::newRow("invite") << 2 << linked << false << "#/invite?id=lg1&fileId=f1";
    // Without a link group the invite page falls back to the file id, so f1 appears both as id and
    // as fileId.
    QTest::newRow("invite, no link group") << 2 << plain << false << "#/invite?id=f1&fileId=f1";
    // Stopping a share goes by the group id: g1 is expected although this record also has the link
    // group lg1.
    QTest::newRow("stop sharing") << 3 << linked << false << "stop_share?id=g1&f=101";
    QTest::newRow("online, link folder")
        << 6 << linked << false << "?ftype=linkfolder&id=lg1&showFeedback=0";
    QTest::newRow("online, plain folder")
        << 6 << plain << false << "?ftype=folder&id=f1&showFeedback=0";
    QTest::newRow("online, unshared folder")
        << 6 << unshared << false << "?ftype=linkfolder&id=g1&showFeedback=0";
    QTest::newRow("online, feedback offered")
        << 6 << linked << true << "?ftype=linkfolder&id=lg1&showFeedback=1";
    QTest::newRow("transfer") << 11 << transfer << false
                              << "?index=1&id=f1&linkgroupid=lg1&foldername=Q3%20plans%20%26%20"
                                 "notes%2F%C3%BC&source=menu&isinquickaccess=true";
    // QString() is null, not merely empty, and pageUrl() takes null to mean that no address at all
    // is built for the type. newRow() copies the name, so the temporary behind qPrintable() may
    // end with the statement.
    for (int type : { 4, 5, 7, 8, 9, 10, 12 })
        QTest::newRow(qPrintable(QStringLiteral("no page %1").arg(type)))
            << type << linked << false << QString();
}

void TestFolderShareDlg20::pageUrl()
{
    QFETCH(int, pageType);
    QFETCH(KShareFileInfo, record);
    QFETCH(bool, feedbackSwitch);
    QFETCH(QString, suffix);

    // The switch is process-wide. Each row sets it before the address is built, because
    // showFeedback=0 or 1 is decided by its value at that moment.
    hux::kcmc::setForTest(
        QStringLiteral("SharedFolderFeedback"), QStringLiteral("support"), feedbackSwitch);
    // Building the address needs neither a loaded page nor a visible window, so a dialog on the
    // stack is enough here.
    KFolderShareDlg20 folder(nullptr, record);
    folder.setPageType(pageType);
    folder.source = QStringLiteral("menu");
    if (suffix.isNull())
        QCOMPARE(folder.buildPageUrl(), QString());
    else
        QCOMPARE(folder.buildPageUrl(), shareFolderPageUrl(pageType) + suffix);
    hux::kcmc::setForTest(QStringLiteral("SharedFolderFeedback"), QStringLiteral("support"), false);
}

void TestFolderShareDlg20::attributePanel_data()
{
    QTest::addColumn<int>("pageType");
    QTest::addColumn<QString>("groupId");
    QTest::addColumn<QString>("action");
    QTest::addColumn<QString>("sent");

    // In the request texts the fields stand in alphabetical order of their keys, which puts
    // actType first, then fileid and groupid, then this common tail. The user id u-7 is not set by
    // the test.
    const QString nse = QStringLiteral("nseGroupId=ng-1;nseHwnd=4242;nseParentId=np-1;userId=u-7");
    const QString ids = QStringLiteral("fileid=f1;groupid=");
    QTest::newRow("share") << 0 << ""
                           << ""
                           << "refreshAttributePanel actType=share;" + ids + "lg1;" + nse;
    // A group passed by the caller takes the place of the record's own: lg5 is sent instead of
    // lg1. With an empty argument, as in the row above, lg1 is used.
    QTest::newRow("share, reported group")
        << 0 << "lg5"
        << "share"
        << "refreshAttributePanel actType=share;" + ids + "lg5;" + nse;
    // On the settings page the action argument decides. Exactly "cancel" gives
    // actType=cancelShare; the next row's "cancelled" is not accepted as a longer form of it and
    // leaves actType out.
    QTest::newRow("settings, cancelled")
        << 1 << ""
        << "cancel"
        << "refreshAttributePanel actType=cancelShare;" + ids + "lg1;" + nse;
    QTest::newRow("settings, other action") << 1 << ""
                                            << "cancelled"
                                            << "refreshAttributePanel " + ids + "lg1;" + nse;
    QTest::newRow("invite") << 2 << ""
                            << ""
                            << "refreshAttributePanel actType=manageMember;" + ids + "lg1;" + nse;
    QTest::newRow("stop sharing") << 3 << ""
                                  << ""
                                  << "refreshAttributePanel actType=cancelShare;" + ids + "lg1;"
            + nse;
    QTest::newRow("online") << 6 << ""
                            << ""
                            << "refreshAttributePanel actType=manageMember;" + ids + "lg1;" + nse;
    QTest::newRow("transfer") << 11 << ""
                              << ""
                              << "refreshAttributePanel actType=transferOwner;" + ids + "lg1;"
            + nse;
    // A page type without an action of its own still sends the refresh, only without the actType
    // field.
    QTest::newRow("other page") << 5 << ""
                                << ""
                                << "refreshAttributePanel " + ids + "lg1;" + nse;
}

void TestFolderShareDlg20::attributePanel()
{
    QFETCH(int, pageType);
    QFETCH(QString, groupId);
    QFETCH(QString, action);
    QFETCH(QString, sent);

    KFolderShareDlg20 folder(nullptr, folderRecord("f1", "g1", "lg1"));
    folder.setPageType(pageType);
    folder.setNseInfo(QStringLiteral("np-1"), QStringLiteral("ng-1"), QStringLiteral("4242"));
    folder.refreshAttributePanel(groupId, action);
    QVERIFY(peer->waitForRequests(1));
    QCOMPARE(requestTexts(*peer), QStringList { sent });
    // An empty reply slot shows that the refresh is sent as a mere notice: the dialog expects no
    // answer to it.
    QVERIFY(peer->requests().first().replySlot.isEmpty());
}

void TestFolderShareDlg20::sizeAndRetry()
{
    KLiteStyle::setDpiScaleForTest(1.5);
    makeDialog(folderRecord("f1", "g1", "lg1"), 1);
    // setDlgSize() takes unscaled units. At a scale of 1.5 the window becomes 480 * 1.5 = 720 by
    // 328 * 1.5 = 492 pixels, while dlgSize() keeps returning the unscaled 480 by 328.
    dialog->setDlgSize(480, 328);
    QCOMPARE(dialog->size(), QSize(720, 492));
    QCOMPARE(dialog->dlgSize(), QSize(480, 328));

    // A zero side changes nothing and is not remembered.
    dialog->setDlgSize(0, 300);
    dialog->setDlgSize(300, 0);
    QCOMPARE(dialog->size(), QSize(720, 492));
    QCOMPARE(dialog->dlgSize(), QSize(480, 328));

    // Retry must cause exactly one more load of the same address and leave both the pixel size and
    // the remembered size alone.
    const int loads = page()->loadedUrls().size();
    dialog->onRetry();
    QCOMPARE(page()->loadedUrls().size(), loads + 1);
    QCOMPARE(page()->loadedUrls().last(), pageAddress(dialog->buildPageUrl()));
    QCOMPARE(dialog->size(), QSize(720, 492));
    QCOMPARE(dialog->dlgSize(), QSize(480, 328));
}

void TestFolderShareDlg20::failedLoadShowsErrorPageAndRetryReturns()
{
    // makeDialog() is not used here, since it reports a successful load and this test needs the
    // first load to fail.
    dialog = new KFolderShareDlg20(nullptr, folderRecord("f1", "g1", "lg1"));
    dialog->setPageType(2);
    const QString url = dialog->buildPageUrl();
    dialog->reload(url, QStringLiteral("KFolderShareDlg20"));
    page()->finishLoad(false, QStringLiteral("unreachable"), -105);
    QCoreApplication::processEvents();
    const QUrl errorPage(KFolderShareDlg20::errorPagePath());
    QVERIFY(errorPage.toLocalFile().endsWith(
        QLatin1String("mui/default/res/common/web/networkError.html")));
    QCOMPARE(page()->loadedUrls().last(), errorPage);

    // The error page failing too is not loaded again.
    const int loads = page()->loadedUrls().size();
    page()->finishLoad(false, QStringLiteral("missing"), -6);
    QCoreApplication::processEvents();
    QCOMPARE(page()->loadedUrls().size(), loads);

    // Retry goes by the wanted address, not by the last one loaded, which is the error page at
    // this point. Otherwise the user could never get back to the share page.
    dialog->onRetry();
    QCOMPARE(page()->loadedUrls().last(), pageAddress(url));
    QCOMPARE(dialog->loadedUrl(), url);
}

void TestFolderShareDlg20::eighthCrashCloses()
{
    makeDialog(folderRecord("f1", "g1", "lg1"), 2);
    // The spy keeps its own record of emissions, so the result can still be read after the dialog
    // has closed or been deleted.
    QSignalSpy finished(dialog.data(), SIGNAL(finished(int)));
    const QUrl shown = page()->loadedUrls().last();
    // Crashes one to seven each bring back the same address with a single load. The successful
    // load inside the loop matters: the count still equals the crash number afterwards, so a good
    // load between crashes does not start the count again.
    for (int crash = 1; crash <= 7; ++crash) {
        const int loads = page()->loadedUrls().size();
        page()->crashRenderProcess();
        QCoreApplication::processEvents();
        QVERIFY2(dialog->isVisible(), qPrintable(QStringLiteral("crash %1").arg(crash)));
        QCOMPARE(page()->loadedUrls().size(), loads + 1);
        QCOMPARE(page()->loadedUrls().last(), shown);
        page()->finishLoad(true);
        QCOMPARE(dialog->crashReloadCount(), crash);
    }
    page()->crashRenderProcess();
    QCoreApplication::processEvents();
    // Either state counts as closed, because the dialog may already be deleted or only hidden by
    // now. The result 0 checked below is QDialog's Rejected.
    QVERIFY(dialog.isNull() || !dialog->isVisible());
    QCOMPARE(finished.size(), 1);
    QCOMPARE(finished.first().first().toInt(), 0);
}

void TestFolderShareDlg20::logoutCloses_data()
{
    QTest::addColumn<bool>("loggedIn");
    // This row shows that the status signal alone does not close the dialog; the stored login
    // state decides.
    QTest::newRow("still logged in") << true;
    QTest::newRow("logged out") << false;
}

void TestFolderShareDlg20::logoutCloses()
{
    QFETCH(bool, loggedIn);

    KCloudSvrProxy *proxy = KNuboIpcClient::instance()->cloudSvr();
    QVERIFY(proxy);
    makeDialog(folderRecord("f1", "g1", "lg1"), 2);
    QSignalSpy finished(dialog.data(), SIGNAL(finished(int)));
    // Only isLogined is changed, on top of the stored cache. The signal carries no data, so the
    // new state must be saved before it is emitted, or the dialog would find the old one.
    KNuboIpcLoginCache login;
    loadLoginCache(login);
    login.isLogined = loggedIn;
    QVERIFY(saveLoginCache(login));
    emit proxy->loginStatusChanged();
    QCoreApplication::processEvents();
    QCOMPARE(finished.size(), loggedIn ? 0 : 1);
    QCOMPARE(!dialog.isNull() && dialog->isVisible(), loggedIn);
}

void TestFolderShareDlg20::shareReportAndToasts_data()
{
    QTest::addColumn<int>("pageType");
    QTest::addColumn<QString>("linkGroupId");
    QTest::addColumn<QStringList>("sent");
    QTest::addColumn<QStringList>("shown");

    const QString nse = QStringLiteral("nseGroupId=ng-1;nseHwnd=4242;nseParentId=np-1;userId=u-7");
    const QString success
        = QStringLiteral("0:File share successful, please invite members to join");
    QTest::newRow("shared")
        << 0 << "1234"
        << QStringList { "refreshFolderItem fileId=f1;linkGroupId=1234;type=share",
               "refreshAttributePanel actType=share;fileid=f1;groupid=1234;" + nse }
        << QStringList { success };
    // A link group of "0" is still passed on in both requests, but the success notice is held
    // back: compare the row above, where 1234 brings the toast.
    QTest::newRow("no link group yet")
        << 0 << "0"
        << QStringList { "refreshFolderItem fileId=f1;linkGroupId=0;type=share",
               "refreshAttributePanel actType=share;fileid=f1;groupid=0;" + nse }
        << QStringList();
    // The same report on the invite page sends both requests, now with actType=manageMember, and
    // shows no notice.
    QTest::newRow("not the share page")
        << 2 << "1234"
        << QStringList { "refreshFolderItem fileId=f1;linkGroupId=1234;type=share",
               "refreshAttributePanel actType=manageMember;fileid=f1;groupid=1234;" + nse }
        << QStringList();
}

void TestFolderShareDlg20::shareReportAndToasts()
{
    QFETCH(int, pageType);
    QFETCH(QString, linkGroupId);
    QFETCH(QStringList, sent);
    QFETCH(QStringList, shown);

    // The record has no link group, so the groupid in the second request can only come from the
    // reported value.
    makeDialog(folderRecord("f1", "g1", ""), pageType);
    dialog->onShareFolderUpload(QStringLiteral("share"), linkGroupId);
    QVERIFY(peer->waitForRequests(sent.size()));
    QCOMPARE(requestTexts(*peer), sent);
    QCOMPARE(toasts(), shown);
}

void TestFolderShareDlg20::transferToasts_data()
{
    QTest::addColumn<bool>("succeeded");
    QTest::addColumn<QString>("message");
    QTest::addColumn<QString>("shown");
    QTest::addColumn<int>("refreshes");

    QTest::newRow("success") << true << ""
                             << "0:Shared Folder Transfer success" << 1;
    QTest::newRow("failure with the page's text") << false << "Member left"
                                                  << "1:Member left" << 0;
    // An empty message is replaced by the general failure text, so the notice is never blank.
    QTest::newRow("failure without text") << false << ""
                                          << "1:Transfer failed,please try again later" << 0;
}

void TestFolderShareDlg20::transferToasts()
{
    QFETCH(bool, succeeded);
    QFETCH(QString, message);
    QFETCH(QString, shown);
    QFETCH(int, refreshes);

    makeDialog(folderRecord("f1", "g1", "lg1"), 11);
    if (succeeded)
        dialog->OnTransferOwnerSuccess();
    else
        dialog->OnTransferOwnerFailed(message);
    QCOMPARE(toasts(), QStringList { shown });
    // Waiting makes sense only when a refresh is due. In the failure rows the event loop is run
    // once instead, and the exact count below must stay at 0.
    if (refreshes)
        QVERIFY(peer->waitForRequests(refreshes));
    QCoreApplication::processEvents();
    QCOMPARE(peer->requests().size(), refreshes);

    // The notice goes away by itself.
    QTRY_VERIFY_WITH_TIMEOUT(toasts().isEmpty(), 4000);
}

void TestFolderShareDlg20::jumpToCloudFolder_data()
{
    QTest::addColumn<JumpRow>("row");

    const QString path = QStringLiteral("Team\\Share\\Plans");
    const QString ids = QStringLiteral("0\\d5\\f1");
    // The start page is asked for the parent folder, with the folder itself selected. From the ids
    // 0\d5\f1 the last part goes to selectId and 0\d5 remains; from Team\Share\Plans only
    // Team\Share remains. The extra backslashes come from JSON escaping on top of C++ escaping.
    const QString startPage = QStringLiteral(
        "{\"action\":\"loadCloudFiles\",\"ids\":\"0\\\\d5\",\"path\":\"Team\\\\Share\","
        "\"selectId\":\"f1\"}");
    for (const char *app : { "homedeck", "orvixoffice", "lantern" })
        QTest::newRow(app) << JumpRow { app, true, true, path, QStringList(), startPage };
    // For this application nothing is started. The cloud process is asked to open the whole path
    // Team\Share\Plans, without creating it and with the selection forced.
    QTest::newRow("shell extension") << JumpRow { "nubonse", true, true, path,
        QStringList { "openVirtualCloudDisk "
                      "u-7|marlo||Team\\Share\\Plans|nocreate|forceSelect=true" },
        QString() };
    // This jump takes two steps. The reply to getFileInfoByFileId supplies the parent d5 and the
    // group g1, and the second request joins them with the file id as f1&d5&g1.
    QTest::newRow("skycrate") << JumpRow { "skycrate", true, true, path,
        QStringList {
            "getFileInfoByFileId f1|false", "cmdNotify /skycrate loadCloudFiles&f1&d5&g1" },
        QString() };
    // "orvix" is also how "orvixoffice" begins, yet it opens nothing: a shared beginning is not
    // enough for a match.
    QTest::newRow("other application")
        << JumpRow { "orvix", true, true, path, QStringList(), QString() };
    QTest::newRow("opened without the cancelled-share dialog")
        << JumpRow { "homedeck", false, true, path, QStringList(), QString() };
    QTest::newRow("information query failed")
        << JumpRow { "homedeck", true, false, path, QStringList(), QString() };
    // A path such as "Plans" has no parent part that could be opened, so the jump does nothing,
    // for the start page here and for skycrate in the next row.
    QTest::newRow("path without backslash, start page")
        << JumpRow { "homedeck", true, true, "Plans", QStringList(), QString() };
    QTest::newRow("path without backslash, skycrate")
        << JumpRow { "skycrate", true, true, "Plans", QStringList(), QString() };
}

void TestFolderShareDlg20::jumpToCloudFolder()
{
    QFETCH(JumpRow, row);

    // The handler is in place before the dialog exists, so the query finds it. It takes a copy of
    // the row, as it runs later from the event loop.
    peer->onMethod(
        QStringLiteral("getCloudFileInfo"), [row](FakeNuboPeer &p, const FakeNuboPeer::Request &r) {
            GetCloudFileInfoResult result;
            // The failing row gets a delivered reply with code 1. Requests that get no reply at
            // all are covered by cloudRequestWithoutReply().
            result.code = row.replyOk ? 0 : 1;
            result.cloudPath = row.cloudPath.toStdString();
            result.cloudIdPath = row.cloudPath.contains(QLatin1Char('\\')) ? "0\\d5\\f1" : "f1";
            p.reply(r, true, result);
        });
    peer->onMethod(
        QStringLiteral("getFileInfoByFileId"), [](FakeNuboPeer &p, const FakeNuboPeer::Request &r) {
            p.replyRpc(r, true,
                { { QStringLiteral("fileId"), QStringLiteral("f1") },
                    { QStringLiteral("groupId"), QStringLiteral("g1") },
                    { QStringLiteral("parentFileId"), QStringLiteral("d5") } });
        });

    makeDialog(folderRecord("f1", "g1", "lg1", row.appName), 3);
    dialog->setCancelShareInfo(QStringLiteral("tab"), row.showCanceled);
    dialog->queryCloudFileInfo();
    QVERIFY(peer->waitForRequests(1));
    // Either outcome ends the wait: success fills the cloud path, failure switches the flag off.
    // In the row with showCanceled false the second half holds from the start.
    QTRY_VERIFY(!dialog->cloudPath().isEmpty() || !dialog->showSharingCanceledDlg());
    QCOMPARE(dialog->showSharingCanceledDlg(), row.showCanceled && row.replyOk);
    // Drops the information query from the record, so that row.sent lists only what the jump
    // itself sends.
    peer->clear();

    dialog->jumpToCloudFolder();
    if (!row.sent.isEmpty())
        QVERIFY(peer->waitForRequests(row.sent.size()));
    QTest::qWait(50); // Proves that nothing more is sent or started.
    QCOMPARE(requestTexts(*peer), row.sent);

    const QList<hux::ksafe::KProcess::Start> starts = hux::ksafe::KProcess::startsForTest();
    if (row.started.isEmpty()) {
        QVERIFY(starts.isEmpty());
        return;
    }
    QCOMPARE(starts.size(), 1);
    QVERIFY(starts.first().program.endsWith(QLatin1String("marlo-host")));
    QCOMPARE(starts.first().arguments.size(), 1);
    // The three parts travel in a single argument, separated by spaces. Base64 contains no space,
    // so the split gives three parts whatever the request holds.
    const QStringList parts = starts.first().arguments.first().split(QLatin1Char(' '));
    QCOMPARE(parts.size(), 3);
    QCOMPARE(parts.at(0), QStringLiteral("/velmar"));
    QCOMPARE(parts.at(2), QStringLiteral("/:showtofront"));
    const QString prefix = QStringLiteral("plugin://pageStartPage?");
    QVERIFY(parts.at(1).startsWith(prefix));
    QCOMPARE(QString::fromUtf8(QByteArray::fromBase64(parts.at(1).mid(prefix.size()).toLatin1())),
        row.started);
}

void TestFolderShareDlg20::cloudRequestWithoutReply_data()
{
    QTest::addColumn<bool>("jump");
    QTest::addColumn<CloudWaits::Lost>("lost");
    QTest::newRow("information: not sent") << false << CloudWaits::Lost::NotSent;
    QTest::newRow("information: timed out, then a late reply")
        << false << CloudWaits::Lost::LateReply;
    QTest::newRow("information: cloud gone") << false << CloudWaits::Lost::CloudGone;
    QTest::newRow("skycrate jump: not sent") << true << CloudWaits::Lost::NotSent;
    QTest::newRow("skycrate jump: timed out, then a late reply")
        << true << CloudWaits::Lost::LateReply;
}

void TestFolderShareDlg20::cloudRequestWithoutReply()
{
    QFETCH(bool, jump);
    QFETCH(CloudWaits::Lost, lost);
    const int shortTimeoutMs = 300;
    // Shortens the cloud timeout to 300 ms so that the rows waiting for it finish well within the
    // five seconds that QTRY_VERIFY and QTRY_COMPARE allow.
    CloudWaits::setLibraryTimeoutMs(shortTimeoutMs);
    GetCloudFileInfoResult info;
    info.cloudPath = "Team\\Share\\Plans";
    info.cloudIdPath = "0\\d5\\f1";
    // The jump needs the cloud paths first, so its rows have the information query answered. No
    // handler is set for getFileInfoByFileId, the request that is to go unanswered.
    if (jump) {
        peer->onMethod(QStringLiteral("getCloudFileInfo"),
            [info](FakeNuboPeer &p, const FakeNuboPeer::Request &r) { p.reply(r, true, info); });
    }
    makeDialog(folderRecord("f1", "g1", "lg1", "skycrate"), 3);
    dialog->setCancelShareInfo(QStringLiteral("tab"), true);
    if (lost == CloudWaits::Lost::NotSent && !jump)
        qputenv("MARLO_NUBOIPC_ABSENT", "1");
    dialog->queryCloudFileInfo();
    if (jump) {
        QTRY_VERIFY(!dialog->cloudPath().isEmpty());
        peer->clear();
        // Set only now, directly before the jump. Any earlier and the information query would
        // already fail, leaving no path to jump to.
        if (lost == CloudWaits::Lost::NotSent)
            qputenv("MARLO_NUBOIPC_ABSENT", "1");
        dialog->jumpToCloudFolder();
    }
    // Removed right after the call under test, so that the variable does not leak into the
    // following rows.
    qunsetenv("MARLO_NUBOIPC_ABSENT");
    // The request must have arrived before the cloud goes away; otherwise the row would test a
    // request that was never sent.
    if (lost == CloudWaits::Lost::CloudGone) {
        QVERIFY(peer->waitForRequests(1));
        QVERIFY(CloudWaits::gone());
    }

    if (jump) {
        // The user asked for the jump and hears that it failed.
        QTRY_COMPARE(toasts(), QStringList { "1:Network error, please retry" });
    } else {
        // No cloud paths: the jump to the folder stays off, and the page is told so.
        QTRY_VERIFY(!dialog->showSharingCanceledDlg());
        QCOMPARE(dialog->cloudPath(), QString());
    }
    // An unsent request leaves no record. Otherwise there is exactly one, which also shows that a
    // lost request is not repeated; the jump rows cleared their information query before.
    QCOMPARE(peer->requests().size(), lost == CloudWaits::Lost::NotSent ? 0 : 1);
    if (lost == CloudWaits::Lost::LateReply) {
        if (jump)
            peer->replyRpc(peer->requests().first(), true,
                { { QStringLiteral("fileId"), QStringLiteral("f1") },
                    { QStringLiteral("groupId"), QStringLiteral("g1") },
                    { QStringLiteral("parentFileId"), QStringLiteral("d5") } });
        else
            peer->reply(peer->requests().first(), true, info);
        QVERIFY(peer->waitForDelivery());
        // The late reply changes nothing: no paths, no folder opened.
        QCOMPARE(dialog->cloudPath(), jump ? QStringLiteral("Team\\Share\\Plans") : QString());
        // Still one request: in the skycrate jump a late reply must not set off the cmdNotify step
        // that normally follows it.
        QCOMPARE(peer->requests().size(), 1);
    }
}

// Written out instead of using QTEST_MAIN, because the tests need KCoreApplication as the
// application object, and it has to exist before any widget. The value returned is the number of
// failed tests, so 0 means success.
int main(int argc, char **argv)
{
    KCoreApplication application(argc, argv);
    TestFolderShareDlg20 test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_foldersharedlg20.moc"
