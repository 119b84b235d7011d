/*
 * Answers the calls that a share web page makes to the desktop host: a handler writes a result
 * into the call's context, asks the owning dialog by signal, or starts an asynchronous call whose
 * outcome reaches the page later. The shared state is fileInfo, the record of the document on
 * show, which cloud replies update and announce through sigUpdateFileInfo. Document data runs from
 * getFileData through queries by path or id to publishFileData; uploads run from startUpload to a
 * timer whose polls become uploadRoamingFileEvent messages. Replies are matched to a KAwaitedCall
 * by call id, so resetForNewDocument has to drop pending ones before another document is shown.
 */
#include "webshare/marlojshandler.h"

#include "core/jsonhelpers.h"
#include "core/stringhelpers.h"
#include "webshare/kcrossaccountpluginprobe.h"
#include "webshare/kdevicerecord.h"

#include "core/hostapphelpers.h"
#include "core/loginreaders.h"
#include "core/ksharecontext.h"
#include "core/pageurls.h"
#include "core/settingsreaders.h"
#include "core/sharelinktexts.h"
#include "core/suitelauncher.h"
#include "core/uihelpers.h"
#include "hux/huxproduct.h"
#include "hux/kcmc.h"
#include "hux/korvixcloudsettings.h"
#include "hux/kpluginssettings.h"
#include "hux/kprocess.h"
#include "ipc/knuboipcclient.h"
#include "ipc/kusersecureidentitydlg.h"
#include "ipc/kusersecureidentityservice.h"
#include "quill/kmemberuser.h"
#include "webshare/websharelog.h"
#include "win/hosthome.h"
#include "zeqlite/kcloudsvrproxy.h"
#include "zeqlite/kcoreapplication.h"
#include "zeqlite/kdocumentformatservice.h"
#include "zeqlite/kdcinfoc.h"
#include "zeqlite/kdcinfocdetail.h"
#include "zeqlite/kdomainmgr.h"
#include "zeqlite/knuboipclogincache.h"
#include "zeqlite/kxjsapieventhandler.h"
#include "zeqlite/kxloggerlite.h"
#include "zeqlite/kxwebviewcontainer.h"
#include "zeqlite/kxwebviewjsapihandler.h"
#include "zeqlite/zeqlitesupport.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QHostInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QMetaMethod>
#include <QSettings>
#include <QUrl>

#include "nubo_types.h"

namespace {

using webshare::logTag;

// The upload's state is asked this often while it runs.
const int statusPollIntervalMs = 500;
// An upload whose state the cloud has not told for this long has failed.
const int uploadNoProgressLimitMs = 60000;

// Error codes of the page's document data when the cloud process gave none of its own.
const int fileDataNotSentError = -1;
const int fileDataNoReplyError = -2;
const int fileDataFailedReplyError = -3;
const int fileStateFailedReplyError = -4;

// Converts Qt's JSON tree into the jsoncpp tree that the page context holds, calling itself for
// array items and object members. Nesting is kept to its full depth.
Json::Value toJsonCpp(const QJsonValue &value)
{
    switch (value.type()) {
    case QJsonValue::Bool:
        return Json::Value(value.toBool());
    case QJsonValue::Double: {
        const double number = value.toDouble();
        // QJsonValue hands out numbers as doubles, so whole ones are turned back into integers:
        // 3.0 becomes the integer 3, while 2.5 fails the comparison below and stays a double.
        // Without this, ids and sizes could reach the page written as fractions.
        const qint64 whole = static_cast<qint64>(number);
        if (static_cast<double>(whole) == number)
            return Json::Value(static_cast<Json::Int64>(whole));
        return Json::Value(number);
    }
    case QJsonValue::String:
        return Json::Value(value.toString().toStdString());
    case QJsonValue::Array: {
        Json::Value array(Json::arrayValue);
        for (const QJsonValue &item : value.toArray())
            array.append(toJsonCpp(item));
        return array;
    }
    case QJsonValue::Object: {
        Json::Value object(Json::objectValue);
        const QJsonObject source = value.toObject();
        for (auto it = source.begin(); it != source.end(); ++it)
            object[it.key().toStdString()] = toJsonCpp(it.value());
        return object;
    }
    // Null and undefined both become a jsoncpp null, so a member holding one keeps its key in the
    // converted object.
    default:
        return Json::Value();
    }
}

// Puts the object under the "result" key of the answer, where handlers that return structured data
// place it. Simpler handlers write their own top-level keys instead.
void setResultObject(KxWebViewJSContext &context, const QJsonObject &object)
{
    context.result()["result"] = toJsonCpp(object);
}

QString flagDigit(bool flag)
{
    return flag ? QStringLiteral("1") : QStringLiteral("0");
}

// Reads an entry switch from the "marlo" group. A missing key counts as true, so an entry is shown
// until a setting turns it off.
bool pluginEntrySetting(const QString &key)
{
    hux::KPluginsSettings store;
    store.beginGroup(QStringLiteral("marlo"));
    return store.value(key, true).toBool();
}

// The page's "url" argument when it is an address with a host that the host's URL check
// accepts, else an empty text.
QString pageUrlArgument(KxWebViewJSContext &context)
{
    const QString text = KxWebViewJSApiHandler::parseContextArgs(context, true)
                             .value(QStringLiteral("url"))
                             .toString();
    // TolerantMode lets small typing mistakes through, so validity alone is not enough:
    // "about:blank" or a bare path parses well but has no host, and is turned away by the second
    // test.
    const QUrl url(text, QUrl::TolerantMode);
    if (!url.isValid() || url.host().isEmpty())
        return QString();
    if (!hux::ksafe::KProcess::checkUrl(text)) {
        KxLoggerLite::writeInfo(logTag, QStringLiteral("MarloJsHandler: address refused"));
        return QString();
    }
    // The page's own text is handed on, not QUrl's corrected form, so callers encode exactly what
    // was checked above.
    return text;
}

// Renames the page's file_id, file_name and file_size to the keys the transfer calls use. The size
// passes through toLongLong, which yields a plain whole number and "0" when the page gives none or
// something unreadable.
std::map<std::string, std::string> transferArgMap(const QVariantMap &file, const QString &source)
{
    return {
        { "fileId", file.value(QStringLiteral("file_id")).toString().toStdString() },
        { "fileName", file.value(QStringLiteral("file_name")).toString().toStdString() },
        { "fileSize",
            QString::number(file.value(QStringLiteral("file_size")).toLongLong()).toStdString() },
        { "src", source.toStdString() },
    };
}

// The host of this installation has no plugin manager, so the transfer plugin is never found.
bool isCrossAccountTransferFeatureSupport()
{
    // A function-local static, so the probe runs at most once per process and its answer holds
    // until the process ends.
    static const bool supported = KCrossAccountPluginProbe::probe();
    return supported;
}

// The user-scope store of "corvane"/"vuviro" lives under the host home like the other stores.
QString clickRecordStorePath()
{
    return win::hostHomeFile(QStringLiteral("settings/user/Corvane/Vuviro.ini"));
}

} // namespace

// The container serves as both QObject parent and script runner. The other constructor takes the
// two apart; both must end in wire(), or no reply, timer or membership change would be handled.
MarloJsHandler::MarloJsHandler(KxWebViewContainer *container)
    : KxWebViewAsynJSObject(container, container)
{
    wire();
}

MarloJsHandler::MarloJsHandler(QObject *parent, KxWebViewJsApiRunner *runner)
    : KxWebViewAsynJSObject(parent, runner)
{
    wire();
}

MarloJsHandler::~MarloJsHandler() = default;

