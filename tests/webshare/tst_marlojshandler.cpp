/*
 * Exercises MarloJsHandler, the object that a web page calls under the name "clientAPI". A fake
 * page makes the calls and a fake peer plays the cloud process, so a call can be followed to its
 * immediate answer, to a signal for the dialog, to a request, and from the peer's reply back to a
 * late answer or a page event. init() wires these parts anew for each case and writes the
 * handler's signals into signalLog; pageMethods() compares answer, signals and requests by table.
 * The remaining cases cover replies, listeners, stored counters, page origin and the external
 * launcher. Settings and login data outlive a case, so the cases that change them also reset them.
 */
#include "webshare/marlojshandler.h"
#include "core/ksharecontext.h"
#include "support/dialogfixtures.h"
#include "support/fakenubopeer.h"
#include "support/fakelauncher.h"
#include "hux/kprocess.h"
#include "support/nuborequesttext.h"
#include "support/pagefixtures.h"

#include "core/ksharefileinfo.h"
#include "core/settingsreaders.h"
#include "hux/huxdirs.h"
#include "hux/kcmc.h"
#include "hux/korvixcloudsettings.h"
#include "hux/kpluginssettings.h"
#include "ipc/knuboipcclient.h"
#include "nuboipc/nuboipc.h"
#include "win/hosthome.h"
#include "zeqlite/kcloudsvrproxy.h"
#include "zeqlite/kcoreapplication.h"
#include "zeqlite/kdcinfoc.h"
#include "zeqlite/kdocumentformatservice.h"
#include "zeqlite/kdcinfocdetail.h"
#include "zeqlite/knuboipclogincache.h"
#include "zeqlite/kxfakewebpage.h"
#include "zeqlite/kxwebviewcontainer.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QHostInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSettings>
#include <QSignalSpy>
#include <QtTest>

#include <memory>

#include "nubo_types.h"

namespace {

const QString bridgeName = QStringLiteral("clientAPI");

// The cloud-service proxy that the application object hands out.
class CloudServiceProxy : public KCloudSvrProxy
{
public:
    // Has nothing to do: in these cases events start at the test, which emits eventNotify() on
    // this object itself.
    void onNuboEvent(const QString &, const QVariantMap &) override { }
};

// The source and time set here reappear in the expected answers of fileData_data(), so a change
// has to be made in both places.
KShareFileInfo sampleRecord()
{
    KShareFileInfo record = DialogFixtures::planDocument(QStringLiteral("orvix"));
    record.source = QStringLiteral("tab");
    record.lastModifyTime = 1700000000;
    return record;
}

// One bridge call with all that may be seen after it. Signals and requests are compared as whole
// lists, so an effect that a row leaves out counts as an error.
struct PageMethodRow
{
    // The record's app name.
    QString appName;
    QString method;
    // The call's arguments, as JSON text.
    QString args;
    // The immediate answer; "none" when the call is answered later.
    QString answer;
    // In the order of emission and in the notation that the connections in init() write, for
    // example "sigChangeDlgSize(640,480)".
    QStringList signalsSeen;
    // The requests sent to the cloud process, as request texts.
    QStringList sent;
};

} // namespace

// Lets the struct travel through the QVariant-based test table. The macro has to stand at global
// scope, so it comes after the unnamed namespace is closed.
Q_DECLARE_METATYPE(PageMethodRow)

class TestMarloJsHandler : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void pageMethods_data();
    void pageMethods();
    void crossAccountPanelClickIsPosted();
    void fileTypeSendAsFile_data();
    void fileTypeSendAsFile();
    void fileData_data();
    void fileData();
    void laterFileDataCallIsAnswered();
    void eventsReachThePage();
    void listenerCallbacks();
    void vipChanges_data();
    void vipChanges();
    void deviceList();
    void transferReply_data();
    void transferReply();
    void clickCounter();
    void preloadReport();
    void foreignPageIsRefused();
    void launcherCommands_data();
    void launcherCommands();

private:
    QJsonValue answerOf(const QString &callId) const;

    // The application is given the address of this object in initTestCase(), so it belongs to the
    // test object and not to a single case.
    CloudServiceProxy cloudService;
    std::unique_ptr<FakeNuboPeer> peer;
    std::unique_ptr<KxWebViewContainer> container;
    // Not deleted by the test: it is built on the container, and cleanup() clears this pointer
    // right after the container is gone.
    MarloJsHandler *handler = nullptr;
    QStringList signalLog;
};

void TestMarloJsHandler::initTestCase()
{
    KCoreApplication::instance()->setAccountSDK(&cloudService);
    // The set-up object fills the share context when it exists; these cases play that.
    KShareContext::instance()->markFilled();

    // Both settings are switched off so that the rows that read them expect false. The row for the
    // contact entry, which has no setting here, expects true.
    hux::KPluginsSettings plugins;
    plugins.setValue(QStringLiteral("marlo/supportSendToPhoneEntry"), false);
    hux::KOrvixCloudSettings cloud;
    cloud.setValue(QStringLiteral("usercenter/devices/softbuss_transfer_helper"), false);
    // The value that the getProductVersion row expects back under "enterprise".
    hux::kcmc::setForTest(QStringLiteral("NewShareJsApiClientVer"), QStringLiteral("enterprise"),
        QStringLiteral("2.5"));
}

