/*
 * Tests the bridge object through which the folder-sharing page talks to its dialog. For each row
 * init() builds a loaded dialog and attaches recorders to the bridge's signals; a test then calls
 * a bridge method as the page would and compares the answer, the signals, the cloud requests, the
 * started programs or the state of the dialog. The recorders run beside the dialog's own handling,
 * so one call shows both the signal and its effect. Calls are followed by processEvents(), since
 * answers and reactions come through the event loop.
 */
#include "foldershare/kfoldersharedlg20.h"
#include "foldershare/kfoldersharejshandler20.h"
#include "foldershare/kfoldersharewebwidget20.h"
#include "support/dialogfixtures.h"
#include "support/fakenubopeer.h"
#include "support/nuborequesttext.h"
#include "support/pagefixtures.h"
#include "support/signedinhome.h"

#include "core/pageurls.h"
#include "core/settingsreaders.h"
#include "hux/kprocess.h"
#include "ui/kit/ktoast.h"
#include "win/hosthome.h"
#include "zeqlite/kcloudsvrproxy.h"
#include "zeqlite/kcoreapplication.h"
#include "zeqlite/kdomainmgr.h"
#include "zeqlite/klitestyle.h"
#include "zeqlite/knuboipclogincache.h"
#include "zeqlite/kxfakewebpage.h"
#include "zeqlite/kxwebviewcontainer.h"

#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPointer>
#include <QScreen>
#include <QSettings>
#include <QUrlQuery>
#include <QtTest>

#include <memory>

#include "nubo_types.h"

namespace {

// The name under which the page finds the bridge. withoutDialog() registers its own handler under
// it, while the other tests use the registration made by the dialog.
const QString bridgeName = QStringLiteral("clientAPI");
// A recognisable value: launcher() expects it in the feedback address and searches the log for it.
const QString sessionId = QStringLiteral("s-secret-7");

// The account service: remembers the pages it was asked to open.
class AccountService : public KCloudSvrProxy
{
public:
    void onNuboEvent(const QString &, const QVariantMap &) override { }
    // Records the address instead of opening anything. The object lives through all rows, so
    // init() empties the list.
    void openUrlInClient(const QString &url) override { opened << url; }
    QStringList opened;
};

// Objects become compact JSON with their keys in alphabetical order, as QJsonObject keeps them,
// and the expected answers have to be written in that order. A missing answer reads "unanswered",
// so it cannot be mistaken for null or for an empty text.
QString compact(const QJsonValue &value)
{
    if (value.isObject())
        return QString::fromUtf8(QJsonDocument(value.toObject()).toJson(QJsonDocument::Compact));
    if (value.isUndefined())
        return QStringLiteral("unanswered");
    if (value.isNull())
        return QStringLiteral("null");
    return value.toVariant().toString();
}

// The launcher's arguments, tab-separated, each Base64 page argument shown decoded in braces.
QString launcherText(const QStringList &arguments)
{
    QStringList parts;
    for (const QString &argument : arguments) {
        const int at = argument.indexOf(QLatin1Char('?'));
        if (argument.startsWith(QLatin1String("plugin://")) && at > 0) {
            parts << argument.left(at + 1) + QLatin1Char('{')
                    + QString::fromUtf8(QByteArray::fromBase64(argument.mid(at + 1).toLatin1()))
                    + QLatin1Char('}');
        } else {
            parts << argument;
        }
    }
    // A tab separates the arguments because the decoded ones may contain spaces; a space would
    // hide where one argument ends.
    return parts.join(QLatin1Char('\t'));
}

} // namespace

class TestFolderShareJsHandler20 : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void pageMethods_data();
    void pageMethods();
    void withoutDialog_data();
    void withoutDialog();
    void setDlgSizeCentres_data();
    void setDlgSizeCentres();
    void reloadOnlyTrustedPages_data();
    void reloadOnlyTrustedPages();
    void launcher_data();
    void launcher();
    void invitePageInPlaceKeepsPageType();
    void transferConfirmInPlaceEncodesValues();
    void vipEvents();