// Makes the connections that live as long as this object and sets the default timings. It belongs
// in construction only: a second run would double each connection, and with it the events sent to
// the page.
void MarloJsHandler::wire()
{
    // The account proxy announces membership changes only when it carries that signal.
    if (KCloudSvrProxy *account = KNuboIpcClient::instance()->cloudSvr()) {
        // indexOfSignal needs the exact normalised signature, which is the same text as in the
        // SIGNAL() below. If one is changed, the other must follow, or the connection is silently
        // left out.
        if (account->metaObject()->indexOfSignal("sigVipInfoChanged(QVariantMap)") >= 0)
            connect(account, SIGNAL(sigVipInfoChanged(QVariantMap)), this,
                SLOT(onVipInfoChanged(QVariantMap)));
    }
    // The second source of membership news is a general event text that onCloudSrvEventNotify
    // filters. Both sources end in the same page event.
    if (KCoreApplication *app = KCoreApplication::instance()) {
        if (KCloudSvrProxy *cloudService = app->getAccountSDK())
            connect(cloudService, &KCloudSvrProxy::eventNotify, this,
                &MarloJsHandler::onCloudSrvEventNotify);
    }
    connect(&statusTimer, &QTimer::timeout, this, &MarloJsHandler::onGetRoamingStatusTimeout);
    // Every road of the document's data and upload ends once, also without a reply.
    connect(&pollCall, &KAwaitedCall::lost, this, &MarloJsHandler::onPollLost);
    // The state query by path is the first step of getFileData. If it is lost, onFileDataLost
    // still publishes an answer, because the page is waiting on the stored context.
    connect(&fileStateCall, &KAwaitedCall::lost, this, [this](KAwaitedCall::End end) {
        onFileDataLost(end, fileDataNotSentError, tr("The document's state could not be asked."));
    });
    connect(&fileInfoCall, &KAwaitedCall::lost, this, [this](KAwaitedCall::End end) {
        onFileDataLost(
            end, fileDataNotSentError, tr("The document's information could not be asked."));
    });
    // Unlike a lost poll, a lost start request is not repeated, whatever the reason: polling
    // begins only after a good reply, so nothing else would ever tell the page.
    connect(&uploadCall, &KAwaitedCall::lost, this, [this](KAwaitedCall::End end) {
        KxLoggerLite::writeError(logTag,
            QStringLiteral("MarloJsHandler: the upload could not be started: %1")
                .arg(KAwaitedCall::endText(end)));
        sendUploadState(UploadFailed);
    });
    // Gives the timer its interval and the awaited calls their time limit before the first use of
    // either.
    setTiming(Timing());
    // Registration lets KShareFileInfo travel as a signal argument through queued connections,
    // which need the type by name.
    qRegisterMetaType<KShareFileInfo>("KShareFileInfo");
}

// Can be called again to change the timings. A poll interval of zero or less falls back to 500 ms;
// the reply limit is passed on as given, and the no-progress limit is read at each timer tick, so
// a change takes effect during a running upload.
void MarloJsHandler::setTiming(const Timing &value)
{
    timing = value;
    statusTimer.setInterval(
        timing.pollIntervalMs > 0 ? timing.pollIntervalMs : statusPollIntervalMs);
    for (KAwaitedCall *call :
        { &pollCall, &fileStateCall, &fileInfoCall, &uploadCall, &uploadRightNowCall })
        call->setTimeoutMs(timing.replyTimeoutMs);
}

// Replaces the record and nothing else: calls in flight go on, and their replies would be written
// into the new record. resetForNewDocument is what drops them.
void MarloJsHandler::setFileInfo(const KShareFileInfo &info)
{
    fileInfo = info;
}

void MarloJsHandler::sendRefreshPage()
{
    pushEvent(QStringLiteral("refreshPageListener"), QJsonObject { { "bOk", true } });
}

// Sends an object to the page's listeners as compact JSON text. With no event handler the event is
// dropped, not kept for later, so a page that has yet to register misses it.
void MarloJsHandler::pushEvent(const QString &eventName, const QJsonObject &payload)
{
    if (KxJSApiEventHandler *events = eventHandler())
        events->dispatchEvent(eventName, compactJson(payload));
}

// For callers that already hold JSON text: it is passed on as it is, without the conversion that
// pushEvent does.
void MarloJsHandler::onNotifyToWeb(QString eventName, QString jsonText)
{
    if (KxJSApiEventHandler *events = eventHandler())
        events->dispatchEvent(eventName, jsonText);
}

void MarloJsHandler::onVipInfoChanged(QVariantMap)
{
    pushEvent(QStringLiteral("vipInfoChangedListener"), QJsonObject { { "result", true } });
}

// The proxy sends different events through this one signal, so every text but "vipInfoChanged" is
// ignored here.
void MarloJsHandler::onCloudSrvEventNotify(QString event)
{
    if (event == QLatin1String("vipInfoChanged"))
        pushEvent(QStringLiteral("vipInfoChangedListener"), QJsonObject { { "result", true } });
}

// Window requests: the owning dialog decides what happens.

void MarloJsHandler::setDlgSize(KxWebViewJSContext &context)
{
    // A width or height that is missing or not a number reads as 0, and the signal is sent all the
    // same; the receiver has to cope with zero.
    const QVariantMap args = KxWebViewJSApiHandler::parseContextArgs(context, true);
    emit sigChangeDlgSize(
        args.value(QStringLiteral("width")).toInt(), args.value(QStringLiteral("height")).toInt());
}

void MarloJsHandler::closeDlg(KxWebViewJSContext &)
{
    emit sigCloseShareDlg();
}

void MarloJsHandler::backToLastDlg(KxWebViewJSContext &)
{
    emit sigBackToLastDlg();
}

void MarloJsHandler::setPermission(KxWebViewJSContext &)
{
    emit sigShowPermissionDlg();
}

void MarloJsHandler::selectContacts(KxWebViewJSContext &)
{
    emit sigShowContactsDlg();
}

void MarloJsHandler::createEnterprise(KxWebViewJSContext &context)
{
    emit sigCreateEnterpriseDlg(KxWebViewJSApiHandler::parseContextArgs(context, true));
}

// Presence of the key decides, not its content: an id given as an empty text does replace the
// stored one, while a key left out keeps it.
void MarloJsHandler::openFileLocation(KxWebViewJSContext &context)
{
    const QVariantMap args = KxWebViewJSApiHandler::parseContextArgs(context, true);
    // Ids the page does not give are the record's own: a bare call must not forget them.
    if (args.contains(QStringLiteral("fileId")))
        fileInfo.fileId = args.value(QStringLiteral("fileId")).toString();
    if (args.contains(QStringLiteral("groupId")))
        fileInfo.groupId = args.value(QStringLiteral("groupId")).toString();
    // The record is announced first, so a directly connected owner already holds the new ids when
    // the request to open the location arrives.
    emit sigUpdateFileInfo(fileInfo);
    emit sigOpenFileLocation(fileInfo.fileId, fileInfo.groupId);
}

// The event name must stay equal to the one sendRefreshPage pushes, as the name is the only link
// between the two.
void MarloJsHandler::addRefreshPageListener(KxWebViewJSContext &context)
{
    const QVariantMap args = KxWebViewJSApiHandler::parseContextArgs(context, true);
    if (KxJSApiEventHandler *events = eventHandler())
        events->addEventListener(QStringLiteral("refreshPageListener"),
            args.value(QStringLiteral("callbackName")).toString(), false);
}

// Registers for the event that both membership handlers push, so one callback covers either
// source.
void MarloJsHandler::addVipTypeChangeListener(KxWebViewJSContext &context)
{
    const QVariantMap args = KxWebViewJSApiHandler::parseContextArgs(context, true);
    if (KxJSApiEventHandler *events = eventHandler())
        events->addEventListener(QStringLiteral("vipInfoChangedListener"),
            args.value(QStringLiteral("callbackName")).toString(), false);
}

// Pages opened from the page.

void MarloJsHandler::jumpFeedbackPage(KxWebViewJSContext &)
{
    openFeedbackPage(QStringLiteral("marlo"));
}

void MarloJsHandler::openPayment(KxWebViewJSContext &context)
{
    const QVariantMap args = KxWebViewJSApiHandler::parseContextArgs(context, true);
    // With "a", "b" and "c" the text becomes "a&position=b&payconfig=c"; the first value stands
    // bare, without a key. The three-argument arg() fills all places in one pass, so a "%2" inside
    // a value is not taken for a place marker.
    const QString text = QStringLiteral("%1&position=%2&payconfig=%3")
                             .arg(args.value(QStringLiteral("csource")).toString(),
                                 args.value(QStringLiteral("position")).toString(),
                                 args.value(QStringLiteral("payconfig")).toString());
    KNuboIpcClient::instance()->showUpgradeVip(text, 1);
}