void TestMarloJsHandler::init()
{
    peer = std::make_unique<FakeNuboPeer>();
    // Each case begins with a cloud that answers: a time-out in the case before is forgotten.
    QVERIFY(peer->answersAgain());
    container = std::make_unique<KxWebViewContainer>();
    handler = new MarloJsHandler(container.get());
    // The bridge object is in place before the browser is created, and the page reports its load
    // before a case makes a call, as a real page would have done.
    container->setJavaScriptObject(bridgeName, handler);
    container->createBrowser(PageFixtures::sharePage());
    container->fakePage()->finishLoad(true);
    handler->setFileInfo(sampleRecord());
    // Emptied before the connections below are made, so that neither the previous case nor the
    // set-up above leaves an entry.
    signalLog.clear();

    connect(handler, &MarloJsHandler::sigChangeDlgSize, this, [this](int w, int h) {
        signalLog << QStringLiteral("sigChangeDlgSize(%1,%2)").arg(w).arg(h);
    });
    connect(handler, &MarloJsHandler::sigCloseShareDlg, this,
        [this] { signalLog << QStringLiteral("sigCloseShareDlg()"); });
    connect(handler, &MarloJsHandler::sigBackToLastDlg, this,
        [this] { signalLog << QStringLiteral("sigBackToLastDlg()"); });
    connect(handler, &MarloJsHandler::sigShowPermissionDlg, this,
        [this] { signalLog << QStringLiteral("sigShowPermissionDlg()"); });
    connect(handler, &MarloJsHandler::sigShowContactsDlg, this,
        [this] { signalLog << QStringLiteral("sigShowContactsDlg()"); });
    // The map becomes compact JSON with its keys in sorted order, which gives the log one fixed
    // text whatever order the page used.
    connect(handler, &MarloJsHandler::sigCreateEnterpriseDlg, this, [this](const QVariantMap &m) {
        signalLog << QStringLiteral("sigCreateEnterpriseDlg(%1)")
                         .arg(QString::fromUtf8(QJsonDocument(QJsonObject::fromVariantMap(m))
                                                    .toJson(QJsonDocument::Compact)));
    });
    connect(handler, &MarloJsHandler::sigOpenFileLocation, this,
        [this](const QString &f, const QString &g) {
            signalLog << QStringLiteral("sigOpenFileLocation(%1,%2)").arg(f, g);
        });
    // Logs two ids out of the whole record, enough to tell new ids from those of the sample
    // record.
    connect(handler, &MarloJsHandler::sigUpdateFileInfo, this, [this](const KShareFileInfo &r) {
        signalLog << QStringLiteral("sigUpdateFileInfo(%1,%2)").arg(r.fileId, r.groupId);
    });
    connect(handler, &MarloJsHandler::sigHideDlg, this,
        [this] { signalLog << QStringLiteral("sigHideDlg()"); });
}

void TestMarloJsHandler::cleanup()
{
    // The container goes first, while the peer is still there, so the handler is never left
    // running without its counterpart.
    container.reset();
    handler = nullptr;
    peer.reset();
}

QJsonValue TestMarloJsHandler::answerOf(const QString &callId) const
{
    return PageFixtures::singleAnswer(container->fakePage(), callId);
}