private:
    QJsonValue answerOf(const QString &callId) const;
    // Needs a living dialog, which init() provides for each row.
    KxFakeWebPage *page() const { return dialog->webViewContainer()->fakePage(); }
    KFolderShareJsHandler20 *handler() const;

    // This object and the account service below are registered with the application by address, so
    // they are members that stay alive through all tests.
    KDomainMgr domains;
    AccountService account;
    std::unique_ptr<FakeNuboPeer> peer;
    QPointer<KFolderShareDlg20> dialog;
    // Holds the signals in the order they were emitted, one text each with the arguments in
    // brackets.
    QStringList signalLog;
};

void TestFolderShareJsHandler20::initTestCase()
{
    KCoreApplication::instance()->setDomainMgr(&domains);
    KCoreApplication::instance()->setAccountSDK(&account);
}

void TestFolderShareJsHandler20::init()
{
    QVERIFY(SignedInHome::reset(sessionId));
    // The temporary settings object writes the file when it is destroyed at the end of the
    // statement, so the address is on disk before the dialog is made. The home must be reset
    // first, since this file lies inside it.
    QSettings(win::hostHomeFile(QStringLiteral("settings/domains.ini")), QSettings::IniFormat)
        .setValue(
            QStringLiteral("domains/feedback"), QStringLiteral("https://feedback.orvix.example/?"));
    hux::ksafe::KProcess::clearStartsForTest();
    account.opened.clear();
    peer = std::make_unique<FakeNuboPeer>();

    KShareFileInfo folder;
    folder.fileId = QStringLiteral("f1");
    folder.groupId = QStringLiteral("g1");
    folder.linkGroupId = QStringLiteral("lg1");
    folder.fileName = QStringLiteral("Plans");
    folder.appName = QStringLiteral("homedeck");
    dialog = new KFolderShareDlg20(nullptr, folder);
    dialog->setPageType(0);
    dialog->source = QStringLiteral("menu");
    dialog->name = QStringLiteral("Plans");
    // The order is process, type, moban_id, groupid, source, as the getReportParams row shows:
    // "create", "t1", "m9", an empty group and "menu".
    dialog->setReportParams(QStringLiteral("create"), QStringLiteral("t1"), QStringLiteral("m9"),
        QString(), QStringLiteral("menu"));
    dialog->setCancelShareInfo(QStringLiteral("tab"), true);
    dialog->setNseInfo(QStringLiteral("np-1"), QStringLiteral("ng-1"), QStringLiteral("4242"));
    dialog->setDlgSize(420, 250);
    dialog->reload(dialog->buildPageUrl(), QStringLiteral("KFolderShareDlg20"));
    dialog->show();
    page()->finishLoad(true);
    QCoreApplication::processEvents();

    // Recording starts only after the first page has loaded, so the signals of a test are not
    // mixed with those of the start-up. Each row has a new dialog and with it a new bridge, so no
    // signal is logged twice through an older connection.
    signalLog.clear();
    KFolderShareJsHandler20 *bridge = handler();
    QVERIFY(bridge);
    connect(bridge, &KFolderShareJsHandler20::webPageInitialed, this,
        [this] { signalLog << QStringLiteral("webPageInitialed()"); });
    // The signal has more than one form, so qOverload picks the one with two strings; a bare
    // pointer to it would be ambiguous.
    connect(bridge,
        qOverload<const QString &, const QString &>(&KFolderShareJsHandler20::sigCloseShareDlg),
        this, [this](const QString &a, const QString &i) {
            signalLog << QStringLiteral("sigCloseShareDlg(%1,%2)").arg(a, i);
        });
    connect(bridge, &KFolderShareJsHandler20::sigShareFolderUpload, this,
        [this](const QString &t, const QString &l) {
            signalLog << QStringLiteral("sigShareFolderUpload(%1,%2)").arg(t, l);
        });
    connect(bridge, &KFolderShareJsHandler20::sigRetry, this,
        [this] { signalLog << QStringLiteral("sigRetry()"); });
    connect(bridge, &KFolderShareJsHandler20::sigMoveDlgToCenter, this,
        [this] { signalLog << QStringLiteral("sigMoveDlgToCenter()"); });
    connect(bridge, &KFolderShareJsHandler20::sigTransferOwnerSuccess, this,
        [this] { signalLog << QStringLiteral("sigTransferOwnerSuccess()"); });
    connect(
        bridge, &KFolderShareJsHandler20::sigTranferOwnerFailed, this, [this](const QString &m) {
            signalLog << QStringLiteral("sigTranferOwnerFailed(%1)").arg(m);
        });
}