// Opens the address in the suite's own browser page. Base64 turns the whole address into a text
// without "&", "?" or spaces, so it cannot be mixed up with the plugin address around it. A
// refused address ends the call without telling the page.
void MarloJsHandler::innerOpenUrl(KxWebViewJSContext &context)
{
    const QString text = pageUrlArgument(context);
    if (text.isEmpty())
        return;
    startSuiteLauncher({ QStringLiteral("/velmar"),
        QStringLiteral("plugin://pageBrowser?") + QString::fromLatin1(text.toUtf8().toBase64()),
        QStringLiteral("/:showtofront") });
}

// Differs from innerOpenUrl in the target page and in the encoding: here the address is a named
// query value, there it is the entire query.
void MarloJsHandler::openCloudDocUrl(KxWebViewJSContext &context)
{
    const QString text = pageUrlArgument(context);
    if (text.isEmpty())
        return;
    // The address is a value of the page argument's query, so it goes in percent-encoded.
    const QString encoded = QString::fromLatin1(QUrl::toPercentEncoding(text));
    startSuiteLauncher(
        { QStringLiteral("/velmar"), QStringLiteral("plugin://pageCloudDocs?url=%1").arg(encoded),
            QStringLiteral("/:showtofront") });
}

void MarloJsHandler::showShareFolderOnDesktop(KxWebViewJSContext &context)
{
    const QVariantMap args = KxWebViewJSApiHandler::parseContextArgs(context, true);
    const QString fileName = args.value(QStringLiteral("filename")).toString();
    const QString linkGroupId = args.value(QStringLiteral("linkgroupid")).toString();
    const QString fileId = args.value(QStringLiteral("fileid")).toString();
    // Describes the folder to be opened twice over: as a readable path and as a matching chain of
    // ids, level by level. For link group 77 the last id is "0@77". The spelling of the fixed
    // parts belongs to the request and must not be tidied up on this side alone.
    const QJsonObject request {
        { "action", QStringLiteral("loadCloudFiles") },
        { "path", QStringLiteral("共享\\共享文件夹\\") + fileName },
        { "ids", QStringLiteral("share@virutal_item\\sharefolder@virutal_item\\0@") + linkGroupId },
        { "fileid", fileId },
        { "linkgroupid", linkGroupId },
        { "noexcept", true },
    };
    // The launcher gets one command line here instead of a list of arguments. The JSON holds
    // quotes, backslashes and possibly spaces from the folder name; base64 removes them, so the
    // request stays one word.
    const QString encoded = QString::fromLatin1(compactJson(request).toUtf8().toBase64());
    startSuiteLauncherCommand(QStringLiteral("/velmar plugin://pageStartPage?%1").arg(encoded));
}

void MarloJsHandler::isVerified(KxWebViewJSContext &context)
{
    // Only state 1 counts as verified; every other value of the service, whatever it means,
    // reaches the page as false.
    context.result()["isVerified"] = KUserSecureIdentityService::instance()->state() == 1;
}

void MarloJsHandler::showVerifyDlg(KxWebViewJSContext &)
{
    // The hide request goes out before the verification dialog is asked for, so the share dialog
    // is told to step aside first.
    emit sigHideDlg();
    KUserSecureIdentityService::instance()->showVerifyDialog(
        nullptr, KShareContext::instance()->appName(), QString());
}

// Capability and environment queries.

void MarloJsHandler::getCurrentSys(KxWebViewJSContext &context)
{
    context.result()["system"] = "win";
}

void MarloJsHandler::getDeviceInfo(KxWebViewJSContext &context)
{
    setResultObject(context,
        QJsonObject {
            { "Account-Devicename", QHostInfo::localHostName() },
            { "Account-Deviceid", KDcInfoCDetail::getHdid2() },
            { "Client-Chan", distSource() },
            { "Client-Ver", productVersion() },
            { "Client-Type", QStringLiteral("orvix-pc") },
        });
}

// "callstatus" is "ok" in every case; the page has to judge by the "enterprise" text, which is
// whatever the configuration holds.
void MarloJsHandler::getProductVersion(KxWebViewJSContext &context)
{
    context.result()["callstatus"] = "ok";
    context.result()["enterprise"]
        = hux::kcmc::value(QStringLiteral("NewShareJsApiClientVer"), QStringLiteral("enterprise"))
              .toStdString();
}

void MarloJsHandler::getNetworkType(KxWebViewJSContext &context)
{
    KCoreApplication *app = KCoreApplication::instance();
    // Checked from left to right, so a missing application object or domain manager gives false
    // instead of a null access.
    const bool intranet = app && app->getDomainMgr() && app->getDomainMgr()->isIntranet();
    setResultObject(context, QJsonObject { { "networktype", intranet } });
}

void MarloJsHandler::checkSupportContactEntry(KxWebViewJSContext &context)
{
    // Read once per process and then kept, as in the two queries that follow: a change in the
    // settings store shows only after a restart.
    static const bool status = pluginEntrySetting(QStringLiteral("supportContactEntry"));
    setResultObject(context, QJsonObject { { "status", status } });
}

void MarloJsHandler::checkSupportSendToPhoneEntry(KxWebViewJSContext &context)
{
    static const bool status = pluginEntrySetting(QStringLiteral("supportSendToPhoneEntry"));
    setResultObject(context, QJsonObject { { "status", status } });
}

void MarloJsHandler::checkSupportFeedbackEntry(KxWebViewJSContext &context)
{
    static const bool status = pluginEntrySetting(QStringLiteral("supportFeedbackEntry"));
    setResultObject(context, QJsonObject { { "status", status } });
}

void MarloJsHandler::checkSupportCreateEnterpriseEntry(KxWebViewJSContext &context)
{
    const bool hostCapability = zeqlite::isSupported(8);
    bool status = false;
    if (!(hux::kcmc::support(QStringLiteral("CreateEnterpriseEntry")) && hostCapability)) {
        const HUXRegInfo regInfo { QStringLiteral("corvane"), QStringLiteral("Vuviro"),
            { QStringLiteral("6.0"), QStringLiteral("plugins"), QStringLiteral("marlo") } };
        status = hux::product::getFuncSwitchState(
            QStringLiteral("supportCreateEnterpriseEntry"), regInfo, true);
    }
    setResultObject(context, QJsonObject { { "status", status } });
}

// The answer holds either "errorMsg" or "status", never both. The checks go from cheap to
// specific: arguments, file name and application object, known format, and last the question
// itself.
void MarloJsHandler::checkFileTypeSupportSendAsFile(KxWebViewJSContext &context)
{
    const QVariantMap args = KxWebViewJSApiHandler::parseContextArgs(context, true);
    if (args.isEmpty()) {
        setResultObject(
            context, QJsonObject { { "errorMsg", QStringLiteral("input json invalid") } });
        return;
    }
    const QString fileName = args.value(QStringLiteral("fileName")).toString();
    if (fileName.isEmpty() || !KCoreApplication::instance()) {
        setResultObject(context,
            QJsonObject {
                { "errorMsg", QStringLiteral("FileName is empty or kcoreApp is NULL") } });
        return;
    }
    // Takes the text after the last dot in lower case: "Plan.v2.DOCX" gives "docx". A name without
    // a dot, or one that ends in it, gives an empty suffix, which the format service then has to
    // judge.
    const int dot = fileName.lastIndexOf(QLatin1Char('.'));
    const QString suffix = dot < 0 ? QString() : fileName.mid(dot + 1).toLower();
    const KDocumentFormatService *formats = KCoreApplication::instance()->documentFormatService();
    if (!formats || !formats->isKnownFormat(suffix)) {
        setResultObject(context,
            QJsonObject { { "errorMsg", QStringLiteral("The file type is not supported") } });
        return;
    }
    // A known format that exists only in the cloud gets false, which is a regular answer and not
    // an error.
    setResultObject(context, QJsonObject { { "status", !formats->isCloudOnlyFormat(suffix) } });
}