// The columns of a row are app name, method, arguments, immediate answer, signals and requests. A
// row with "none" as its answer expects the page to be left waiting.
void TestMarloJsHandler::pageMethods_data()
{
    QTest::addColumn<PageMethodRow>("row");

    const QString orvix = QStringLiteral("orvix");
    const QStringList none;
    QTest::newRow("getCurrentSys")
        << PageMethodRow { orvix, "getCurrentSys", "{}", R"({"system":"win"})", none, none };
    QTest::newRow("setDlgSize") << PageMethodRow { orvix, "setDlgSize",
        R"({"width":640,"height":480})", "{}", QStringList { "sigChangeDlgSize(640,480)" }, none };
    // Absent numbers read as 0, and the signal is sent all the same.
    QTest::newRow("setDlgSize without arguments") << PageMethodRow { orvix, "setDlgSize", "{}",
        "{}", QStringList { "sigChangeDlgSize(0,0)" }, none };
    QTest::newRow("closeDlg") << PageMethodRow { orvix, "closeDlg", "{}", "{}",
        QStringList { "sigCloseShareDlg()" }, none };
    QTest::newRow("backToLastDlg") << PageMethodRow { orvix, "backToLastDlg", "{}", "{}",
        QStringList { "sigBackToLastDlg()" }, none };
    QTest::newRow("setPermission") << PageMethodRow { orvix, "setPermission", "{}", "{}",
        QStringList { "sigShowPermissionDlg()" }, none };
    QTest::newRow("selectContacts") << PageMethodRow { orvix, "selectContacts", "{}", "{}",
        QStringList { "sigShowContactsDlg()" }, none };
    QTest::newRow("createEnterprise")
        << PageMethodRow { orvix, "createEnterprise", R"({"name":"Acme","size":3})", "{}",
               QStringList { R"(sigCreateEnterpriseDlg({"name":"Acme","size":3}))" }, none };
    // The order matters: the record takes the ids from the call first, and the location is opened
    // with them afterwards.
    QTest::newRow("openFileLocation")
        << PageMethodRow { orvix, "openFileLocation", R"({"fileId":"f-9","groupId":"g-2"})", "{}",
               QStringList { "sigUpdateFileInfo(f-9,g-2)", "sigOpenFileLocation(f-9,g-2)" }, none };
    QTest::newRow("openFileLocation without arguments keeps the record's ids")
        << PageMethodRow { orvix, "openFileLocation", "{}", "{}",
               QStringList { "sigUpdateFileInfo(f-1,g-1)", "sigOpenFileLocation(f-1,g-1)" }, none };
    // Only the hiding is visible here: no request goes out to the cloud process for this app name.
    QTest::newRow("showVerifyDlg hides the dialog first") << PageMethodRow { "tabo",
        "showVerifyDlg", "{}", "{}", QStringList { "sigHideDlg()" }, none };
    // The three values are joined into one argument, with the first one bare and the others named.
    // The next row shows that the names stay when their values are empty.
    QTest::newRow("openPayment") << PageMethodRow { orvix, "openPayment",
        R"({"csource":"cs","position":"top","payconfig":"p1"})", "{}", none,
        QStringList { "showUpgradeVip cs&position=top&payconfig=p1|" } };
    QTest::newRow("openPayment without arguments") << PageMethodRow { orvix, "openPayment", "{}",
        "{}", none, QStringList { "showUpgradeVip &position=&payconfig=|" } };
    QTest::newRow("getProductVersion") << PageMethodRow { orvix, "getProductVersion", "{}",
        R"({"callstatus":"ok","enterprise":"2.5"})", none, none };
    QTest::newRow("getNetworkType") << PageMethodRow { orvix, "getNetworkType", "{}",
        R"({"result":{"networktype":false}})", none, none };
    QTest::newRow("checkSupportContactEntry by default") << PageMethodRow { orvix,
        "checkSupportContactEntry", "{}", R"({"result":{"status":true}})", none, none };
    QTest::newRow("checkSupportSendToPhoneEntry from the setting") << PageMethodRow { orvix,
        "checkSupportSendToPhoneEntry", "{}", R"({"result":{"status":false}})", none, none };
    QTest::newRow("checkSupportFeedbackEntry") << PageMethodRow { orvix,
        "checkSupportFeedbackEntry", "{}", R"({"result":{"status":true}})", none, none };
    QTest::newRow("checkSupportCreateEnterpriseEntry") << PageMethodRow { orvix,
        "checkSupportCreateEnterpriseEntry", "{}", R"({"result":{"status":true}})", none, none };
    QTest::newRow("checkFileTypeSupportSendAsFile without arguments")
        << PageMethodRow { orvix, "checkFileTypeSupportSendAsFile", "{}",
               R"({"result":{"errorMsg":"input json invalid"}})", none, none };
    QTest::newRow("checkFileTypeSupportSendAsFile with an empty name")
        << PageMethodRow { orvix, "checkFileTypeSupportSendAsFile", R"({"fileName":""})",
               R"({"result":{"errorMsg":"FileName is empty or kcoreApp is NULL"}})", none, none };
    // No format service has been set in this case, so even a familiar suffix is reported as
    // unsupported. fileTypeSendAsFile() repeats the call with a service.
    QTest::newRow("checkFileTypeSupportSendAsFile without a format service")
        << PageMethodRow { orvix, "checkFileTypeSupportSendAsFile", R"({"fileName":"a.DOCX"})",
               R"({"result":{"errorMsg":"The file type is not supported"}})", none, none };
    // The getShareFrom rows differ in the app name alone, so the number after "?f=" has to come
    // from it: "orvix:StartMenu" gives 113, while plain "orvix" falls back to 101.
    QTest::newRow("getShareFrom, panel entry") << PageMethodRow { "orvix:StartMenu", "getShareFrom",
        "{}", R"({"result":{"source":"?f=113"}})", none, none };
    QTest::newRow("getShareFrom, right click") << PageMethodRow { "dekk:fileRClick", "getShareFrom",
        "{}", R"({"result":{"source":"?f=143"}})", none, none };
    QTest::newRow("getShareFrom, box prefix") << PageMethodRow { "orvixbox_client", "getShareFrom",
        "{}", R"({"result":{"source":"?f=163"}})", none, none };
    // "Click" is no complete entry name; it is accepted because it occurs within the list's text.
    QTest::newRow("getShareFrom, substring of the cloud-disk list") << PageMethodRow { "Click",
        "getShareFrom", "{}", R"({"result":{"source":"?f=153"}})", none, none };
    QTest::newRow("getShareFrom, no entry") << PageMethodRow { orvix, "getShareFrom", "{}",
        R"({"result":{"source":"?f=101"}})", none, none };
    // The file name is handed over in Base64, so the expected text is built by encoding the sample
    // record's name.
    QTest::newRow("startShareFile") << PageMethodRow { orvix, "startShareFile", "{}",
        QStringLiteral(R"({"callstatus":"ok","fileInfo":{"fileId":"f-1",)"
                       R"("fileName":"%1","isSharedFile":true,"shareType":"share"}})")
            .arg(QString::fromLatin1(QByteArray("Plan 2024.docx").toBase64())),
        none, none };
    // These values depend on the machine and the build, so the expected answer is put together
    // from the same sources and not written out.
    QTest::newRow("getDeviceInfo") << PageMethodRow { orvix, "getDeviceInfo", "{}",
        QString::fromUtf8(QJsonDocument(
            QJsonObject { { "result",
                QJsonObject {
                    { "Account-Devicename", QHostInfo::localHostName() },
                    { "Account-Deviceid", KDcInfoCDetail::getHdid2() },
                    { "Client-Chan", distSource() },
                    { "Client-Ver", productVersion() },
                    { "Client-Type", "orvix-pc" },
                } } }).toJson()),
        none, none };
    QTest::newRow("isVerified before any identity answer")
        << PageMethodRow { orvix, "isVerified", "{}", R"({"isVerified":false})", none, none };
    QTest::newRow("isTransferHelperEnable from the cloud setting") << PageMethodRow { orvix,
        "isTransferHelperEnable", "{}", R"({"result":false})", none, none };
    // Answered at once with true, before the cloud process has replied to the request that goes
    // out.
    QTest::newRow("showTransferHelper") << PageMethodRow { orvix, "showTransferHelper", "{}",
        R"({"result":true})", none, QStringList { "showTransferHelperDlg src=sharefile" } };
    QTest::newRow("transferFile") << PageMethodRow { orvix, "transferFile",
        R"({"file":{"file_id":"f-3","file_name":"a b.docx","file_size":1234}})", "{}", none,
        QStringList { "sendFileByTransferHelper fileId=f-3;fileName=a b.docx;"
                      "fileSize=1234;src=sharefile" } };
    // What the page leaves out is still named in the request: an empty file name and a size of 0.
    QTest::newRow("transferFile without a size")
        << PageMethodRow { orvix, "transferFile", R"({"file":{"file_id":"f-3"}})", "{}", none,
               QStringList { "sendFileByTransferHelper fileId=f-3;fileName=;"
                             "fileSize=0;src=sharefile" } };
    // Built like the transferFile request, except that the source reads "shareboard" in place of
    // "sharefile".
    QTest::newRow("showCrossAccountSearchDevicePanel")
        << PageMethodRow { orvix, "showCrossAccountSearchDevicePanel",
               R"({"file":{"file_id":"f-4","file_name":"c.pdf","file_size":99}})", "{}", none,
               QStringList { "showCrossAccountSearchDeviceDlg "
                             "fileId=f-4;fileName=c.pdf;fileSize=99;src=shareboard" } };
    QTest::newRow("getSoftbussDeviceList")
        << PageMethodRow { orvix, "getSoftbussDeviceList", "{}", R"({"result":true})", none,
               QStringList { "getSoftBussDeviceList ability=1;app_id=orvix-office;status=0" } };
    // The request carries just the file id; fileData() plays the reply and checks the answer that
    // follows.
    QTest::newRow("getFileData answers later") << PageMethodRow { orvix, "getFileData", "{}",
        "none", none, QStringList { R"(getFileInfo {"fileId":"f-1"})" } };
    QTest::newRow("addRefreshPageListener") << PageMethodRow { orvix, "addRefreshPageListener",
        R"({"callbackName":"cb"})", "{}", none, none };
    QTest::newRow("preloadStatus")
        << PageMethodRow { orvix, "preloadStatus", R"({"isfinished":true})", "{}", none, none };
    QTest::newRow("getFpcAddMobileDeviceEmergencySwitch before the remote switches")
        << PageMethodRow { orvix, "getFpcAddMobileDeviceEmergencySwitch", "{}",
               R"({"result":true,"switch":false})", none, none };
    QTest::newRow("isDifferentAccountFileShareEnabled") << PageMethodRow { orvix,
        "isDifferentAccountFileShareEnabled", "{}", R"({"switch":false})", none, none };
}

