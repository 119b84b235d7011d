/*
 * Gives the program one shared entry to the cloud process. Requests go through asyncCall() or
 * asyncCallEx(), which initialise the IPC library first and return an empty call id when that
 * fails. Most replies go straight to the caller's receiver and slot; the method list, version and
 * file info come back to slots here, which emit signals, and a lost call of these three ends in
 * the same signal. login() can also start the cloud process, under a lock shared between hosts.
 */
#include "ipc/knuboipcclient.h"

#include "core/jsonhelpers.h"
#include "core/loginreaders.h"
#include "core/stringhelpers.h"
#include "hux/kcmc.h"
#include "hux/korvixcloudsettings.h"
#include "ipc/ipclog.h"
#include "ipc/knuboclientcloudsvr.h"
#include "ipc/kuseravatarmgr.h"
#include "nuboipc/nuboipc.h"
#include "services/modalchannel/kwindowmodal.h"
#include "win/appmodel.h"
#include "win/namedlock.h"
#include "win/namedmutex.h"
#include "zeqlite/kcoreapplication.h"
#include "zeqlite/kdcinfoc.h"
#include "zeqlite/kxloggerlite.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPointer>
#include <QWidget>

#include "nubo_types.h"

#include <memory>

namespace {

const char cloudProcessMutex[] = "__#_NUBO_MUTEX_KEY_#__";
const char packagedCloudProcessMutex[] = "__#_NUBO_MUTEX_KEY_UWP_#__";
// Held by the host that checks for the cloud process and starts it, until it can be reached.
const char cloudProcessStartLock[] = "__#_NUBO_START_KEY_#__";
// Longer than a start of the cloud process takes; a host waits at most this long for another.
const int cloudProcessStartLockWaitMs = 10000;

QString flagText(bool flag)
{
    return flag ? QStringLiteral("true") : QStringLiteral("false");
}

QString processIdText()
{
    return QString::number(QCoreApplication::applicationPid());
}

// Asks for the package family name with no buffer: "insufficient buffer" means that a name exists,
// so the process is packaged. The answer cannot change while the process runs and is therefore
// kept. Where the system lacks the function, the process counts as unpackaged.
bool isPackagedProcess()
{
    static const bool packaged = [] {
        const win::GetCurrentPackageFamilyNameFunction query
            = win::findGetCurrentPackageFamilyName();
        if (!query)
            return false;
        uint32_t length = 0;
        return query(&length, nullptr) == ERROR_INSUFFICIENT_BUFFER;
    }();
    return packaged;
}

// The ending separator keeps sibling folders apart: "C:\Cloud" becomes "C:/Cloud/", which
// "C:/Cloud2/a.txt" does not contain.
QString withTrailingSeparator(QString folder)
{
    // Both separators count, whatever the platform writes natively.
    folder.replace(QLatin1Char('\\'), QLatin1Char('/'));
    if (!folder.endsWith(QLatin1Char('/')))
        folder.append(QLatin1Char('/'));
    return folder;
}

// Broken JSON or a top level that is no object gives an empty object.
QJsonObject parseJsonObject(const QString &text)
{
    return QJsonDocument::fromJson(text.toUtf8()).object();
}

} // namespace

// Built on first use and never null; the client is a static object, so callers must not delete it.
KNuboIpcClient *KNuboIpcClient::instance()
{
    static KNuboIpcClient client;
    return &client;
}

KNuboIpcClient::KNuboIpcClient()
    : cloudSvrProxy(new KNuboClientCloudSvr(this))
    , avatarCache(new KUserAvatarMgr(this))
{
    // No list is no support: the request goes on to the native dialog.
    connect(&methodListCall, &KAwaitedCall::lost, this, [this] { emit sigSupportNewShare(false); });
}

KNuboIpcClient::~KNuboIpcClient() = default;

KCloudSvrProxy *KNuboIpcClient::cloudSvr() const
{
    return cloudSvrProxy;
}

KUserAvatarMgr *KNuboIpcClient::avatarMgr() const
{
    return avatarCache;
}

KDcInfoC *KNuboIpcClient::dcInfo() const
{
    return KDcInfoC::instance();
}

void KNuboIpcClient::initCloudSvrEvents()
{
    // However often this is called, the event object is requested once.
    if (cloudEventsRequested)
        return;
    cloudEventsRequested = true;
    cloudSvrProxy->nuboEventObject();
}