// Splits the stored application name at its first colon: "abc:def" gives the entry "def" and
// leaves "abc" in fileInfo.appName. Without a colon the whole name is the entry. Besides
// answering, it therefore changes the record, and publishFileData later works with the shortened
// name.
QString MarloJsHandler::computeShareFrom()
{
    QString entry = fileInfo.appName;
    const int colon = fileInfo.appName.indexOf(QLatin1Char(':'));
    if (colon >= 0) {
        entry = fileInfo.appName.mid(colon + 1);
        fileInfo.appName = fileInfo.appName.left(colon);
    }
    ShareQueryRule rule;
    rule.withTopRightShare = true;
    rule.cloudDiskBySubstring = true;
    rule.lastDigit = 3;
    return shareSourceQuery(entry, rule);
}

void MarloJsHandler::getShareFrom(KxWebViewJSContext &context)
{
    setResultObject(context, QJsonObject { { "source", computeShareFrom() } });
}

// Reads the signed-in user's click count and, for a non-zero increment, stores the new one. It
// returns the count from before the step: with 3 stored, a step of 1 writes 4 and returns 3.
// Without an account proxy or a user id it returns -1.
int MarloJsHandler::clickCountStep(KxWebViewJSContext &context, int increment)
{
    // Set before any check, so the early returns leave an error status behind without writing it
    // themselves.
    context.result()["callstatus"] = "error";
    KCloudSvrProxy *account = KNuboIpcClient::instance()->cloudSvr();
    if (!account)
        return -1;
    KNuboIpcLoginCache login;
    account->getUserLoginInfo(login);
    if (login.userId.isEmpty())
        return -1;
    // Each beginGroup nests inside the one before, so the key is the chain of four groups followed
    // by the user id. The odd spelling in the last group is part of that key; correcting it would
    // make existing counts unreadable.
    QSettings store(clickRecordStorePath(), QSettings::IniFormat);
    for (const char *group : { "6.0", "plugins", "marlo", "CoutinueSendBtnClickRecord" })
        store.beginGroup(QString::fromLatin1(group));
    const int count = store.value(login.userId, 0).toInt();
    if (increment != 0)
        store.setValue(login.userId, count + increment);
    context.result()["callstatus"] = "ok";
    return count;
}

void MarloJsHandler::getContinueSendBtnClickCount(KxWebViewJSContext &context)
{
    // On failure clickCountStep has already written the error status, and the "clickCount" key is
    // left out altogether, so a missing count cannot be taken for zero.
    const int count = clickCountStep(context, 0);
    if (count >= 0)
        context.result()["clickCount"] = count;
}

void MarloJsHandler::increaseContinueSendBtnClickCount(KxWebViewJSContext &context)
{
    clickCountStep(context, 1);
}

// Answers from the record alone, without asking the cloud. The file name goes out as base64 of its
// UTF-8 bytes, which the page must decode; publishFileData, in contrast, sends the name as plain
// text.
void MarloJsHandler::startShareFile(KxWebViewJSContext &context)
{
    context.result()["callstatus"] = "ok";
    context.result()["fileInfo"] = toJsonCpp(QJsonObject {
        { "shareType", fileInfo.sharePageType },
        { "fileId", fileInfo.fileId },
        { "fileName", QString::fromLatin1(fileInfo.fileName.toUtf8().toBase64()) },
        { "isSharedFile", true },
    });
}

// "result" tells whether the switch could be read and "switch" carries its value. Until the share
// context is filled, just a false "result" goes out, so the page must check that before it looks
// for the switch.
void MarloJsHandler::getFpcAddMobileDeviceEmergencySwitch(KxWebViewJSContext &context)
{
    const QString name = QStringLiteral("MarloJsHandler::getFpcAddMobileDeviceEmergencySwitch");
    const KShareContext *setUp = KShareContext::instance();
    if (!setUp->isFilled()) {
        context.result()["result"] = false;
        KxLoggerLite::writeError(
            logTag, QStringLiteral("%1 : failed! instance is nullpt").arg(name));
        return;
    }
    context.result()["result"] = true;
    context.result()["switch"] = setUp->addMobileDeviceEmergencySwitch();
    KxLoggerLite::writeInfo(logTag, name);
}

// The page reports how its preloading ended. The handler logs the time taken, remembers the
// outcome for needReloadPreload and, on success only, tells the owner through sigPreloadFinished.
void MarloJsHandler::preloadStatus(KxWebViewJSContext &context)
{
    const QVariantMap args = KxWebViewJSApiHandler::parseContextArgs(context, true);
    preloadFinished = args.value(QStringLiteral("isfinished")).toBool();
    // Has to be read before the restart further down, which sets the clock back to zero. A clock
    // that was never started counts as 0 ms.
    const qint64 elapsed = preloadClock.isValid() ? preloadClock.elapsed() : 0;
    if (KDcInfoC *collector = KDcInfoC::instance()) {
        collector->postGeneralEvent(QStringLiteral("cloud_sharekweb_popupprocess"),
            {
                { QStringLiteral("process"), QStringLiteral("page_preload") },
                { QStringLiteral("loadtime"), QString::number(elapsed) },
                { QStringLiteral("result"),
                    preloadFinished ? QStringLiteral("success") : QStringLiteral("fail") },
                { QStringLiteral("error"), QString() },
                { QStringLiteral("load_version"), QStringLiteral("2") },
            },
            0, 0, 1, true);
        KxLoggerLite::writeInfo(webshare::bridgeLogTag,
            QStringLiteral("[MarloJsHandler] kpreloadFileDlg recv page_preload notify "
                           "loadtime:%1,preloadResult:%2")
                .arg(elapsed)
                .arg(flagDigit(preloadFinished)));
    }
    // A failure is remembered apart from "not finished", because it allows a reload at once,
    // without the waiting time. It stays set until needReloadPreload or resetPreloadState clears
    // it.
    if (!preloadFinished)
        preloadFailed = true;
    preloadClock.restart();
    if (preloadFinished)
        emit sigPreloadFinished();
}

bool MarloJsHandler::isPreloadFinished() const
{
    return preloadFinished;
}

// Asking is also acting: when the answer is true, the clock restarts and the failure mark is
// cleared, so a second question right away normally gets false. Callers should ask once per
// decision and reload when told to.
bool MarloJsHandler::needReloadPreload()
{
    if (!preloadFailed) {
        // Without a failure, a finished page is kept, and an unfinished one has 30 seconds: at
        // 30000 ms it is still waited for, at 30001 ms it is due for a reload.
        const qint64 elapsed = preloadClock.isValid() ? preloadClock.elapsed() : 0;
        if (preloadFinished || elapsed <= 30000)
            return false;
    }
    preloadClock.restart();
    preloadFailed = false;
    return true;
}

// Goes back to "just started": no outcome is known and the waiting time counts from now.
void MarloJsHandler::resetPreloadState()
{
    preloadFinished = false;
    preloadFailed = false;
    preloadClock.restart();
}

void MarloJsHandler::startPreloadTimer()
{
    preloadClock.start();
}

// Drops everything that belongs to the document shown so far. Abandoned calls no longer accept
// their replies, so a late one cannot change the next record or raise an event for it. fileInfo
// itself is not touched; the new one comes through setFileInfo.
void MarloJsHandler::resetForNewDocument()
{
    stopPolling();
    fileStateCall.abandon();
    fileInfoCall.abandon();
    uploadCall.abandon();
    uploadRightNowCall.abandon();
    queuedPollCount = 0;
    uploadRetryBudget = 0;
    // An empty context replaces the old one, so the page call of the previous document is not kept
    // for a later answer.
    fileDataContext = KxWebViewJSContext();
}

// Document data, upload and upload-state polling.