void TestMarloJsHandler::pageMethods()
{
    QFETCH(PageMethodRow, row);

    // The record is handed over again with the row's app name, because some answers depend on that
    // name.
    KShareFileInfo record = sampleRecord();
    record.appName = row.appName;
    handler->setFileInfo(record);

    const QString callId
        = container->fakePage()->call(bridgeName, row.method, PageFixtures::objectOf(row.args));
    if (row.answer == QLatin1String("none"))
        QVERIFY(container->fakePage()->answersTo(callId).isEmpty());
    else
        QCOMPARE(answerOf(callId), QJsonValue(PageFixtures::objectOf(row.answer)));
    // Compared before the event loop runs again, so the signals must have been sent while the call
    // was handled.
    QCOMPARE(signalLog, row.signalsSeen);

    // Requests reach the peer with a delay. A row that expects none skips this wait and relies on
    // the short pause below.
    if (!row.sent.isEmpty())
        QVERIFY(peer->waitForRequests(row.sent.size()));
    QTest::qWait(20); // Proves that no other request follows.
    QStringList seen;
    for (const FakeNuboPeer::Request &request : peer->requests())
        seen << NuboRequestText::of(*peer, request);
    QCOMPARE(seen, row.sent);
}

void TestMarloJsHandler::crossAccountPanelClickIsPosted()
{
    KDcInfoC dcInfo;
    // Posted events are collected in one place for the whole class, so those of earlier cases have
    // to go before the count means something.
    KDcInfoC::clearPostedEvents();
    container->fakePage()->call(bridgeName, QStringLiteral("showCrossAccountSearchDevicePanel"),
        PageFixtures::objectOf(R"({"file":{"file_id":"f-4","file_name":"c.pdf"}})"));
    const QList<KDcInfoC::Event> posted = KDcInfoC::postedEvents();
    QCOMPARE(posted.size(), 1);
    QCOMPARE(posted.first().name, QStringLiteral("heelstransfer_click"));
    QCOMPARE(posted.first().fields,
        (QHash<QString, QString> { { QStringLiteral("version"), QStringLiteral("1") } }));
    QCOMPARE(posted.first().probability, 1);
    QVERIFY(posted.first().flag);
    // Reporting the click must not replace the work itself: the request to the cloud process still
    // has to arrive.
    QVERIFY(peer->waitForRequests(1));
}

void TestMarloJsHandler::fileTypeSendAsFile_data()
{
    QTest::addColumn<QString>("fileName");
    QTest::addColumn<QString>("answer");
    const QString unsupported = R"({"result":{"errorMsg":"The file type is not supported"}})";
    QTest::newRow("empty name")
        << ""
        << R"({"result":{"errorMsg":"FileName is empty or kcoreApp is NULL"}})";
    QTest::newRow("unknown suffix") << "notes.xyz" << unsupported;
    QTest::newRow("no suffix") << "README" << unsupported;
    // Just the part after the last dot counts, so "Plan.v2.docx" is looked up as "docx".
    QTest::newRow("known, travels as a file") << "Plan.v2.docx"
                                              << R"({"result":{"status":true}})";
    QTest::newRow("capitals ask in small letters") << "Plan.PDF"
                                                   << R"({"result":{"status":true}})";
    // A known type that cannot travel as a file is answered with a false status; the error text is
    // kept for types that are not known.
    QTest::newRow("known, cloud only") << "Budget.cloudsheet"
                                       << R"({"result":{"status":false}})";
}

void TestMarloJsHandler::fileTypeSendAsFile()
{
    QFETCH(QString, fileName);
    QFETCH(QString, answer);
    // Lives for this one case, and the application holds just its address. It is therefore taken
    // out again before the check, which could leave the function early.
    KDocumentFormatService formats;
    KCoreApplication::instance()->setDocumentFormatService(&formats);
    const QString callId = container->fakePage()->call(bridgeName,
        QStringLiteral("checkFileTypeSupportSendAsFile"), QJsonObject { { "fileName", fileName } });
    KCoreApplication::instance()->setDocumentFormatService(nullptr);
    QCOMPARE(answerOf(callId), QJsonValue(PageFixtures::objectOf(answer)));
}