void TestFolderShareJsHandler20::cleanup()
{
    // The dialog is deleted while the peer still exists, then toasts are closed and pending
    // deletions run, and only then is the peer dropped.
    delete dialog.data();
    for (QWidget *widget : QApplication::topLevelWidgets()) {
        if (qobject_cast<KToast *>(widget))
            widget->close();
    }
    DialogFixtures::runDeferredDeletes();
    peer.reset();
    KLiteStyle::setDpiScaleForTest(0);
}

// Gives null when the page's script object is of another class. init() checks this once, so the
// tests use the result without asking again.
KFolderShareJsHandler20 *TestFolderShareJsHandler20::handler() const
{
    return qobject_cast<KFolderShareJsHandler20 *>(dialog->webWidget()->jsApi());
}

QJsonValue TestFolderShareJsHandler20::answerOf(const QString &callId) const
{
    return PageFixtures::singleAnswer(page(), callId);
}

void TestFolderShareJsHandler20::pageMethods_data()
{
    // The args are JSON text as the page would pass it. An empty signal or request list is a check
    // too: nothing of that kind may happen.
    QTest::addColumn<QString>("method");
    QTest::addColumn<QString>("args");
    QTest::addColumn<QString>("answer");
    QTest::addColumn<QStringList>("signalsSeen");
    QTest::addColumn<QStringList>("sent");

    const QStringList none;
    // Methods without a result still answer, with an empty object.
    const QString empty = QStringLiteral("{}");
    const QString nse = QStringLiteral("nseGroupId=ng-1;nseHwnd=4242;nseParentId=np-1;userId=u-7");
    // The dialog is on the share page (type 0), so each refresh in these rows has actType=share,
    // even the one sent when closing with the action "cancel".
    const QString refresh = "refreshAttributePanel actType=share;fileid=f1;groupid=lg1;" + nse;

    QTest::newRow("notifyWebPageInitialed")
        << "notifyWebPageInitialed"
        << "{}" << empty << QStringList { "webPageInitialed()" } << none;
    QTest::newRow("closeDlg") << "closeDlg"
                              << R"({"actionType":"cancel","id":"lg1"})" << empty
                              << QStringList { "sigCloseShareDlg(cancel,lg1)" }
                              << QStringList { refresh };
    QTest::newRow("shareFolderUpload, failed")
        << "shareFolderUpload"
        << R"({"succeed":false,"type":"share","linkgroupid":"77"})" << empty << none << none;
    // A missing succeed counts as false: as in the row above, there is no signal and no request.
    QTest::newRow("shareFolderUpload, no result")
        << "shareFolderUpload"
        << R"({"type":"share","linkgroupid":"77"})" << empty << none << none;
    // The link group 77 from the page is used in both requests instead of the record's lg1. The
    // first request updates the folder item and the second the attribute panel.
    QTest::newRow("shareFolderUpload")
        << "shareFolderUpload"
        << R"({"succeed":true,"type":"share","linkgroupid":"77","groupid":"g1","folderid":"f1"})"
        << empty << QStringList { "sigShareFolderUpload(share,77)" }
        << QStringList { "refreshFolderItem fileId=f1;linkGroupId=77;type=share",
               "refreshAttributePanel actType=share;fileid=f1;groupid=77;" + nse };
    QTest::newRow("retry") << "retry"
                           << "{}" << empty << QStringList { "sigRetry()" } << none;
    QTest::newRow("moveDlgToCenter")
        << "moveDlgToCenter"
        << "{}" << empty << QStringList { "sigMoveDlgToCenter()" } << none;
    QTest::newRow("getSource") << "getSource"
                               << "{}"
                               << R"({"source":"menu"})" << none << none;
    QTest::newRow("getName") << "getName"
                             << "{}"
                             << R"({"name":"Plans"})" << none << none;
    // The dialog was given no identity state, and -1 is what the page gets in that case.
    QTest::newRow("getIdentityState") << "getIdentityState"
                                      << "{}"
                                      << R"({"identityState":-1})" << none << none;
    // The directory depends on the machine, so the expected text is built by the same JSON writer,
    // which also escapes the path in the same way.
    QTest::newRow("getLocalPageDir")
        << "getLocalPageDir"
        << "{}"
        << QString::fromUtf8(QJsonDocument(QJsonObject { { "dir", localResDir() } })
                                 .toJson(QJsonDocument::Compact))
        << none << none;
    QTest::newRow("refreshAttributePanel") << "refreshAttributePanel"
                                           << "{}" << empty << none << QStringList { refresh };
    QTest::newRow("getReportParams")
        << "getReportParams"
        << "{}"
        << R"({"groupid":"","moban_id":"m9","process":"create","source":"menu","type":"t1"})"
        << none << none;
    QTest::newRow("getCancelShareExtraParam")
        << "getCancelShareExtraParam"
        << "{}"
        << R"({"cancelSharePositionName":"tab","showSharingCanceledDlg":true})" << none << none;
    // The cloud information was never queried in this row, so there is no path to derive a parent
    // from, and the answer is an empty object, not an empty path.
    QTest::newRow("getParentFolderPath without cloud information") << "getParentFolderPath"
                                                                   << "{}" << empty << none << none;
    QTest::newRow("getAppName") << "getAppName"
                                << "{}"
                                << R"({"appName":"homedeck"})" << none << none;
    // Both the action and the group are needed. With an empty action or without a group, as in the
    // next two rows, nothing is sent, but the page still gets its answer.
    QTest::newRow("notifyShareAction")
        << "notifyShareAction"
        << R"({"linkGroupId":"lg1","action":"dissolve"})" << empty << none
        << QStringList { "folderShareOption action=dissolve;groupId=lg1" };
    QTest::newRow("notifyShareAction without action")
        << "notifyShareAction"
        << R"({"linkGroupId":"lg1","action":""})" << empty << none << none;
    QTest::newRow("notifyShareAction without group")
        << "notifyShareAction"
        << R"({"action":"dissolve"})" << empty << none << none;
    QTest::newRow("notifyTransferOwnerSuccess")
        << "notifyTransferOwnerSuccess"
        << "{}" << empty << QStringList { "sigTransferOwnerSuccess()" } << QStringList { refresh };
    QTest::newRow("notifyTransferOwnerFailed")
        << "notifyTransferOwnerFailed"
        << R"({"errorTip":"Member left"})" << empty
        << QStringList { "sigTranferOwnerFailed(Member left)" } << none;
}