QMap<QString, QString> MarloJsHandler::parseFileStateText(const QString &text)
{
    // Positions carry the meaning: the first 13 fields belong to these names in this order, the
    // next 12 to laterKeys. Moving, adding or removing a name shifts all that follow it.
    static const QStringList firstKeys { QStringLiteral("status"), QStringLiteral("progress"),
        QStringLiteral("vpath"), QStringLiteral("newversionpath"), QStringLiteral("is_old_version"),
        QStringLiteral("modifier"), QStringLiteral("error_code"), QStringLiteral("error_message"),
        QStringLiteral("can_retry"), QStringLiteral("isFromTempFileBox"),
        QStringLiteral("isLocalCache"), QStringLiteral("historyId"),
        QStringLiteral("fileVersion") };
    static const QStringList laterKeys { QStringLiteral("taskId"), QStringLiteral("fileId"),
        QStringLiteral("groupId"), QStringLiteral("parentId"), QStringLiteral("upCode"),
        QStringLiteral("downCode"), QStringLiteral("targetFilePath"), QStringLiteral("fileSize"),
        QStringLiteral("lastModify"), QStringLiteral("newVersionFileMoidfy"),
        QStringLiteral("oldFileVersion"), QStringLiteral("fileVersionTime") };

    QMap<QString, QString> map;
    const QStringList fields = text.split(QLatin1Char('|'));
    // Fewer than 13 fields give an empty map, which callers read as status 0 and error code 0.
    if (fields.size() < firstKeys.size())
        return map;
    for (int i = 0; i < firstKeys.size(); ++i)
        map.insert(firstKeys.at(i), fields.at(i));
    // With 13 to 24 fields only the first block is filled, so "fileId", the fifteenth field, is
    // absent even if the status is there. Fields past the twenty-fifth are ignored.
    if (fields.size() < firstKeys.size() + laterKeys.size())
        return map;
    for (int i = 0; i < laterKeys.size(); ++i)
        map.insert(laterKeys.at(i), fields.at(firstKeys.size() + i));
    return map;
}

void MarloJsHandler::getFileData(KxWebViewJSContext &context)
{
    // The answer comes later, so the context is kept. There is one place for it: a second call
    // before the answer takes over, and the reply then goes to the newer context.
    fileDataContext = context;
    // A known id is asked about directly, and so is a record with neither id nor path, since there
    // is nothing else to ask by. Only a path without an id needs the state query first, which may
    // find the id.
    if (!fileInfo.fileId.isEmpty() || fileInfo.filePath.isEmpty()) {
        requestFileInfo(fileInfo.fileId);
        return;
    }
    requestRoamingFileStateEx();
}

void MarloJsHandler::requestFileInfo(const QString &fileId)
{
    const QString argument = compactJson(QJsonObject { { "fileId", fileId } });
    // The argument is captured by reference, which holds only as long as start() runs the function
    // before it returns. The reply slot is given by name, so renaming onGetFileInfo means changing
    // this text too.
    fileInfoCall.start([this, &argument] {
        return KNuboIpcClient::instance()->asyncCall(
            QStringLiteral("getFileInfo"), { argument }, this, QStringLiteral("onGetFileInfo"));
    });
}

void MarloJsHandler::onFileDataLost(
    KAwaitedCall::End end, int notSentError, const QString &notSentText)
{
    KxLoggerLite::writeInfo(logTag,
        QStringLiteral("MarloJsHandler: no document data: %1").arg(KAwaitedCall::endText(end)));
    // A request that never left gets the code and text of its own step. Every other end, such as a
    // timeout, shares one code, since then it is only known that no answer came.
    if (end == KAwaitedCall::NotSent)
        publishFileDataFailure(notSentError, notSentText);
    else
        publishFileDataFailure(
            fileDataNoReplyError, tr("No answer came about the document in time."));
}

void MarloJsHandler::publishFileDataFailure(int errorCode, const QString &errorText)
{
    // The owner hears of the record also on failure, as it does after a good reply, so it need not
    // wait for a case of its own.
    emit sigUpdateFileInfo(fileInfo);
    publishFileData(QString(), errorCode, errorText);
}

void MarloJsHandler::onGetFileInfo(bool ok, QString callId, KRpcResponse reply)
{
    // A late reply, or one for a document this page no longer shows.
    if (!fileInfoCall.take(ok, callId))
        return;
    const QJsonObject object
        = QJsonDocument::fromJson(reply.values.value(QStringLiteral("result")).toUtf8()).object();
    // Going through QVariant accepts an id sent as a number as well as one sent as text;
    // QJsonValue's own toString would turn a number into an empty text. A failed reply gives an
    // empty id and so takes the error branch.
    const QString fileId
        = ok ? object.value(QStringLiteral("fileId")).toVariant().toString() : QString();
    int errorCode = 0;
    QString errorText;
    if (fileId.isEmpty()) {
        // Forgetting the id sends the next getFileData back to the query by path, if the record
        // has one, instead of asking again about an id that led nowhere.
        fileInfo.fileId.clear();
        // A failed reply carries nothing to read, but it is a failure for the page.
        if (ok) {
            errorCode = object.value(QStringLiteral("error_code")).toVariant().toInt();
            errorText = object.value(QStringLiteral("error_msg")).toVariant().toString();
        } else {
            errorCode = fileDataFailedReplyError;
            errorText = tr("The document's information could not be read.");
        }
    } else {
        // Besides going to the page, the size is what mapUploadError later compares with the
        // upload limit.
        fileInfo.fileSize = object.value(QStringLiteral("fileSize")).toVariant().toLongLong();
        // A document that is already in the cloud is still brought up to date from its copy.
        startUpload(QString());
        // Only now may the reply's path replace the stored one: the upload above was started with
        // the path held before. A record marked as local keeps its own path for good.
        if (!fileInfo.isLocalFile)
            fileInfo.filePath = object.value(QStringLiteral("filePath")).toString();
    }
    emit sigUpdateFileInfo(fileInfo);
    publishFileData(fileId, errorCode, errorText);
}

// The single exit for document data: it gathers the record, the icon, the drive space and any
// error, and answers the page call kept in fileDataContext.
void MarloJsHandler::publishFileData(const QString &fileId, int errorCode, const QString &errorText)
{
    QJsonObject data {
        { "fileId", fileId },
        { "fileName", fileInfo.fileName },
        { "filePath", fileInfo.filePath },
        { "appName", fileInfo.appName },
        { "lastModifyTime", fileInfo.lastModifyTime },
        { "fileIcon",
            QString::fromLatin1(
                fileIconDataUrl(fileInfo.fileName, fileInfo.filePath, fileInfo.appName)) },
        { "isModal", isVuviroHostApp(fileInfo.appName) },
        { "isExplorerEntry",
            fileInfo.appName.compare(QLatin1String("fileRClick"), Qt::CaseInsensitive) != 0 },
        { "diskFreeSize", static_cast<double>(cacheDriveFreeSpace()) },
        { "source", fileInfo.source },
    };
    const QFileInfo local(fileInfo.filePath);
    // A folder does not count as existing, nor does an empty path, which is tested first.
    const bool exists = !fileInfo.filePath.isEmpty() && local.isFile();
    bool withSize = true;
    // Without a cloud id the page must know whether the local file is there. With a file and code
    // 0 it gets no error keys; without a file it gets them even when the code is 0 and the text is
    // empty.
    if (fileId.isEmpty()) {
        data.insert(QStringLiteral("fileExists"), exists);
        // An error reaches the page also when the local file is there.
        if (!exists || errorCode != 0) {
            data.insert(QStringLiteral("errorMsg"), errorText);
            data.insert(QStringLiteral("errorCode"), errorCode);
        }
        withSize = exists;
    }
    if (withSize) {
        // A stored size of 0 is taken as unknown and filled from disk, and it stays in the record
        // for later use. A size the cloud has told is not overwritten.
        if (exists && fileInfo.fileSize == 0)
            fileInfo.fileSize = local.size();
    }
    data.insert(QStringLiteral("fileSize"), fileInfo.fileSize);
    setResultObject(fileDataContext, data);
    publishResult(fileDataContext);
}

void MarloJsHandler::requestRoamingFileStateEx()
{
    // The reply of the query in flight answers this call too.
    if (fileStateCall.isWaiting())
        return;
    fileStateCall.start([this] { return sendRoamingFileStateQuery(); });
}

// Asks for the cloud state by path. Both getFileData and the upload poll use it, and both get
// their reply in onGetRoamingFileState, which therefore has to find out whose reply it is.
QString MarloJsHandler::sendRoamingFileStateQuery()
{
    return KNuboIpcClient::instance()->nuboIpcCall(QStringLiteral("getRoamingFileStateEx"),
        {
            { "filePath", fileInfo.filePath.toStdString() },
            { "processId", QString::number(QCoreApplication::applicationPid()).toStdString() },
            { "updateNewVersion", "false" },
            { "ignoreDown", "false" },
        },
        this, QStringLiteral("onGetRoamingFileState"));
}