void TestMarloJsHandler::fileData_data()
{
    QTest::addColumn<QString>("appName");
    QTest::addColumn<bool>("isLocal");
    QTest::addColumn<QString>("reply");
    QTest::addColumn<QString>("recordFileId");
    QTest::addColumn<QString>("expected");

    // The size arrives as the text "2048" and must reach the page as a number; the path is taken
    // from the reply.
    QTest::newRow("in the cloud")
        << "orvix" << false
        << R"({"fileId":"f-1","fileSize":"2048","filePath":"/cloud/Plan 2024.docx"})"
        << "f-1"
        << R"({"fileId":"f-1","fileName":"Plan 2024.docx","filePath":"/cloud/Plan 2024.docx","appName":"orvix",)"
           R"("lastModifyTime":1700000000,"isModal":true,"isExplorerEntry":true,"source":"tab","fileSize":2048})";
    // For a local document the record's own path, empty here, wins over the "/elsewhere" of the
    // reply, while the size is still taken from the reply.
    QTest::newRow("a local document keeps its path")
        << "fileRClick" << true << R"({"fileId":"f-1","fileSize":10,"filePath":"/elsewhere"})"
        << "f-1"
        << R"({"fileId":"f-1","fileName":"Plan 2024.docx","filePath":"","appName":"fileRClick",)"
           R"("lastModifyTime":1700000000,"isModal":false,"isExplorerEntry":false,"source":"tab","fileSize":10})";
    // An error reply empties the record's file id and adds fileExists, errorMsg and errorCode for
    // the page. The app name in capitals gives the same two flags as "fileRClick" above, so letter
    // case does not count.
    QTest::newRow("not in the cloud, no local file")
        << "FILERCLICK" << false << R"({"error_code":7,"error_msg":"gone"})"
        << ""
        << R"({"fileId":"","fileName":"Plan 2024.docx","filePath":"","appName":"FILERCLICK",)"
           R"("lastModifyTime":1700000000,"isModal":false,"isExplorerEntry":false,"source":"tab",)"
           R"("fileExists":false,"errorMsg":"gone","errorCode":7,"fileSize":0})";
    // With no error to pass on, the message is empty and the code 0, yet the document still counts
    // as not existing. An empty app name is not modal but does count as an explorer entry.
    QTest::newRow("an empty reply reads as no cloud id")
        << "" << false << ""
        << ""
        << R"({"fileId":"","fileName":"Plan 2024.docx","filePath":"","appName":"",)"
           R"("lastModifyTime":1700000000,"isModal":false,"isExplorerEntry":true,"source":"tab",)"
           R"("fileExists":false,"errorMsg":"","errorCode":0,"fileSize":0})";
}

void TestMarloJsHandler::fileData()
{
    QFETCH(QString, appName);
    QFETCH(bool, isLocal);
    QFETCH(QString, reply);
    QFETCH(QString, recordFileId);
    QFETCH(QString, expected);

    KShareFileInfo record = sampleRecord();
    record.appName = appName;
    record.isLocalFile = isLocal;
    handler->setFileInfo(record);
    QSignalSpy updates(handler, &MarloJsHandler::sigUpdateFileInfo);

    const QString callId = container->fakePage()->call(bridgeName, QStringLiteral("getFileData"));
    QVERIFY(peer->waitForRequests(1));
    QCOMPARE(peer->requests().first().replySlot, QStringLiteral("onGetFileInfo"));
    // For an empty reply the "result" key is left out altogether, so the handler meets an absent
    // value and not an empty one.
    QMap<QString, QString> values;
    if (!reply.isEmpty())
        values.insert(QStringLiteral("result"), reply);
    peer->replyRpc(peer->requests().first(), true, values);
    QTRY_VERIFY(!container->fakePage()->answersTo(callId).isEmpty());

    QJsonObject data = answerOf(callId).toObject().value(QStringLiteral("result")).toObject();
    // Icon and free disk space depend on the machine. They are checked for their type and taken
    // out, so that the rest can be compared as a whole.
    QVERIFY(data.take(QStringLiteral("fileIcon")).isString());
    QVERIFY(data.take(QStringLiteral("diskFreeSize")).isDouble());
    QCOMPARE(data, PageFixtures::objectOf(expected));
    QCOMPARE(updates.count(), 1);
    // The record sent with the signal and the one kept by the handler must agree, whether the id
    // was confirmed or emptied.
    QCOMPARE(updates.first().first().value<KShareFileInfo>().fileId, recordFileId);
    QCOMPARE(handler->currentFileInfo().fileId, recordFileId);
}

// Two calls are under way before the first reply arrives. Both requests are answered, but the file
// data belongs to the later call.
void TestMarloJsHandler::laterFileDataCallIsAnswered()
{
    KxFakeWebPage *page = container->fakePage();
    const QString first = page->call(bridgeName, QStringLiteral("getFileData"));
    const QString second = page->call(bridgeName, QStringLiteral("getFileData"));
    QVERIFY(peer->waitForRequests(2));
    for (const FakeNuboPeer::Request &request : peer->requests())
        peer->replyRpc(request, true, { { "result", R"({"fileId":"f-1"})" } });
    QTRY_VERIFY(!page->answersTo(second).isEmpty());
    QTest::qWait(20); // Proves that nothing more reaches the page.

    // The earlier call is never handed the document's data.
    for (const KxFakeWebPage::Answer &answer : page->answersTo(first))
        QVERIFY(!answer.ok);
    // One answer and no more: the reply to the first request must not be passed to the second call
    // as well.
    QCOMPARE(page->answersTo(second).size(), 1);
    QCOMPARE(answerOf(second).toObject().value("result").toObject().value("fileId").toString(),
        QStringLiteral("f-1"));
}

void TestMarloJsHandler::eventsReachThePage()
{
    KxFakeWebPage *page = container->fakePage();
    // The text is parsed on its way, so the page receives an object and not a string.
    handler->onNotifyToWeb(QStringLiteral("event.newFileShare.notifyOpenFileLocationFinished"),
        QStringLiteral(R"({"resultCode":0,"errorTips":""})"));
    handler->sendRefreshPage();

    // Comparing with a list of one element checks the content and, at the same time, that the
    // event came just once.
    QCOMPARE(page->events(QStringLiteral("event.newFileShare.notifyOpenFileLocationFinished")),
        QList<QJsonValue> { PageFixtures::objectOf(R"({"resultCode":0,"errorTips":""})") });
    QCOMPARE(page->events(QStringLiteral("refreshPageListener")),
        QList<QJsonValue> { PageFixtures::objectOf(R"({"bOk":true})") });
}

void TestMarloJsHandler::listenerCallbacks()
{
    KxFakeWebPage *page = container->fakePage();
    // With a callback name the handler calls that page function, here onRefresh, with the data as
    // JSON text.
    page->call(bridgeName, QStringLiteral("addRefreshPageListener"),
        PageFixtures::objectOf(R"({"callbackName":"onRefresh"})"));
    page->call(bridgeName, QStringLiteral("addVipTypeChangeListener"), QJsonObject());
    handler->sendRefreshPage();
    // Reaches the handler through the proxy that initTestCase() gave to the application, the way a
    // membership change would.
    emit cloudService.eventNotify(QStringLiteral("vipInfoChanged"));

    QCOMPARE(page->functionCalls(QStringLiteral("onRefresh")), QStringList { R"({"bOk":true})" });
    // Without "callbackName" the subscription has an empty name: only the page's listeners hear it.
    QCOMPARE(page->events(QStringLiteral("vipInfoChangedListener")).size(), 1);
}