bool KNuboIpcClient::initIpc()
{
    // The library is initialised once per process, and a failure is kept as well: later calls
    // return false without another try.
    static const bool initialised = NuboIpcInit(false);
    ready = initialised;
    // Runs on each successful pass, not just the first, and nearly every request passes here, so
    // connectIpcEvents() has to bear repeated calls.
    if (ready)
        avatarCache->connectIpcEvents(NuboIpcEventObject());
    return ready;
}

// An empty id means that the library could not be initialised and nothing was sent. The argument
// refers to the caller's struct, which must live at least until this returns.
QString KNuboIpcClient::asyncCallEx(
    const QString &method, const QGenericArgument &arg, QObject *receiver, const QString &replySlot)
{
    if (!initIpc())
        return QString();
    return NuboIpcAsynCallEx(method, arg, receiver, replySlot);
}

QString KNuboIpcClient::asyncCall(
    const QString &method, const QStringList &args, QObject *receiver, const QString &replySlot)
{
    if (!initIpc())
        return QString();
    return NuboIpcAsynCall(method, args, receiver, replySlot);
}

QObject *KNuboIpcClient::ipcEventObject()
{
    return initIpc() ? NuboIpcEventObject() : nullptr;
}

QString KNuboIpcClient::nuboIpcCall(const QString &method,
    const std::map<std::string, std::string> &argMap, QObject *receiver, const QString &replySlot)
{
    orvix::nubo::NuboIpcArg arg;
    arg.nameSpace = std::string();
    arg.method = qStringToUtf8(method);
    arg.argMap = argMap;
    // The type name must fit the struct behind the pointer, as QGenericArgument does not check it.
    return asyncCallEx(
        QStringLiteral("nuboIpcCall"), QGenericArgument("NuboIpcArg", &arg), receiver, replySlot);
}

QString KNuboIpcClient::getMethodList()
{
    // Loss of this call is handled by the constructor's connection, which reports no support.
    return methodListCall.start([this] {
        return nuboIpcCall(
            QStringLiteral("getMethodList"), {}, this, QStringLiteral("onGetMethodList"));
    });
}

void KNuboIpcClient::abandonMethodList()
{
    methodListCall.abandon();
}

QString KNuboIpcClient::getNuboVersion()
{
    // Several may be in flight (a request's and a reconnection's); each is answered once.
    auto call = std::make_shared<QPointer<KAwaitedCall>>();
    *call = KAwaitedCall::launch(
        this, QStringLiteral("getNuboVersion"),
        [this] {
            return nuboIpcCall(QStringLiteral("getNuboVersion"), {}, this,
                QStringLiteral("onGetNuboVersionFinished"));
        },
        [this, call](KAwaitedCall::End) {
            // A lost call still reports the version last learned, which may be empty. The shared
            // holder is needed because this lambda is created before launch() has returned the
            // call whose id it reports.
            emit sigGetNuboVersionFinished(*call ? (*call)->callId() : QString(), cloudVersion);
        });
    return *call ? (*call)->callId() : QString();
}

QString KNuboIpcClient::getCloudFileInfo(const QString &fileId, const QString &groupId)
{
    auto call = std::make_shared<QPointer<KAwaitedCall>>();
    *call = KAwaitedCall::launch(
        this, QStringLiteral("getCloudFileInfo"),
        [this, &fileId, &groupId] {
            // The lambda holds references to the parameters, so it has to run before launch()
            // returns.
            orvix::nubo::GetCloudFileInfoArg arg;
            arg.groudId = qStringToUtf8(groupId);
            arg.fileId = qStringToUtf8(fileId);
            arg.cacheOnly = false;
            arg.subFileInfo = false;
            return asyncCallEx(QStringLiteral("getCloudFileInfo"),
                QGenericArgument("GetCloudFileInfoArg", &arg), this,
                QStringLiteral("onGetCloudFileInfo"));
        },
        // The receivers match their call id; empty ids tell them no file came.
        [this, call](KAwaitedCall::End) {
            emit sigGetCloudFileInfo(*call ? (*call)->callId() : QString(), QString(), QString());
        });
    return *call ? (*call)->callId() : QString();
}