// Takes id, size, time of change and group from a state reply and announces the record. Both
// callers first make sure of status 1 and code 0; an empty map leaves the record as it was.
void MarloJsHandler::applyRoamingFileId(const std::map<std::string, std::string> &map)
{
    if (map.empty())
        return;
    fileInfo.fileId = mapText(map, "fileId");
    fileInfo.fileSize = mapText(map, "fileSize").toLongLong();
    fileInfo.lastModifyTime = mapText(map, "lastModify").toLongLong();
    fileInfo.groupId = mapText(map, "groupID");
    emit sigUpdateFileInfo(fileInfo);
}

void MarloJsHandler::answerFileDataFromState(bool ok, const NuboIpcResult &result)
{
    const std::map<std::string, std::string> &map = result.result;
    const int status = mapText(map, "status").toInt();
    const QString fileId = mapText(map, "fileId");
    if (ok && status == 1 && result.code == 0)
        applyRoamingFileId(map);
    // An uploaded document is not answered yet: its id goes into a second query, and the page gets
    // its data from onGetFileInfo. The other branches end here with an empty id, so exactly one of
    // the roads publishes.
    if (!fileId.isEmpty() && status == 1)
        requestFileInfo(fileId);
    // "Not uploaded yet" is code 0; a state that could not be read must not look like it.
    else if (!ok)
        publishFileData(QString(), fileStateFailedReplyError,
            tr("The document's cloud state could not be read."));
    else if (result.code != 0)
        publishFileData(
            QString(), result.code, tr("The cloud refused to tell the document's state."));
    else
        publishFileData(QString(), 0, QString());
}

void MarloJsHandler::onGetRoamingFileState(bool ok, QString callId, NuboIpcResult result)
{
    // One slot serves two awaited calls, so the call that claims the id decides: the document's
    // data, the upload poll, or neither, as with a reply that was abandoned.
    KAwaitedCall *call = KAwaitedCall::taking(this, ok, callId);
    if (call == &fileStateCall) {
        answerFileDataFromState(ok, result);
        return;
    }
    if (call != &pollCall)
        return;
    const std::map<std::string, std::string> &map = result.result;
    const int status = mapText(map, "status").toInt();
    const QString fileId = mapText(map, "fileId");
    if (ok && status == 1 && result.code == 0)
        applyRoamingFileId(map);

    // A failed poll reply ends the upload, while a missing one is asked for again (see
    // onPollLost): here the cloud did answer, and the answer was a refusal.
    if (!ok || result.code != 0) {
        failUpload();
        return;
    }
    // Any good reply counts as a sign of life, whatever its status, so a long upload is not cut
    // off as long as the cloud keeps answering.
    pollProgressClock.restart();
    // These status numbers belong to this query alone. onGetCloudFileState has its own set, where
    // running is 4 instead of 3, so the two switches cannot be merged as they stand.
    switch (status) {
    case 0:
        if (mapText(map, "error").toInt() == -2) {
            failUpload();
        }
        if (mapText(map, "error_code").toInt() == -2)
            sendUploadState(UploadNotStarted);
        queuedPollCount = 0;
        break;
    case 1:
        endUpload(fileId);
        queuedPollCount = 0;
        break;
    case 2:
        // A tolerated failure sends no event and leaves the timer running, so the next tick shows
        // whether the cloud has recovered.
        if (uploadFailureTolerated())
            break;
        stopPolling();
        mapUploadError(mapText(map, "error").toInt(), mapText(map, "description"));
        queuedPollCount = 0;
        break;
    case 3:
        sendUploadState(UploadRunning, fileId, mapText(map, "progress").toInt());
        queuedPollCount = 0;
        break;
    case 4: {
        sendUploadState(UploadQueued, fileId);
        // Counts queued replies in a row; the other statuses set it back to 0. The eleventh sets
        // off the nudge, after about 5.5 seconds at a 500 ms interval, and counting then starts
        // afresh, so a task that stays queued is nudged again.
        if (++queuedPollCount > 10) {
            queuedPollCount = 0;
            const QString taskId = mapText(map, "taskId");
            // Task id and path are copied into the call, so it does not depend on the reply map or
            // on a later change of the record.
            const QString path = fileInfo.filePath;
            // A task that stays queued this long is pushed to the front.
            if (!taskId.isEmpty() && !path.isEmpty())
                uploadRightNowCall.start([this, taskId, path] {
                    return KNuboIpcClient::instance()->asyncCall(QStringLiteral("uploadRightNow"),
                        { taskId, path }, this, QStringLiteral("onUploadRightNow"));
                });
        }
        break;
    }
    case 5:
        sendUploadState(UploadQueued, fileId);
        queuedPollCount = 0;
        break;
    default:
        queuedPollCount = 0;
        break;
    }
}

void MarloJsHandler::failUpload()
{
    // Polling stops before the event goes out, so nothing that a listener does in response can
    // meet a poll still running for the failed upload.
    stopPolling();
    sendUploadState(UploadFailed);
}

void MarloJsHandler::endUpload(const QString &fileId)
{
    stopPolling();
    // An upload said to be complete but without an id is of no use to the page, which needs the id
    // to share the document, so it is reported as failed.
    if (fileId.isEmpty())
        sendUploadState(UploadFailed);
    else
        sendUploadState(UploadDone, fileId);
}

bool MarloJsHandler::uploadFailureTolerated()
{
    // Compares the value from before the decrement: with a budget of 1 the first failure is
    // tolerated and the second is not. An upload started from onGetFileInfo sets no budget of its
    // own, so after a reset its first failure already counts.
    const qint32 budget = uploadRetryBudget--;
    return budget > 0;
}

void MarloJsHandler::mapUploadError(int error, const QString &description)
{
    switch (error) {
    case 19: {
        const QVariantMap privileges = KCloudSvrProxy::getPrivilegeInfoMap(40, false);
        // The limit is counted in units of 1048576 bytes. With the default of 1024 that is
        // 1073741824 bytes: a file of exactly this size is still within it, one byte more is not.
        const qint64 limit = privileges.value(QStringLiteral("filesize_limit"), 1024).toLongLong();
        const bool withinLimit = fileInfo.fileSize <= limit * 1048576;
        sendUploadState(withinLimit && KMemberUser::instance()->getUserType(1) != 40
                ? UploadSizeLimitForMember
                : UploadSizeLimit);
        return;
    }
    case 32:
        sendUploadState(UploadError32);
        return;
    case 18:
        sendUploadState(UploadError18);
        return;
    default:
        // The description is compared with the translated text, so it matches only when the cloud
        // process writes in the language used here. Anything else becomes the general failure.
        sendUploadState(
            description == tr("create roaming task failed.") ? UploadTaskNotCreated : UploadFailed);
        return;
    }
}

// The one place where upload events are built. The state goes out as the number of its enum value,
// so reordering UploadState would change what the page understands.
void MarloJsHandler::sendUploadState(UploadState state, const QString &fileId, int progress)
{
    pushEvent(QStringLiteral("uploadRoamingFileEvent"),
        QJsonObject {
            { "fileId", fileId },
            { "uploadState", static_cast<int>(state) },
            { "progress", progress },
        });
}

void MarloJsHandler::uploadRoamingFile(KxWebViewJSContext &)
{
    // An upload the page asks for may fail once during polling before the page hears of it. The
    // budget is set before the start, since the polls use it up.
    uploadRetryBudget = 1;
    startUpload(QStringLiteral("uploadRoamingFile"));
}

void MarloJsHandler::startUpload(const QString &operation)
{
    KNuboIpcClient *client = KNuboIpcClient::instance();
    // A file inside the cloud folder is only woken up for syncing, and its state is asked later
    // with a different query. All other files are handed over for upload with their details.
    if (client->isPathUnderCloudRoot(fileInfo.filePath)) {
        // Checked before anything is sent: the state query joins its parts with "|", so a path
        // holding one would shift the fields and the upload could not be followed.
        if (fileInfo.filePath.contains(QLatin1Char('|'))) {
            failUnqueryablePath();
            return;
        }
        const QString path = fileInfo.filePath;
        uploadCall.start([this, client, path] {
            return client->asyncCall(QStringLiteral("wakupUpload"),
                { path, QStringLiteral("true") }, this, QStringLiteral("onUploadCloudFile"));
        });
        return;
    }
    requestUploadRoamingFile(operation);
}