void TestMarloJsHandler::vipChanges_data()
{
    QTest::addColumn<QString>("event");
    QTest::addColumn<int>("pushed");
    QTest::newRow("membership change") << "vipInfoChanged" << 1;
    // Event names are compared exactly, so a capital "V" is enough for the change to be ignored.
    QTest::newRow("other letter case") << "VipInfoChanged" << 0;
    QTest::newRow("other event") << "loginChanged" << 0;
}

void TestMarloJsHandler::vipChanges()
{
    QFETCH(QString, event);
    QFETCH(int, pushed);
    emit cloudService.eventNotify(event);
    // Read straight after the emission, without waiting, so the push to the page has to happen
    // within it.
    const QList<QJsonValue> events
        = container->fakePage()->events(QStringLiteral("vipInfoChangedListener"));
    QCOMPARE(events.size(), pushed);
    if (pushed)
        QCOMPARE(events.first(), QJsonValue(PageFixtures::objectOf(R"({"result":true})")));
}

// Two list requests are open together; the first gets a list and the second an error code. One
// event must reach the page, sorted by status, without the empty entry and with this machine
// marked as the current device.
void TestMarloJsHandler::deviceList()
{
    const QString local = KDcInfoCDetail::getHdid();
    container->fakePage()->call(bridgeName, QStringLiteral("getSoftbussDeviceList"));
    container->fakePage()->call(bridgeName, QStringLiteral("getSoftbussDeviceList"));
    QVERIFY(peer->waitForRequests(2));

    // The entries come with status 2, an empty object, status 0 and status 1. The page gets three
    // of them, as 0, 1, 2. The local id is put in as small letters, so finding the current device
    // must not depend on letter case.
    const QString response = QStringLiteral(
        R"({"msg":"Success","data":{"devices":[)"
        R"({"identify_info":{"app_id":"a","user_id":"u","device_id":"other","device_name":"Phone"},)"
        R"("client_info":{"type":"mobile"},"os_info":{"type":"android"},"status":2},)"
        R"({},)"
        R"({"identify_info":{"device_id":"%1","device_name":"Desk"},"status":0},)"
        R"({"os_info":{"type":"linux"},"status":1}]}})")
                                 .arg(local.toLower());
    NuboIpcResult ok;
    ok.code = 0;
    ok.result["response"] = response.toStdString();
    peer->reply(peer->requests().at(0), true, ok);
    // The request itself went well but carries code 3, so a successful delivery alone must not be
    // taken for a list.
    NuboIpcResult failed;
    failed.code = 3;
    peer->reply(peer->requests().at(1), true, failed);

    const QString event = QStringLiteral("event.softbuss.update.devicelist");
    QTRY_COMPARE(container->fakePage()->events(event).size(), 1);
    QTest::qWait(20); // Proves that no second event comes.
    QCOMPARE(container->fakePage()->events(event).size(), 1);
    const QJsonArray devices
        = container->fakePage()->events(event).first().toObject().value("result").toArray();
    QCOMPARE(devices.size(), 3);
    // Third in the reply, first on the page because of status 0; its absent client and system
    // details read as empty texts.
    QCOMPARE(devices.at(0).toObject(),
        PageFixtures::objectOf(QStringLiteral(
            R"({"appId":"","userId":"","deviceId":"%1","deviceName":"Desk","deviceType":"",)"
            R"("osType":"","status":0,"currentDevice":true})")
                                   .arg(local.toLower())));
    QCOMPARE(devices.at(1).toObject(),
        PageFixtures::objectOf(
            R"({"appId":"","userId":"","deviceId":"","deviceName":"","deviceType":"","osType":"linux",)"
            R"("status":1,"currentDevice":false})"));
    QCOMPARE(devices.at(2).toObject(),
        PageFixtures::objectOf(
            R"({"appId":"a","userId":"u","deviceId":"other","deviceName":"Phone","deviceType":"mobile",)"
            R"("osType":"android","status":2,"currentDevice":false})"));
}

void TestMarloJsHandler::transferReply_data()
{
    // "reply", or how the request went without one: "not sent", "no reply".
    QTest::addColumn<QString>("answer");
    // Delivery flag and result code come from different places, and the page hears true just when
    // the first is set and the second is 0.
    QTest::addColumn<bool>("ok");
    QTest::addColumn<int>("code");
    QTest::addColumn<bool>("result");
    QTest::newRow("sent") << "reply" << true << 0 << true;
    QTest::newRow("refused by the cloud process") << "reply" << true << 5 << false;
    QTest::newRow("failed request") << "reply" << false << 0 << false;
    QTest::newRow("not sent") << "not sent" << false << 0 << false;
    QTest::newRow("no reply in time") << "no reply" << false << 0 << false;
}

// However the request ends, refused, failed, not sent or without a reply in time, the page must
// get exactly one transferFileEvent, or it would go on waiting.
void TestMarloJsHandler::transferReply()
{
    QFETCH(QString, answer);
    QFETCH(bool, ok);
    QFETCH(int, code);
    QFETCH(bool, result);
    QVERIFY(KNuboIpcClient::instance()->initIpc());
    QSettings config(win::hostHomeFile(QStringLiteral("hostconfig.ini")), QSettings::IniFormat);
    // Set for the "not sent" row and written as false for the others, so no row depends on the one
    // before.
    config.setValue(QStringLiteral("nuboipc/absent"), answer == QLatin1String("not sent"));
    // Short, so that the "no reply" row ends well within the five seconds for which QTRY_COMPARE
    // polls by default.
    config.setValue(QStringLiteral("nuboipc/callTimeoutMs"), 200);
    config.sync();
    container->fakePage()->call(bridgeName, QStringLiteral("transferFile"),
        PageFixtures::objectOf(R"({"file":{"file_id":"f"}})"));
    if (answer == QLatin1String("reply")) {
        QVERIFY(peer->waitForRequests(1));
        NuboIpcResult reply;
        reply.code = code;
        peer->reply(peer->requests().first(), ok, reply);
    }
    const QString event = QStringLiteral("transferFileEvent");
    QTRY_COMPARE(container->fakePage()->events(event).size(), 1);
    QCOMPARE(container->fakePage()->events(event).first(),
        QJsonValue(QJsonObject { { "result", result } }));
    // A reply after the end tells the page nothing more.
    if (answer == QLatin1String("no reply")) {
        peer->reply(peer->requests().first(), true, NuboIpcResult());
        // The late reply must have arrived before the events are counted, or the check would pass
        // simply by being early.
        QVERIFY(peer->waitForDelivery());
        QCOMPARE(container->fakePage()->events(event).size(), 1);
    }
    // Removing the group takes both keys with it, so later cases run without the short time-out.
    config.remove(QStringLiteral("nuboipc"));
    config.sync();
}