void TestFolderShareJsHandler20::pageMethods()
{
    QFETCH(QString, method);
    QFETCH(QString, args);
    QFETCH(QString, answer);
    QFETCH(QStringList, signalsSeen);
    QFETCH(QStringList, sent);

    // The returned id ties the answer to this call. The answer is read after the event loop has
    // run and must be the only one for that id.
    const QString callId = page()->call(bridgeName, method, PageFixtures::objectOf(args));
    QCoreApplication::processEvents();
    QCOMPARE(compact(answerOf(callId)), answer);
    QCOMPARE(signalLog, signalsSeen);
    // First waits for the expected number of requests, then a short idle time gives an unexpected
    // extra one the chance to arrive before the lists are compared.
    if (!sent.isEmpty())
        QVERIFY(peer->waitForRequests(sent.size()));
    QTest::qWait(20); // Proves that no other request follows.
    QCOMPARE(NuboRequestText::all(*peer), sent);
}

void TestFolderShareJsHandler20::withoutDialog_data()
{
    QTest::addColumn<QString>("method");
    QTest::addColumn<QString>("answer");

    // Without a dialog the values that live in it cannot be given, so the answer is an empty
    // object without the key. getIdentityState is the exception and still reports -1.
    QTest::newRow("getSource") << "getSource"
                               << "{}";
    QTest::newRow("getReportParams") << "getReportParams"
                                     << "{}";
    QTest::newRow("getAppName") << "getAppName"
                                << "{}";
    QTest::newRow("getIdentityState") << "getIdentityState"
                                      << R"({"identityState":-1})";
}