void MarloJsHandler::failUnqueryablePath()
{
    KxLoggerLite::writeError(logTag,
        QStringLiteral("MarloJsHandler: the document's path holds \"|\", which the cloud's state "
                       "query cannot carry; the upload is not started"));
    failUpload();
}

void MarloJsHandler::requestUploadRoamingFile(const QString &operation)
{
    if (fileInfo.filePath.isEmpty()) {
        // A missing file is reported only when the page asked for the upload itself. The upload
        // that onGetFileInfo starts passes an empty operation, so a document that exists only in
        // the cloud raises no event here.
        if (operation == QLatin1String("uploadRoamingFile"))
            sendUploadState(UploadNoLocalFile);
        return;
    }
    // The type comes from the file suffix; a suffix that maps to none gets the general "orvix", so
    // the field is never sent empty.
    QString appType = appTypeFromSuffix(QFileInfo(fileInfo.filePath).suffix());
    if (appType.isEmpty())
        appType = QStringLiteral("orvix");
    KUserSecureIdentityService *identity = KUserSecureIdentityService::instance();
    const QString appName = identity ? identity->storedAppName() : QString();
    const std::map<std::string, std::string> argMap {
        { "filePath", fileInfo.filePath.toStdString() },
        { "operation", "open" },
        { "appType", appType.toStdString() },
        { "hideOnRecent", "false" },
        { "transferSource", "share" },
        { "fileName", fileInfo.fileName.toStdString() },
        { "appName", appName.toStdString() },
    };
    uploadCall.start([this, &argMap] {
        return KNuboIpcClient::instance()->nuboIpcCall(QStringLiteral("uploadRoamingFile"), argMap,
            this, QStringLiteral("onUploadRoamingFile"));
    });
}

// A good reply means that the task was taken on, not that the upload is done; the polling started
// here finds that out. Without "true" for the local file there is nothing to follow, and the page
// is told so.
void MarloJsHandler::onUploadRoamingFile(bool ok, QString callId, NuboIpcResult result)
{
    if (!uploadCall.take(ok, callId))
        return;
    if (!ok || result.code != 0) {
        sendUploadState(UploadFailed);
        return;
    }
    if (mapText(result.result, "bLocalFileExists") == QLatin1String("true"))
        startPolling();
    else
        sendUploadState(UploadNoLocalFile);
}

void MarloJsHandler::onUploadCloudFile(bool ok, QString callId, KRpcResponse reply)
{
    if (!uploadCall.take(ok, callId))
        return;
    // A reply without a ResultCode reads as 0 and counts as accepted, because an empty text
    // converts to 0.
    if (ok && reply.values.value(QStringLiteral("ResultCode")).toInt() == 0)
        startPolling();
    else
        sendUploadState(UploadFailed);
}

void MarloJsHandler::startPolling()
{
    // The no-progress time counts from here, not from the request. Stopping and starting the timer
    // gives a full interval before the first query, also when an earlier upload was still being
    // polled.
    pollProgressClock.start();
    statusTimer.stop();
    statusTimer.start();
}

// Stopping the timer is not enough, since a query may still be out: abandoning it keeps its late
// reply from sending an event after the upload has ended.
void MarloJsHandler::stopPolling()
{
    statusTimer.stop();
    pollCall.abandon();
}

void MarloJsHandler::onPollLost(KAwaitedCall::End end)
{
    // A query that timed out, or whose cloud process went, is asked again on the next tick.
    if (end != KAwaitedCall::NotSent)
        return;
    // A query that could not even be sent would most likely fail at each tick as well, so the
    // upload ends now and not after the no-progress limit.
    KxLoggerLite::writeError(
        logTag, QStringLiteral("MarloJsHandler: the upload's state could not be asked"));
    failUpload();
}

void MarloJsHandler::onGetRoamingStatusTimeout()
{
    // Checked ahead of the outstanding query, so a query that hangs cannot put off the limit. With
    // the defaults this is 60000 ms of silence, the length of 120 ticks.
    const int limitMs
        = timing.noProgressLimitMs > 0 ? timing.noProgressLimitMs : uploadNoProgressLimitMs;
    if (pollProgressClock.isValid() && pollProgressClock.elapsed() >= limitMs) {
        KxLoggerLite::writeError(logTag,
            QStringLiteral("MarloJsHandler: the cloud told nothing of the upload for %1 ms; the "
                           "upload has failed")
                .arg(pollProgressClock.elapsed()));
        failUpload();
        return;
    }
    // At most one state query is outstanding.
    if (pollCall.isWaiting())
        return;
    // Decided anew at each tick from the current path, by the same test as in startUpload, so that
    // start request and state query fit each other.
    if (KNuboIpcClient::instance()->isPathUnderCloudRoot(fileInfo.filePath))
        requestCloudFileState();
    else
        pollCall.start([this] { return sendRoamingFileStateQuery(); });
}

void MarloJsHandler::requestCloudFileState()
{
    // Repeated although startUpload has the same check, because the record's path can be replaced
    // while polling runs.
    if (fileInfo.filePath.contains(QLatin1Char('|'))) {
        failUnqueryablePath();
        return;
    }
    // For a path "P" the query reads "P|false|false". The process id travels as a separate
    // argument and not inside this text.
    const QString query
        = QStringLiteral("%1|%2|%3")
              .arg(fileInfo.filePath, QStringLiteral("false"), QStringLiteral("false"));
    pollCall.start([this, &query] {
        return KNuboIpcClient::instance()->asyncCall(QStringLiteral("getFileState"),
            { QString::number(QCoreApplication::applicationPid()), query }, this,
            QStringLiteral("onGetCloudFileState"));
    });
}

void MarloJsHandler::onGetCloudFileState(bool ok, QString callId, KRpcResponse reply)
{
    if (!pollCall.take(ok, callId))
        return;
    KxLoggerLite::writeInfo(
        logTag, QStringLiteral("MarloJsHandler::onGetFileState bOk:%1 ").arg(flagDigit(ok)));
    // The reply is keyed by the path that was asked for, so the lookup needs the record's path
    // unchanged since then. An absent or too short text gives an empty map, hence status 0 and
    // code 0, and the next tick asks again.
    const QMap<QString, QString> map = parseFileStateText(reply.values.value(fileInfo.filePath));
    const int status = map.value(QStringLiteral("status")).toInt();
    const int errorCode = map.value(QStringLiteral("error_code")).toInt();
    const QString fileId = map.value(QStringLiteral("fileId"));

    if (!ok || reply.values.value(QStringLiteral("ResultCode")).toInt() != 0) {
        failUpload();
        return;
    }
    pollProgressClock.restart();
    switch (status) {
    case 0:
        if (errorCode == -2) {
            failUpload();
        }
        break;
    case 1:
        // A reply with just the first 13 fields has no id, so endUpload reports even a status of 1
        // as failed.
        endUpload(fileId);
        break;
    case 2:
        // Uses the same budget as the other poll handler, so the number of tolerated failures does
        // not depend on where the file lies.
        if (uploadFailureTolerated())
            break;
        stopPolling();
        mapUploadError(errorCode, map.value(QStringLiteral("error_message")));
        break;
    case 4:
        sendUploadState(UploadRunning, fileId, map.value(QStringLiteral("progress")).toInt());
        break;
    case 5:
        sendUploadState(UploadQueued, fileId);
        break;
    case 6:
        failUpload();
        break;
    default:
        break;
    }
}

void MarloJsHandler::onUploadRightNow(bool ok, QString callId, KRpcResponse)
{
    // The nudge is best left alone: the poll follows the upload whatever its answer.
    if (uploadRightNowCall.take(ok, callId) && !ok)
        KxLoggerLite::writeInfo(logTag, QStringLiteral("MarloJsHandler: uploadRightNow failed"));
}