// The clicks are counted per user and need a login: without one, both counting and reading answer
// with an error.
void TestMarloJsHandler::clickCounter()
{
    KxFakeWebPage *page = container->fakePage();
    KNuboIpcLoginCache login;
    // Saves a cache without a login first, so that a login left on disk cannot decide the first
    // two checks.
    QVERIFY(saveLoginCache(login));
    QCOMPARE(answerOf(page->call(bridgeName, QStringLiteral("increaseContinueSendBtnClickCount"))),
        QJsonValue(PageFixtures::objectOf(R"({"callstatus":"error"})")));
    QCOMPARE(answerOf(page->call(bridgeName, QStringLiteral("getContinueSendBtnClickCount"))),
        QJsonValue(PageFixtures::objectOf(R"({"callstatus":"error"})")));

    for (const QString &user : { QStringLiteral("u-1"), QStringLiteral("u-2") }) {
        login.isLogined = true;
        login.userId = user;
        QVERIFY(saveLoginCache(login));
        // Different numbers keep the users apart: after 3 clicks by u-1 and 1 by u-2, a shared
        // counter would read 4 below and not 3.
        const int clicks = user == QLatin1String("u-1") ? 3 : 1;
        for (int i = 0; i < clicks; ++i)
            QCOMPARE(answerOf(page->call(
                         bridgeName, QStringLiteral("increaseContinueSendBtnClickCount"))),
                QJsonValue(PageFixtures::objectOf(R"({"callstatus":"ok"})")));
    }
    login.userId = QStringLiteral("u-1");
    QVERIFY(saveLoginCache(login));
    QCOMPARE(answerOf(page->call(bridgeName, QStringLiteral("getContinueSendBtnClickCount"))),
        QJsonValue(PageFixtures::objectOf(R"({"callstatus":"ok","clickCount":3})")));
    // Read a second time with the same result: reading does not reset the counter.
    QCOMPARE(answerOf(page->call(bridgeName, QStringLiteral("getContinueSendBtnClickCount"))),
        QJsonValue(PageFixtures::objectOf(R"({"callstatus":"ok","clickCount":3})")));
    // The cache is stored outside this case, so the login is taken back for the cases that follow.
    QVERIFY(saveLoginCache(KNuboIpcLoginCache()));
}

void TestMarloJsHandler::preloadReport()
{
    // With the timer just started and no report from the page yet, there is no reason for a
    // reload.
    handler->startPreloadTimer();
    QVERIFY(!handler->needReloadPreload());
    container->fakePage()->call(bridgeName, QStringLiteral("preloadStatus"),
        PageFixtures::objectOf(R"({"isfinished":false})"));
    QVERIFY(!handler->isPreloadFinished());
    QVERIFY(handler->needReloadPreload());
    // Asking uses the request up: after one failed report the first call says true and the next
    // one false, so a page is not reloaded twice for one failure.
    QVERIFY(!handler->needReloadPreload());
    container->fakePage()->call(bridgeName, QStringLiteral("preloadStatus"),
        PageFixtures::objectOf(R"({"isfinished":true})"));
    QVERIFY(handler->isPreloadFinished());
    QVERIFY(!handler->needReloadPreload());
    // Forgets the finished state, so that the next preload has to report for itself.
    handler->resetPreloadState();
    QVERIFY(!handler->isPreloadFinished());
}

// The same handler class on a page from another address: calls are answered as failed, and neither
// a signal nor a request may come of them.
void TestMarloJsHandler::foreignPageIsRefused()
{
    KxWebViewContainer foreign;
    auto *bridge = new MarloJsHandler(&foreign);
    foreign.setJavaScriptObject(bridgeName, bridge);
    foreign.createBrowser(QUrl(QStringLiteral("https://pages.foreign.invalid/share/index.html")));
    foreign.fakePage()->finishLoad(true);
    QSignalSpy closes(bridge, &MarloJsHandler::sigCloseShareDlg);

    const QString closeCall = foreign.fakePage()->call(bridgeName, QStringLiteral("closeDlg"));
    const QString dataCall = foreign.fakePage()->call(bridgeName, QStringLiteral("getFileData"));
    // File data is normally answered late, after a reply, so this answer is polled for; the
    // refusal of the other call must be there by then as well.
    QTRY_COMPARE(foreign.fakePage()->answersTo(dataCall).size(), 1);
    QCOMPARE(foreign.fakePage()->answersTo(closeCall).size(), 1);
    QVERIFY(!foreign.fakePage()->answersTo(closeCall).first().ok);
    QCOMPARE(foreign.fakePage()->answersTo(dataCall).size(), 1);
    QVERIFY(!foreign.fakePage()->answersTo(dataCall).first().ok);
    QCOMPARE(closes.count(), 0);
    // An answer marked as failed is not enough; the call must not have gone on to the cloud
    // process either.
    QVERIFY(peer->requests().isEmpty());

    // The trusted page of the same bridge kind still gets through.
    const QString trusted = container->fakePage()->call(bridgeName, QStringLiteral("closeDlg"));
    QCOMPARE(answerOf(trusted), QJsonValue(QJsonObject()));
}