void TestFolderShareJsHandler20::withoutDialog()
{
    QFETCH(QString, method);
    QFETCH(QString, answer);

    KxWebViewContainer container;
    // Declared after the container, so it is destroyed before it. The container therefore has to
    // let go of the handler at the end of the test.
    KFolderShareJsHandler20 orphan(&container, nullptr);
    // Registered before the browser is created, so that the page finds the bridge when it loads.
    container.setJavaScriptObject(bridgeName, &orphan);
    container.createBrowser(QUrl::fromLocalFile(
        localPagePath(QStringLiteral("mui/default/res/sharefolderinvite/index.html"))));
    container.fakePage()->finishLoad(true);
    const QString callId = container.fakePage()->call(bridgeName, method, QJsonObject());
    QCoreApplication::processEvents();
    const QList<KxFakeWebPage::Answer> answers = container.fakePage()->answersTo(callId);
    QCOMPARE(answers.size(), 1);
    QCOMPARE(compact(answers.first().value), answer);
    container.setJavaScriptObject(bridgeName, nullptr);
}

void TestFolderShareJsHandler20::setDlgSizeCentres_data()
{
    QTest::addColumn<QString>("args");
    QTest::addColumn<bool>("centred");

    // Leaving center out means the same as true; only an explicit false keeps the window where it
    // is.
    QTest::newRow("center absent") << R"({"width":400,"height":300})" << true;
    QTest::newRow("center true") << R"({"width":400,"height":300,"center":true})" << true;
    QTest::newRow("center false") << R"({"width":400,"height":300,"center":false})" << false;
}

void TestFolderShareJsHandler20::setDlgSizeCentres()
{
    QFETCH(QString, args);
    QFETCH(bool, centred);

    // Moves the window into a corner first, so that centring changes its position and leaving it
    // alone can be told apart.
    dialog->move(3, 3);
    page()->call(bridgeName, QStringLiteral("setDlgSize"), PageFixtures::objectOf(args));
    QCoreApplication::processEvents();
    QCOMPARE(dialog->size(), QSize(400, 300));
    QCOMPARE(dialog->dlgSize(), QSize(400, 300));
    const QRect screen = dialog->screen()->geometry();
    // Repeats the centring sum in whole pixels over the full screen, not the area without task
    // bars. On a screen of 1920 by 1080 at the origin, (1920 - 400) / 2 and (1080 - 300) / 2 give
    // 760, 390.
    const QPoint middle(
        screen.x() + (screen.width() - 400) / 2, screen.y() + (screen.height() - 300) / 2);
    QCOMPARE(dialog->pos(), centred ? middle : QPoint(3, 3));
}

void TestFolderShareJsHandler20::reloadOnlyTrustedPages_data()
{
    QTest::addColumn<QString>("url");
    QTest::addColumn<bool>("loaded");

    // A local file is accepted when it belongs to the module, even with a route and parameters
    // after the "#".
    QTest::newRow("page of the module")
        << localPagePath(QStringLiteral("mui/default/res/sharefolderinvite/index.html"))
            + "#/invite?id=9"
        << true;
    QTest::newRow("cloud page") << "https://drive.orvix.example/folder?id=9" << true;
    QTest::newRow("foreign site") << "https://elsewhere.example.net/folder" << false;
    // The cloud's domain stands at the beginning of this host name, but the name ends in another
    // domain. The end of the host decides, not whether the text occurs in it.
    QTest::newRow("look-alike host") << "https://orvix.example.elsewhere.net/" << false;
    QTest::newRow("file outside the module") << "file:///etc/hostname" << false;
    QTest::newRow("script") << "javascript:alert(1)" << false;
}

void TestFolderShareJsHandler20::reloadOnlyTrustedPages()
{
    QFETCH(QString, url);
    QFETCH(bool, loaded);

    // A refused address must change nothing, so both the number of loads and the remembered
    // address are noted before the call.
    const QString before = dialog->loadedUrl();
    const int loads = page()->loadedUrls().size();
    page()->call(bridgeName, QStringLiteral("reload"), QJsonObject { { "url", url } });
    QCoreApplication::processEvents();
    QCOMPARE(page()->loadedUrls().size(), loads + (loaded ? 1 : 0));
    QCOMPARE(dialog->loadedUrl(), loaded ? url : before);
    if (loaded)
        QCOMPARE(page()->loadedUrls().last(), pageAddress(url));
}