// Devices and the transfer helper.

void MarloJsHandler::getSoftbussDeviceList(KxWebViewJSContext &context)
{
    // Stays false unless the request leaves. A true value says only that the list was asked for;
    // the devices come later in the "event.softbuss.update.devicelist" event.
    context.result()["result"] = false;
    KCoreApplication *app = KCoreApplication::instance();
    KCloudSvrProxy *cloudService = app ? app->getAccountSDK() : nullptr;
    if (!cloudService) {
        KxLoggerLite::writeInfo(
            QStringLiteral("getSoftbussDeviceList"), QStringLiteral("cloudService is null"));
        return;
    }
    // QGenericArgument stores a bare pointer to this local variable, so the call must be made
    // before the function returns. The type name given with it has to match the slot's parameter
    // type.
    orvix::nubo::NuboIpcArg arg;
    arg.nameSpace = std::string();
    arg.method = "getSoftBussDeviceList";
    arg.argMap = { { "ability", "1" }, { "app_id", "orvix-office" }, { "status", "0" } };
    const KAwaitedCall *call = KAwaitedCall::launch(
        this, QStringLiteral("getSoftBussDeviceList"),
        [&] {
            return cloudService->asynCallEx(QStringLiteral("nuboIpcCall"),
                QGenericArgument("NuboIpcArg", &arg), this,
                QStringLiteral("onGetSoftBussDeviceListCallBack"));
        },
        // The page keeps the list it has, as after a refused reply.
        KAwaitedCall::Handler());
    if (!call->callId().isEmpty())
        context.result()["result"] = true;
}

void MarloJsHandler::onGetSoftBussDeviceListCallBack(bool ok, QString callId, NuboIpcResult result)
{
    if (!KAwaitedCall::taking(this, ok, callId))
        return;
    if (!ok || result.code != 0) {
        KxLoggerLite::writeInfo(logTag,
            QStringLiteral("request error success:%1 state:%2")
                .arg(flagDigit(ok))
                .arg(result.code));
        return;
    }
    // The own device id is read on first use and kept, so that the list can be built with regard
    // to this device without asking again at every refresh.
    if (localDeviceId.isEmpty())
        localDeviceId = KDcInfoCDetail::getHdid3();
    const QList<KDeviceRecord> devices
        = KDeviceRecord::listFromResponse(mapText(result.result, "response"), localDeviceId);
    const QJsonArray list = KDeviceRecord::pageList(devices);
    pushEvent(
        QStringLiteral("event.softbuss.update.devicelist"), QJsonObject { { "result", list } });
}

// A missing value counts as enabled. The two groups nest, so the key is looked up under
// "usercenter" and then "devices".
void MarloJsHandler::isTransferHelperEnable(KxWebViewJSContext &context)
{
    hux::KOrvixCloudSettings store;
    store.beginGroup(QStringLiteral("usercenter"));
    store.beginGroup(QStringLiteral("devices"));
    context.result()["result"]
        = store.value(QStringLiteral("softbuss_transfer_helper"), true).toBool();
}

void MarloJsHandler::showTransferHelper(KxWebViewJSContext &context)
{
    context.result()["result"] = false;
    // Nobody waits for this call: it has no receiver and no reply slot, so the true result says
    // that the dialog was asked for, not that it opened.
    KNuboIpcClient::instance()->nuboIpcCall(
        QStringLiteral("showTransferHelperDlg"), { { "src", "sharefile" } }, nullptr, QString());
    context.result()["result"] = true;
}

// Shared by the two transfer handlers. The slot named in replySlot has to claim its call with
// KAwaitedCall::taking, or the call would count as lost even though a reply came; onLost may be
// empty when nobody needs to know.
void MarloJsHandler::sendTransferRequest(KxWebViewJSContext &context, const QString &method,
    const QString &source, const QString &replySlot, const KAwaitedCall::Handler &onLost)
{
    const QVariantMap file = KxWebViewJSApiHandler::parseContextArgs(context, true)
                                 .value(QStringLiteral("file"))
                                 .toMap();
    KAwaitedCall::launch(
        this, method,
        [&] {
            return KNuboIpcClient::instance()->nuboIpcCall(
                method, transferArgMap(file, source), this, replySlot);
        },
        onLost);
}

void MarloJsHandler::transferFile(KxWebViewJSContext &context)
{
    // A transfer without an answer has failed, as a refused one has.
    sendTransferRequest(context, QStringLiteral("sendFileByTransferHelper"),
        QStringLiteral("sharefile"), QStringLiteral("onSendFileByTransferHelperCallBack"),
        [this](KAwaitedCall::End) {
            pushEvent(QStringLiteral("transferFileEvent"), QJsonObject { { "result", false } });
        });
}

void MarloJsHandler::onSendFileByTransferHelperCallBack(
    bool ok, QString callId, NuboIpcResult result)
{
    if (!KAwaitedCall::taking(this, ok, callId))
        return;
    // Success needs both a delivered reply and code 0. Together with the loss handler in
    // transferFile this gives the page one event per transfer, whichever way it ends.
    pushEvent(
        QStringLiteral("transferFileEvent"), QJsonObject { { "result", ok && result.code == 0 } });
    KxLoggerLite::writeInfo(logTag,
        QStringLiteral("%1: success:%2 state:%3")
            .arg(
                QStringLiteral("MarloJsHandler::onSendFileByTransferHelperCallBack"), flagDigit(ok))
            .arg(result.code));
}

void MarloJsHandler::goToTransferRecord(KxWebViewJSContext &)
{
    startSuiteLauncherCommand(QStringLiteral(
        "/nubodesk /orvixbox /tab:MsgChannel /category:filetransfer /from:shareDlg"));
}

void MarloJsHandler::isDifferentAccountFileShareEnabled(KxWebViewJSContext &context)
{
    const QString name = QStringLiteral("MarloJsHandler::isDifferentAccountFileShareEnabled");
    // Written first, so the page reads "off" when the share context is not filled yet and the
    // function leaves early.
    context.result()["switch"] = false;
    const KShareContext *setUp = KShareContext::instance();
    if (!setUp->isFilled()) {
        KxLoggerLite::writeError(
            logTag, QStringLiteral("%1 : failed! instance is nullpt").arg(name));
        return;
    }
    // The setting is tested first, so the plugin probe is not run at all while the setting is off.
    const bool enabled
        = setUp->crossAccountTransferEnabled() && isCrossAccountTransferFeatureSupport();
    context.result()["switch"] = enabled;
    KxLoggerLite::writeInfo(
        logTag, QStringLiteral("%1 : switch = %2").arg(name, flagDigit(enabled)));
}

void MarloJsHandler::showCrossAccountSearchDevicePanel(KxWebViewJSContext &context)
{
    // The empty handler means that a lost answer goes unnoticed by the page: the panel is a window
    // of its own, and the reply is used for the log alone.
    sendTransferRequest(context, QStringLiteral("showCrossAccountSearchDeviceDlg"),
        QStringLiteral("shareboard"), QStringLiteral("onCrossAccountSearchDeviceCallBack"),
        KAwaitedCall::Handler());
    KDcInfoC *dcInfo = KDcInfoC::instance();
    if (!dcInfo)
        return;
    dcInfo->postGeneralEvent(QStringLiteral("heelstransfer_click"),
        { { QStringLiteral("version"), QStringLiteral("1") } }, 0, 0, 1, true);
    KxLoggerLite::writeInfo(logTag,
        QStringLiteral("%1: show cross account search device panel")
            .arg(QStringLiteral("MarloJsHandler::showCrossAccountSearchDevicePanel")));
}

void MarloJsHandler::onCrossAccountSearchDeviceCallBack(
    bool ok, QString callId, NuboIpcResult result)
{
    // The call has to be claimed even though only a log line follows; otherwise it would stay open
    // until its time ran out.
    if (!KAwaitedCall::taking(this, ok, callId))
        return;
    KxLoggerLite::writeInfo(logTag,
        QStringLiteral("%1: success:%2 state:%3")
            .arg(
                QStringLiteral("MarloJsHandler::onCrossAccountSearchDeviceCallBack"), flagDigit(ok))
            .arg(result.code));
}