void KNuboIpcClient::onGetMethodList(bool ok, QString callId, NuboIpcResult result)
{
    if (!methodListCall.take(ok, callId))
        return;
    bool support = false;
    // A failed reply, a non-zero code or the intranet version leaves support off, and the signal
    // is still sent so that the waiting request can go on.
    if (ok && result.code == 0 && !hux::kcmc::support(QStringLiteral("IntranetVersion"))) {
        for (const std::string &entry : result.values) {
            // Entries are signatures, so the open bracket is part of the test:
            // "getRoamingFileStateEx2(" would not pass.
            if (QString::fromStdString(entry).startsWith(
                    QLatin1String("getRoamingFileStateEx("), Qt::CaseInsensitive)) {
                support = true;
                break;
            }
        }
    }
    emit sigSupportNewShare(support);
}

void KNuboIpcClient::onGetCloudFileInfo(bool ok, QString callId, GetCloudFileInfoResult result)
{
    if (!KAwaitedCall::taking(this, ok, callId))
        return;
    emit sigGetCloudFileInfo(
        callId, QString::fromStdString(result.fileId), QString::fromStdString(result.groupId));
}

void KNuboIpcClient::onGetNuboVersionFinished(bool ok, QString callId, NuboIpcResult result)
{
    if (!KAwaitedCall::taking(this, ok, callId))
        return;
    // After a failure the version from an earlier answer stays and is the one reported below.
    if (ok && result.code == 0) {
        const auto found = result.result.find("nuboVersion");
        if (found != result.result.end())
            cloudVersion = QString::fromStdString(found->second);
    }
    emit sigGetNuboVersionFinished(callId, cloudVersion);
}

// Judges by the presence of a named mutex, without calling the process. Packaged and unpackaged
// hosts look for different names.
bool KNuboIpcClient::isCloudProcessRunning() const
{
    const char *name = isPackagedProcess() ? packagedCloudProcessMutex : cloudProcessMutex;
    return win::namedMutexExists(QString::fromLatin1(name));
}

// With the feature on, the account proxy does the login and the three parameters are not used;
// this branch returns even when there is no proxy. Otherwise a command line is built and given to
// the cloud process, either at its start or as a notification if it is already running.
void KNuboIpcClient::login(const QString &extra, const QString &adType, const QString &loginSrc)
{
    if (hux::kcmc::support(QStringLiteral("NewShareCloudSvrLogin"))) {
        KCoreApplication *application = KCoreApplication::instance();
        if (KCloudSvrProxy *proxy = application ? application->getAccountSDK() : nullptr)
            proxy->login(0, QString(), QString());
        return;
    }

    QString command = QStringLiteral("zeqnubo://type=openWebsite&jsStr=logintype:select");
    if (!extra.isEmpty())
        command += QLatin1Char('|') + extra;
    const QString appName
        = QCoreApplication::instance() ? QCoreApplication::applicationName() : QString();
    const QString source = loginSrc.isEmpty() ? QStringLiteral("orvix") : loginSrc;
    // With application name "Host" and no loginSrc this adds
    // "|loginSrc:Host_____orvix|appName:Host".
    command += QStringLiteral("|loginSrc:") + appName + QStringLiteral("_____") + source
        + QStringLiteral("|appName:") + appName;

    QStringList parts { command };
    if (!adType.isEmpty())
        parts << QStringLiteral("adType=") + adType;
    const QString commandLine = parts.join(QLatin1Char(' '));

    // One step for all hosts of the host home: two hosts that ask at once start one cloud
    // process, and the second one's command reaches it instead of a process that gives up.
    win::NamedLock startLock;
    const bool locked = startLock.open(QString::fromLatin1(cloudProcessStartLock))
        && startLock.wait(cloudProcessStartLockWaitMs);
    // Login goes on without the lock, for instance after the ten-second wait; just the protection
    // against a simultaneous start is lost then.
    if (!locked)
        KxLoggerLite::writeInfo(
            ipc::clientLogTag, QStringLiteral("login: the cloud process start lock was not taken"));
    // Tested after the wait, since another host may have started the process in the meantime. The
    // running process gets the same command, split at its spaces into separate arguments.
    if (!isCloudProcessRunning())
        NuboIpcStartNuboProcess(commandLine, false);
    else if (initIpc())
        asyncCall(
            QStringLiteral("cmdNotify"), commandLine.split(QLatin1Char(' ')), nullptr, QString());
    if (locked)
        startLock.release();
}

// The single type comes first, then the list in its own order, duplicates included: "3" and "3,5"
// give "3", "3", "5".
QStringList KNuboIpcClient::userTypes() const
{
    hux::KOrvixCloudSettings settings;
    const QString single = settings.value(QStringLiteral("usertype"), QString()).toString();
    const QString multi = settings.value(QStringLiteral("multi_usertype"), QString()).toString();
    QStringList types;
    if (!single.isEmpty())
        types << single;
    if (!multi.isEmpty())
        types << multi.split(QLatin1Char(','));
    return types;
}