void TestFolderShareJsHandler20::launcher_data()
{
    QTest::addColumn<QString>("method");
    QTest::addColumn<QString>("args");
    // Empty: nothing started.
    QTest::addColumn<QString>("started");
    QTest::addColumn<int>("accountPages");

    // Feedback goes to the account service unless params.inner is true. Absent params and
    // inner=false therefore both give one account page and no started program.
    QTest::newRow("feedback without parameters") << "feedBack"
                                                 << "{}"
                                                 << "" << 1;
    QTest::newRow("feedback, not inner") << "feedBack"
                                         << R"({"params":{"inner":false}})"
                                         << "" << 1;
    // The inner form opens in the launcher's browser page. The configured feedback address ends in
    // "?", so the parameters follow directly; the version is read at run time, which keeps the row
    // valid for each build.
    QTest::newRow("feedback, inner")
        << "feedBack"
        << R"({"params":{"inner":true}})"
        << "/velmar\tplugin://pageBrowser?{https://feedback.orvix.example/?app_type=client"
           "&product_name=Orvix Cloud Document&app_name=marlo&app_version="
            + productVersion() + "&app_dist=&orvixid=" + sessionId + "}\t/:showtofront"
        << 0;
    QTest::newRow("inner page")
        << "innerOpenUrl"
        << R"({"url":"https://news.orvix.example/a?b=1"})"
        << "/velmar\tplugin://pageBrowser?{https://news.orvix.example/a?b=1}\t/:showtofront" << 0;
    QTest::newRow("inner page, off the cloud domains")
        << "innerOpenUrl"
        << R"({"url":"https://news.orvix.example.evil/a"})"
        << "" << 0;
    // Text that is no address and, in the next row, an address without a host are both dropped: no
    // program starts, and the account service is not used as a substitute.
    QTest::newRow("inner page, no address") << "innerOpenUrl"
                                            << R"({"url":"not an address"})"
                                            << "" << 0;
    QTest::newRow("inner page, no host") << "innerOpenUrl"
                                         << R"({"url":"file:///tmp/x"})"
                                         << "" << 0;
    // The page's src is passed on as source, and data goes through unchanged as a nested object.
    // This command has two arguments: the /:showtofront of the browser rows is not expected here.
    QTest::newRow("upgrade to company group")
        << "jumpToUpgradeCompanyGroup"
        << R"({"src":"menu","data":{"k":1}})"
        << "/velmar\tplugin://pageStartPage?{{\"action\":\"openDlgByRouteJs\",\"actionType\":"
           "\"UpgradeToCompanyGroup\",\"data\":{\"k\":1},\"source\":\"menu\"}}"
        << 0;
}

void TestFolderShareJsHandler20::launcher()
{
    QFETCH(QString, method);
    QFETCH(QString, args);
    QFETCH(QString, started);
    QFETCH(int, accountPages);

    page()->call(bridgeName, method, PageFixtures::objectOf(args));
    QCoreApplication::processEvents();
    const QList<hux::ksafe::KProcess::Start> starts = hux::ksafe::KProcess::startsForTest();
    // An empty expectation means that no program may have been started at all; otherwise there
    // must be exactly one, with all its arguments as given.
    if (started.isEmpty()) {
        QVERIFY(starts.isEmpty());
    } else {
        QCOMPARE(starts.size(), 1);
        QVERIFY(starts.first().program.endsWith(QLatin1String("marlo-host")));
        QVERIFY(starts.first().workingDirectory.isEmpty());
        QCOMPARE(launcherText(starts.first().arguments), started);
    }
    QCOMPARE(account.opened.size(), accountPages);
    // Only the fixed part of the address is checked, since the account page is built elsewhere and
    // may carry further parameters.
    if (accountPages)
        QVERIFY(account.opened.first().contains(QLatin1String("/feedback/pc?")));

    // The session id travels to the launcher only, never into the log.
    QFile log(win::hostHomeFile(QStringLiteral("logs/marlo-host.log")));
    // The search is done only when a log file can be opened; when nothing was logged there is
    // nothing to look through.
    if (log.open(QIODevice::ReadOnly))
        QVERIFY(!log.readAll().contains(sessionId.toUtf8()));
}