void TestMarloJsHandler::launcherCommands_data()
{
    QTest::addColumn<QString>("method");
    QTest::addColumn<QString>("args");
    // The launcher's arguments, tab-separated; Base64 page arguments shown decoded in braces.
    QTest::addColumn<QString>("started");

    // The letter outside ASCII shows that the address is turned into UTF-8 before it is encoded.
    QTest::newRow("innerOpenUrl")
        << "innerOpenUrl"
        << R"({"url":"https://docs.orvix.example/a?b=1&c=ü"})"
        << "/velmar\tplugin://pageBrowser?{https://docs.orvix.example/a?b=1&c=ü}\t/:showtofront";
    // An empty last column means that no launcher may start. The host contains a familiar word but
    // does not belong to an accepted domain.
    QTest::newRow("innerOpenUrl off the cloud domains")
        << "innerOpenUrl"
        << R"({"url":"https://cloud.example.evil/a"})"
        << "";
    // What stands before the "@" is user information; the host of this address is evil.test.
    QTest::newRow("innerOpenUrl with user information")
        << "innerOpenUrl"
        << R"({"url":"https://docs.orvix.example@evil.test/"})"
        << "";
    QTest::newRow("innerOpenUrl without a host") << "innerOpenUrl"
                                                 << R"({"url":"just words"})"
                                                 << "";
    QTest::newRow("innerOpenUrl without arguments") << "innerOpenUrl"
                                                    << "{}"
                                                    << "";
    // The whole address becomes one parameter value, so the "%" of its "%20" is encoded as well
    // and gives "%2520".
    QTest::newRow("openCloudDocUrl percent-encodes the address")
        << "openCloudDocUrl"
        << R"({"url":"https://docs.orvix.example/x?y=1&z=%20"})"
        << "/velmar\tplugin://pageCloudDocs?url=https%3A%2F%2Fdocs.orvix.example%2Fx%3Fy%3D1%26z%3D"
           "%2520\t/:showtofront";
    // The same host is accepted over https in the row above, so the scheme alone decides here.
    QTest::newRow("openCloudDocUrl over http") << "openCloudDocUrl"
                                               << R"({"url":"http://docs.orvix.example/x"})"
                                               << "";
    QTest::newRow("openCloudDocUrl without a host") << "openCloudDocUrl"
                                                    << R"({"url":"file:///tmp/a"})"
                                                    << "";
    // Passed as one command-line text, so its words are separated by blanks and the expected text
    // holds no tab.
    QTest::newRow("goToTransferRecord")
        << "goToTransferRecord"
        << "{}"
        << "/nubodesk /orvixbox /tab:MsgChannel /category:filetransfer /from:shareDlg";
    // The outer braces are those that the test adds around decoded text, the inner ones belong to
    // the JSON. "ids" and "path" run in parallel, three levels each: the last id is built from
    // linkgroupid, "0@lg-1", and the last name from filename.
    QTest::newRow("showShareFolderOnDesktop")
        << "showShareFolderOnDesktop"
        << R"({"filename":"Team","linkgroupid":"lg-1","fileid":"f-5"})"
        << QStringLiteral(
               "/velmar plugin://pageStartPage?{{\"action\":\"loadCloudFiles\",\"fileid\":\"f-5\","
               "\"ids\":\"share@virutal_item\\\\sharefolder@virutal_item\\\\0@lg-1\","
               "\"linkgroupid\":\"lg-1\",\"noexcept\":true,"
               "\"path\":\"共享\\\\共享文件夹\\\\Team\"}}");
}

void TestMarloJsHandler::launcherCommands()
{
    QFETCH(QString, method);
    QFETCH(QString, args);
    QFETCH(QString, started);

    // A launcher of our own beside the test writes down the arguments it was started with.
    QTemporaryDir folder;
    const QString log = folder.filePath(QStringLiteral("started.txt"));
    QVERIFY(FakeLauncher::install(log));
    // The list of starts is shared by the whole process, so the previous row's start would
    // otherwise be counted here.
    hux::ksafe::KProcess::clearStartsForTest();

    container->fakePage()->call(bridgeName, method, PageFixtures::objectOf(args));
    // A refused address or a missing one starts nothing at all.
    QCOMPARE(hux::ksafe::KProcess::startsForTest().isEmpty(), started.isEmpty());
    QString line;
    QFile output(log);
    // Polls for the launcher's file in steps of 20 ms: up to 5000 ms when a start is expected, and
    // 300 ms, or 15 steps, when none is.
    for (int waited = 0; waited < (started.isEmpty() ? 300 : 5000) && !output.exists();
         waited += 20)
        QTest::qWait(20);
    // Without a file the line stays empty, which is what a row without a start expects at the end.
    if (output.open(QIODevice::ReadOnly))
        line = QString::fromUtf8(output.readAll());
    // Taken away before the final comparison, so that a failing row does not leave the launcher
    // installed for the next.
    FakeLauncher::remove();
    // The launcher ends its list with a tab; left in place, it would add an empty argument to the
    // split below.
    line.chop(line.endsWith(QLatin1Char('\t')) ? 1 : 0);

    // Arguments are tab-separated; a command-line text holds words separated by blanks.
    QStringList parts = line.split(QLatin1Char('\t'));
    for (QString &part : parts) {
        QStringList words = part.split(QLatin1Char(' '));
        for (QString &word : words) {
            // Just these two page addresses carry a Base64 argument. It is replaced by its decoded
            // text in braces, while pageCloudDocs stays as it is because its argument is
            // percent-encoded.
            for (const QString &prefix : { QStringLiteral("plugin://pageBrowser?"),
                     QStringLiteral("plugin://pageStartPage?") }) {
                if (word.startsWith(prefix))
                    word = prefix + QLatin1Char('{')
                        + QString::fromUtf8(
                            QByteArray::fromBase64(word.mid(prefix.size()).toLatin1()))
                        + QLatin1Char('}');
            }
        }
        part = words.join(QLatin1Char(' '));
    }
    QCOMPARE(parts.join(QLatin1Char('\t')), started);
}

// KCoreApplication must be the application object here, as the cases hand it the proxy and the
// format service through its instance(), so QTEST_MAIN cannot be used.
int main(int argc, char **argv)
{
    KCoreApplication application(argc, argv);
    TestMarloJsHandler test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_marlojshandler.moc"