// Prefers the single type, falls back to the first of the list, and gives "0" when neither is set.
QString KNuboIpcClient::userType() const
{
    const QStringList types = userTypes();
    return types.isEmpty() ? QStringLiteral("0") : types.first();
}

// Compares with forward slashes and without regard to case, against the roots of the cached login
// info. The root folder itself, given without an ending separator, does not count as under it.
bool KNuboIpcClient::isPathUnderCloudRoot(const QString &path) const
{
    QString subject = path;
    subject.replace(QLatin1Char('\\'), QLatin1Char('/'));
    KNuboIpcLoginCache cache;
    cloudSvrProxy->getUserLoginInfo(cache);
    const QStringList roots = QStringList { cache.cloudRootFolder, cache.secondCloudRootFolder }
        + cache.cloudRootFolders + cache.secondCloudRootFolders;
    for (const QString &root : roots) {
        // An empty root would turn into "/" and match almost any path.
        if (root.isEmpty())
            continue;
        if (subject.contains(withTrailingSeparator(root), Qt::CaseInsensitive))
            return true;
    }
    return false;
}

QString KNuboIpcClient::closeLinkV3(
    const QString &linkId, QObject *receiver, const QString &replySlot)
{
    return asyncCall(QStringLiteral("closeLinkV3"), QStringList { linkId }, receiver, replySlot);
}

QString KNuboIpcClient::getLightLink(
    const QString &fileId, QObject *receiver, const QString &replySlot)
{
    return asyncCall(QStringLiteral("getLightLink"), QStringList { fileId }, receiver, replySlot);
}

QString KNuboIpcClient::getFileState(
    const QStringList &args, const QStringList &, QObject *receiver, const QString &replySlot)
{
    // The keys stay with the caller, who reads the reply with them.
    return asyncCall(QStringLiteral("getFileState"), args, receiver, replySlot);
}

QString KNuboIpcClient::newFileSaveTask(
    const KFileSaveTaskInfo &task, bool flag, QObject *receiver, const QString &replySlot)
{
    // Arguments go by position: the task text, this process's id, then the flag as "true" or
    // "false".
    return asyncCall(QStringLiteral("newFileSaveTask"),
        QStringList { task.taskText(), processIdText(), flagText(flag) }, receiver, replySlot);
}

QString KNuboIpcClient::startFileDownTask(const QString &fileId, const QString &groupId,
    const QString &fileName, const QString &text4, const QString &text5, bool flag1, bool flag2,
    bool flag3, QObject *receiver, const QString &replySlot)
{
    // The first argument keeps a colon after the group id: "f" and "g" give "f:g:". The sixth is
    // fixed to "true", and the caller's three flags follow it.
    const QStringList args { QStringLiteral("%1:%2:").arg(fileId, groupId), processIdText(),
        fileName, text4, text5, QStringLiteral("true"), flagText(flag1), flagText(flag2),
        flagText(flag3) };
    return asyncCall(QStringLiteral("startFileDownTask"), args, receiver, replySlot);
}

QString KNuboIpcClient::testUpload(const QString &text1, const QString &text2,
    const QString &fileName, qint64 size, QObject *receiver, const QString &replySlot)
{
    return asyncCall(QStringLiteral("testUpload"),
        QStringList { text1, text2, fileName, QString::number(size) }, receiver, replySlot);
}

// The second parameter is ignored. No receiver is named, so the caller learns nothing of the
// outcome.
void KNuboIpcClient::showUpgradeVip(const QString &payParams, int)
{
    asyncCall(
        QStringLiteral("showUpgradeVip"), QStringList { payParams, QString() }, nullptr, QString());
}

void KNuboIpcClient::openCloudDisk(const QString &fileId, const QString &groupId)
{
    orvix::nubo::OpenCloudDiskArg arg;
    arg.fileId = qStringToUtf8(fileId);
    arg.groupId = qStringToUtf8(groupId);
    arg.openFrom = "newshare";
    // Sent without a receiver; the call id is dropped, so a failure to send goes unnoticed here.
    asyncCallEx(QStringLiteral("openCloudDisk"), QGenericArgument("OpenCloudDiskArg", &arg),
        nullptr, QString());
}