void TestFolderShareJsHandler20::invitePageInPlaceKeepsPageType()
{
    // The invite page replaces the share page inside the same dialog. The address, the size of 480
    // by 311 and a single centring change, while the page type stays 0.
    page()->call(bridgeName, QStringLiteral("showInviteMemberDlg"),
        QJsonObject { { "linkgroupid", "lg9" } });
    QCoreApplication::processEvents();
    QCOMPARE(dialog->loadedUrl(), shareFolderPageUrl(2) + "#/invite?id=lg9");
    // The id belongs to the route after the "#", so it is looked for in the fragment and not in
    // the query of the address.
    QCOMPARE(page()->loadedUrls().last().fragment(), QStringLiteral("/invite?id=lg9"));
    QCOMPARE(dialog->size(), QSize(480, 311));
    QCOMPARE(signalLog, QStringList { "sigMoveDlgToCenter()" });
    QCOMPARE(dialog->pageType(), 0);

    // A later refresh still speaks of the page the dialog was opened with.
    page()->call(bridgeName, QStringLiteral("refreshAttributePanel"));
    QVERIFY(peer->waitForRequests(1));
    QVERIFY(NuboRequestText::all(*peer).first().contains(QLatin1String("actType=share;")));
}

void TestFolderShareJsHandler20::transferConfirmInPlaceEncodesValues()
{
    // The test works on the transfer page (type 11), where index=2 selects the confirmation step;
    // the menu opens the same page with index=1.
    dialog->setPageType(11);
    page()->call(bridgeName, QStringLiteral("showTransferOwnerConfirmDlg"),
        QJsonObject { { "id", "f1" }, { "memberid", "u 2" }, { "membername", "Ann&x=1#B" },
            { "foldername", "Q3 plans" }, { "linkgroupid", "lg1" }, { "isinquickaccess", true } });
    QCoreApplication::processEvents();
    // Names come from users and must be encoded one by one: "Ann&x=1#B" becomes Ann%26x%3D1%23B.
    // Left as it is, the "&" would start a new parameter x, and the "#" would cut off everything
    // behind it.
    QCOMPARE(dialog->loadedUrl(),
        shareFolderPageUrl(11)
            + "?index=2&id=f1&memberid=u%202&membername=Ann%26x%3D1%23B&foldername=Q3%20plans"
              "&linkgroupid=lg1&isinquickaccess=true");
    // Reads the address back as the page would: the name must come out whole, and no parameter x
    // may exist.
    const QUrlQuery query(page()->loadedUrls().last());
    QCOMPARE(query.queryItemValue(QStringLiteral("membername"), QUrl::FullyDecoded),
        QStringLiteral("Ann&x=1#B"));
    QVERIFY(!query.hasQueryItem(QStringLiteral("x")));
    QCOMPARE(dialog->size(), QSize(450, 263));
    QCOMPARE(signalLog, QStringList { "sigMoveDlgToCenter()" });
    QCOMPARE(dialog->pageType(), 11);
}

void TestFolderShareJsHandler20::vipEvents()
{
    // Other cloud events are not passed on: only "vipInfoChanged" reaches the page's listener.
    handler()->onCloudSrvEventNotify(QStringLiteral("loginChanged"));
    QCOMPARE(page()->events(QStringLiteral("vipInfoChangedListener")).size(), 0);
    // The news can arrive in two ways, by the direct call and by the named event. Each must tell
    // the page once, which makes two events, and the page receives result=true rather than the
    // details.
    handler()->onVipInfoChanged(QVariantMap());
    handler()->onCloudSrvEventNotify(QStringLiteral("vipInfoChanged"));
    const QList<QJsonValue> events = page()->events(QStringLiteral("vipInfoChangedListener"));
    QCOMPARE(events.size(), 2);
    QCOMPARE(compact(events.first()), R"({"result":true})");
}

// The application object is created before the test object, because initTestCase() and the dialogs
// rely on KCoreApplication::instance(). The number of failed tests becomes the exit code.
int main(int argc, char **argv)
{
    KCoreApplication application(argc, argv);
    TestFolderShareJsHandler20 test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_foldersharejshandler20.moc"