void KNuboIpcClient::refreshFolderItem(
    const QString &type, const QString &fileId, const QString &linkGroupId)
{
    nuboIpcCall(QStringLiteral("refreshFolderItem"),
        { { "type", qStringToUtf8(type) }, { "fileId", qStringToUtf8(fileId) },
            { "linkGroupId", qStringToUtf8(linkGroupId) } },
        nullptr, QString());
}

// Asks the cloud process for its save dialog and returns the call id, or an empty text when the
// library or the modal channel is not available. The call itself names no receiver: receiver and
// method are handed to the modal channel alone, so without modal and an owner they are unused.
QString KNuboIpcClient::showSaveToCloudDlg(QWidget *owner, int type, const QString &appName,
    const QString &appTabId, const QString &fileId, const QString &groupId, const QString &filePath,
    bool autoRename, int version, bool modal, const QString &title, const QString &subTitle,
    const QString &uploadText, const QString &uploadSuccessAction, const QString &reportFunction,
    const QString &reportClick, QObject *receiver, const QString &method, const QString &extraJson)
{
    // Without the library no dialog will come, so no channel may wait for one.
    if (!initIpc())
        return QString();
    QString channelName;
    // addServerWidget() fills channelName. Without an owner a modal request goes on as a non-modal
    // one, with the name left empty.
    if (modal && owner) {
        if (!KWindowModal::instance()->addServerWidget(
                owner, channelName, receiver, method, 3000, true, true)) {
            KxLoggerLite::writeInfo(ipc::clientLogTag,
                QStringLiteral("showSaveToCloudDlg faild: addServerWidget return false"));
            return QString();
        }
    }
    // Decides below whether the dialog is told a channel name to connect to.
    const bool channelOpened = !channelName.isEmpty();

    QJsonObject extraParams;
    extraParams.insert(QStringLiteral("title"), title);
    extraParams.insert(QStringLiteral("subTitle"), subTitle);
    extraParams.insert(QStringLiteral("appName"), appName);
    extraParams.insert(QStringLiteral("appTabId"), appTabId);
    extraParams.insert(QStringLiteral("fileName"), QFileInfo(filePath).fileName());
    extraParams.insert(QStringLiteral("uploadText"), uploadText);
    extraParams.insert(QStringLiteral("autoRename"), flagText(autoRename));
    extraParams.insert(QStringLiteral("uploadSuccessAction"), uploadSuccessAction);
    extraParams.insert(QStringLiteral("report_function"), reportFunction);
    extraParams.insert(QStringLiteral("report_click_source"), reportClick);
    if (channelOpened)
        extraParams.insert(QStringLiteral("connectName"), channelName);

    // Missing or broken extra JSON gives an empty object, and the dialog is then asked for without
    // these additions.
    const QJsonObject extra = parseJsonObject(extraJson);
    const QString sourceKey = QStringLiteral("CommonUploadToCloudSource");
    // The source may be an object or a text holding one; either way it is sent on as compact JSON
    // text. Any other kind of value becomes an empty object, which still receives the channel
    // name.
    if (!extra.isEmpty() && extra.contains(sourceKey)) {
        const QJsonValue member = extra.value(sourceKey);
        QJsonObject source;
        if (member.isString())
            source = parseJsonObject(member.toString());
        else if (member.isObject())
            source = member.toObject();
        // A connectName that the caller put into the source wins over the channel opened here.
        if (channelOpened && !source.contains(QStringLiteral("connectName")))
            source.insert(QStringLiteral("connectName"), channelName);
        extraParams.insert(sourceKey, compactJson(source));
    }
    // Converted through QVariant so that a number survives: 3 becomes "3", where
    // QJsonValue::toString() would give an empty text.
    if (extra.contains(QStringLiteral("Action")))
        extraParams.insert(
            QStringLiteral("Action"), extra.value(QStringLiteral("Action")).toVariant().toString());

    // The map carries text alone, so numbers are written in decimal and the extra parameters
    // travel as one JSON text inside it.
    const std::map<std::string, std::string> argMap {
        { "userId", qStringToUtf8(currentUserId()) },
        { "fileId", qStringToUtf8(fileId) },
        { "groupId", qStringToUtf8(groupId) },
        { "filePath", qStringToUtf8(filePath) },
        { "type", qStringToUtf8(QString::number(type)) },
        { "version", qStringToUtf8(QString::number(version)) },
        { "base64Result", "true" },
        { "extraParamStr", qStringToUtf8(compactJson(extraParams)) },
    };
    return nuboIpcCall(QStringLiteral("showSaveToCloudDlg"), argMap, nullptr, QString());
}
