/*
 * Turns one document into a share link and drives the dialog through signals while doing so. A
 * document already in the cloud goes through file id, existing link and, failing that, a new link;
 * a local one is first uploaded by a chain of requests and a state poll, and then joins the same
 * path. Each request has its own awaited call, whose take method filters the replies, and
 * abandoning those calls is how a restart or a timeout cuts off an older attempt. Outcomes meet in
 * onShareResult, which updates the widgets, the clipboard and the telemetry. The link text, its
 * sid, the check code and the path are shared by these steps, so the order in which they are
 * stored matters.
 */
#include "classicshare/kfilesharinglogic.h"

#include "classicshare/kshareclients.h"
#include "core/hostapphelpers.h"
#include "core/jsonhelpers.h"
#include "core/loginreaders.h"
#include "core/pageurls.h"
#include "core/settingsreaders.h"
#include "core/sharelinktexts.h"
#include "core/stringhelpers.h"
#include "hux/huxproduct.h"
#include "hux/kcmc.h"
#include "ipc/kfilesavetaskinfo.h"
#include "ipc/kfilesavetaskresult.h"
#include "ipc/kfilestaterecord.h"
#include "ipc/kfilestateresult.h"
#include "ipc/klightlinkresult.h"
#include "ipc/knuboipcclient.h"
#include "ipc/kusersecureidentityservice.h"
#include "quill/kmemberuser.h"
#include "services/telemetry/kinfocollectmanager.h"
#include "services/telemetry/ksharefiledlginfocollector.h"
#include "zeqlite/kcloudsvrproxy.h"
#include "zeqlite/klitestyle.h"
#include "zeqlite/knuboipclogincache.h"

#include <QClipboard>
#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QThreadPool>
#include <QVariant>

#include <memory>

#include <json/reader.h>

#include "nubo_types.h"

namespace {

// Default length of the link wait. The one window covers the whole chain of file id, light link,
// new link and quota query, because the timer is not restarted between those steps.
const int linkTimeoutMs = 6000;
const int identityRecheckDelayMs = 1000;
// The first state query follows the save task quickly; later ones wait 500 ms after the previous
// answer.
const int firstFileStatePollMs = 100;
const int fileStatePollMs = 500;
const int qrCodeSideDesignPx = 100;
// User types below 40 are offered an upgrade when an upload hits the size or space limit; from 40
// up they get a plain error text.
const int memberUserTypeForUpgrade = 40;
// The sizes a never-saved document of each editor gets on its save task.
const int newWriterDocumentBytes = 10927;
const int newSpreadsheetBytes = 8155;
const int newPresentationBytes = 26832;

const QString methodKey = QStringLiteral("#method#");
// The %nuboUrl% marker is sent as it stands, since no arg call is made on this text.
// linkQuotaRequest below differs: its %1 and %2 are filled with the domain and the API path before
// sending.
const QString privateSpaceRequest = QStringLiteral(
    "{\"method\":\"GET\",\"url\":\"%nuboUrl%\",\"authData\":\"/api/groups/private\","
    "\"cachePolicy\":\"serverOnly\",\"isTest\":\"true\",\"cacheDisableFilter\":\"type=myspace\"}");
const QString linkQuotaRequest = QStringLiteral(
    "{\"method\":\"GET\",\"url\":\"%1\",\"authData\":\"%2\",\"cachePolicy\":\"serverOnly\","
    "\"isTest\":\"true\",\"cacheDisableFilter\":\"\"}");

QString processIdText()
{
    return QString::number(QCoreApplication::applicationPid());
}

// The part after the last path separator of either kind.
QString fileNamePart(const QString &pathText)
{
    // On Windows the backslashes are turned into slashes first, so D:\work\plan.docx gives
    // plan.docx. A path that ends in a separator gives an empty name.
    return QFileInfo(QDir::fromNativeSeparators(pathText)).fileName();
}

// The JSON text of an "authHttpCall" reply's "response" field.
[[nodiscard]] bool parseResponse(const KRpcResponse &reply, Json::Value *root)
{
    // The reader works on raw pointers into this string, so it has to stay alive until parse
    // returns. A reply without the field gives an empty text, which does not parse, and the
    // function returns false.
    const std::string response = qStringToUtf8(reply.values.value(QStringLiteral("response")));
    Json::CharReaderBuilder builder;
    std::string errors;
    std::unique_ptr<Json::CharReader> reader(builder.newCharReader());
    return reader->parse(response.data(), response.data() + response.size(), root, &errors);
}

int userType()
{
    return KMemberUser::instance()->getUserType(true);
}

} // namespace

// Sorts the document into one of three kinds (in the cloud, local, or not yet saved), wires the
// timers and calls, and picks the suffix for a new document. No link is requested here; that
// begins with startShare.
KFileSharingLogic::KFileSharingLogic(QObject *parent, const QString &fileId,
    const QString &fileName, const QString &filePath, const QString &appName, qint64 fileSize,
    qint64 lastModifyTime, bool firstShowSetting, qint64 tabId, bool useDriveDomain,
    const QString &defaultSuffix)
    : QObject(parent)
    , cloudFileId(fileId)
    , path(filePath)
    , defaultSuffix(defaultSuffix)
    , fileSize(fileSize)
    , lastModifyTime(lastModifyTime)
    , firstShowSetting(firstShowSetting)
    , tabId(tabId)
    , useDriveDomain(useDriveDomain)
    , linkWaitMs(linkTimeoutMs)
    , fileIdCall(QStringLiteral("getFileIdByFilePath"), this)
    , lightLinkCall(QStringLiteral("getLightLink"), this)
    , makeLinkCall(QStringLiteral("makeLinkV3"), this)
    , linkQuotaCall(QStringLiteral("authHttpCall create_info"), this)
    , changeSettingCall(QStringLiteral("changeLinkSetting"), this)
    , checkCodeCall(QStringLiteral("setLinkChkCode"), this)
    , testUploadCall(QStringLiteral("testUpload"), this)
    , privateInfoCall(QStringLiteral("authHttpCall groups/private"), this)
    , saveTaskCall(QStringLiteral("newFileSaveTask"), this)
    , officeSaveCall(QStringLiteral("notifyAllClientActionsMap"), this)
    , cacheCopyCall(QStringLiteral("copyFileToCloudCache"), this)
    , fileStateCall(QStringLiteral("getFileState"), this)
{
    // Has to come first: isCloudFile and the suffix choice below need the bare app name without
    // its entry part. The plain name is the parameter, this->appName the member.
    splitAppName(appName, &this->appName, &entrySource);
    name = fileNamePart(fileName.isEmpty() ? filePath : fileName);
    // A given file id settles the matter: the document is in the cloud and cannot be new. Without
    // one the path decides, and a path with no file behind it counts as a new document.
    if (!cloudFileId.isEmpty()) {
        cloudFile = true;
        isNewFile = false;
    } else {
        cloudFile = isCloudFile(this->appName, path);
        isNewFile = !QFileInfo::exists(path);
    }

    // Each timer fires once per start. The poll timer is started again only after a state reply
    // has been handled, so two state queries from it do not overlap.
    fileStatePollTimer.setSingleShot(true);
    linkTimer.setSingleShot(true);
    identityTimer.setSingleShot(true);
    connect(&fileStatePollTimer, &QTimer::timeout, this, &KFileSharingLogic::onGetFileStateTrigger);
    connect(&linkTimer, &QTimer::timeout, this, &KFileSharingLogic::onGetCloudLinkTimeOut);
    connect(&identityTimer, &QTimer::timeout, this, &KFileSharingLogic::onIdentityTimeOut);
    // A request that ends without a reply takes the road its failed reply takes.
    connect(&fileIdCall, &KAwaitedCall::lost, this,
        [this](KAwaitedCall::End end) { onLinkStepLost(end, tr("Get fileid ipc failed,")); });
    connect(&lightLinkCall, &KAwaitedCall::lost, this,
        [this](KAwaitedCall::End end) { onLinkStepLost(end, tr("onGetLightLink ipc failed,")); });
    connect(&makeLinkCall, &KAwaitedCall::lost, this,
        [this](KAwaitedCall::End end) { onLinkStepLost(end, tr("onMakeLinkV3 ipc failed,")); });
    connect(&linkQuotaCall, &KAwaitedCall::lost, this,
        [this](KAwaitedCall::End end) { onLinkStepLost(end, tr("onGetUserLinkInfo failed,")); });
    // The two setting calls belong to neither the link wait nor the upload wait, so their loss is
    // reported without stopping either of them. The upload calls below go through failUpload
    // instead, which ends the whole upload.
    connect(&changeSettingCall, &KAwaitedCall::lost, this,
        [this] { onShareResult(false, 0, tr("onChangeLinkSetting ipc failed,"), false); });
    connect(&checkCodeCall, &KAwaitedCall::lost, this,
        [this] { onShareResult(false, 0, tr("onSetLinkChkCode ipc failed,"), false); });
    connect(&testUploadCall, &KAwaitedCall::lost, this,
        [this] { failUpload(tr("onTestUploadCompleted ipc failed,")); });
    connect(&privateInfoCall, &KAwaitedCall::lost, this,
        [this] { failUpload(tr("onGetPrivateInfo ipc failed,")); });
    connect(&saveTaskCall, &KAwaitedCall::lost, this,
        [this] { failUpload(tr("onNewFileSaveTask ipc failed,")); });
    connect(&officeSaveCall, &KAwaitedCall::lost, this,
        [this] { failUpload(tr("notiy office save error,")); });
    connect(&cacheCopyCall, &KAwaitedCall::lost, this,
        [this] { failUpload(tr("notiy copy to upload path error,")); });
    connect(&fileStateCall, &KAwaitedCall::lost, this,
        [this] { failUpload(tr("onGetFileStateFinished ipc error,")); });
    if (QObject *events = KNuboIpcClient::instance()->ipcEventObject()) {
        // The event source is known only as a QObject, so the connection is made by signature
        // text. The compiler does not check it: a change to the slot's parameters must be repeated
        // here, or the connect fails at run time.
        connect(events, SIGNAL(signal_notifyActionsMapForShareFile(QMap<QString, QString>)), this,
            SLOT(onNotifyActionsMapForShareFile(QMap<QString, QString>)));
    }
    KUserSecureIdentityService *identity = KUserSecureIdentityService::instance();
    connect(identity, &KUserSecureIdentityService::sigIdentityStateUpdated, this,
        &KFileSharingLogic::onIdentityStateUpdated);
    connect(identity, &KUserSecureIdentityService::sigVerificationFinish, this,
        &KFileSharingLogic::onVerificationFinish);

    // An orvix document takes the caller's default suffix, or docx when that is empty; tabo and
    // dekk have fixed ones. For another app targetSuffix stays empty, and startUpload then leaves
    // the name alone.
    if (this->appName.compare(QLatin1String("orvix"), Qt::CaseInsensitive) == 0)
        targetSuffix = defaultSuffix.isEmpty() ? QStringLiteral("docx") : defaultSuffix;
    else if (this->appName.compare(QLatin1String("tabo"), Qt::CaseInsensitive) == 0)
        targetSuffix = QStringLiteral("xlsx");
    else if (this->appName.compare(QLatin1String("dekk"), Qt::CaseInsensitive) == 0)
        targetSuffix = QStringLiteral("pptx");

    sendUploadRightNow();
    sendUploadRightNow();
}

KFileSharingLogic::~KFileSharingLogic() = default;

// Takes effect at the next startLinkTimer; a wait that is already running keeps the length it was
// started with.
void KFileSharingLogic::setLinkTimeout(int milliseconds)
{
    linkWaitMs = milliseconds;
}

// Splits at the first colon: "orvix:toolbar" gives app "orvix" and entry "toolbar", and "a:b:c"
// gives "a" and "b:c". Without a colon both results are the whole text.
void KFileSharingLogic::splitAppName(const QString &appText, QString *app, QString *entry)
{
    // Both parts are taken before either is stored: app may be the text itself.
    const int colon = appText.indexOf(QLatin1Char(':'));
    const QString appPart = colon < 0 ? appText : appText.left(colon);
    const QString entryPart = colon < 0 ? appText : appText.mid(colon + 1);
    *app = appPart;
    *entry = entryPart;
}

// Does nothing for a document that has no file on disk yet. The call names no receiver, so no
// reply is awaited and a failure does not reach the dialog.
void KFileSharingLogic::sendUploadRightNow()
{
    if (path.isEmpty() || !QFileInfo::exists(path))
        return;
    KNuboIpcClient::instance()->asyncCall(
        QStringLiteral("uploadRightNow"), QStringList { QString(), path }, nullptr, QString());
}

// Entry point for a first attempt and for a full retry. It drops the waits of both chains before
// choosing one, so a late reply of the earlier attempt cannot mix with the new one.
void KFileSharingLogic::startShare()
{
    resultOk = false;
    resultFromUpload = false;
    closedLinkReset = false;
    // A start replaces whatever the last one still waited for.
    endLinkWait();
    // The upload chain has a poll timer of its own; left running, it could report on the old task
    // in the middle of the new attempt.
    endUploadWait();
    emit uiShowUrlDescription(false, tr("Prepare the sharing link"));
    if (cloudFile) {
        resultFromUpload = false;
        emit uiShowMaskWidget(true, tr("Getting the sharing-link ..."));
        startLinkTimer();
        getLink();
        return;
    }
    startUpload();
}

QString KFileSharingLogic::fileId() const
{
    return cloudFileId;
}

QString KFileSharingLogic::groupId() const
{
    return QString();
}

void KFileSharingLogic::viewFolder() { }

bool KFileSharingLogic::isFolder() const
{
    return false;
}

// Asks for the link again without an upload. Clearing closedLinkReset allows one more automatic
// replacement of a closed link, as this counts as a new user action.
void KFileSharingLogic::refreshLink()
{
    closedLinkReset = false;
    getLink();
}

// Call this before starting a request, not after: it begins by abandoning the four link calls and
// would drop a request just sent. It also clears linkTimedOut, without which
// onNotifyActionsMapForShareFile would go on ignoring link events.
void KFileSharingLogic::startLinkTimer()
{
    endLinkWait();
    linkTimedOut = false;
    linkTimer.start(linkWaitMs);
}

// Ends the wait quietly: the timer and the four link calls stop, but no result is reported.
// Callers follow it with onShareResult or carry on with the link they received.
void KFileSharingLogic::endLinkWait()
{
    linkTimer.stop();
    fileIdCall.abandon();
    lightLinkCall.abandon();
    makeLinkCall.abandon();
    linkQuotaCall.abandon();
}

// A call that timed out is treated like the link timer running out, which also sets linkTimedOut
// so that a late event is ignored. Another kind of loss is reported with the text of the step that
// failed.
void KFileSharingLogic::onLinkStepLost(KAwaitedCall::End end, const QString &failure)
{
    if (end == KAwaitedCall::TimedOut) {
        onGetCloudLinkTimeOut();
        return;
    }
    endLinkWait();
    onShareResult(false, 0, failure, false);
}

// Starts the link chain for a cloud document and also follows a finished upload, hence the
// progress of 100. A known file id skips the lookup by path.
void KFileSharingLogic::getLink()
{
    resultFromUpload = false;
    emit uiShowMaskWidget(true, tr("Getting the sharing-link ..."));
    startLinkTimer();
    emit uiShowUploadProgress(100);
    if (!cloudFileId.isEmpty())
        requestLightLink();
    else
        requestFileIdByPath();
}

void KFileSharingLogic::requestFileIdByPath()
{
    // With this company version and the intranet feature the file is looked up under an extra
    // suffix: plan.docx becomes plan.docx.dsps. The member itself changes, and the suffix test
    // keeps a second call from adding it twice.
    if (hux::kcmc::intValue(QStringLiteral("CompanyVersionID")) == 1
        && hux::kcmc::support(QStringLiteral("IntranetVersion")) && !path.isEmpty()
        && fileSuffix(path) != QLatin1String("dsps"))
        path += QStringLiteral(".dsps");
    fileIdCall.start([this] {
        // QGenericArgument holds just a pointer to arg and a type name, so arg must outlive the
        // asyncCallEx call. The name is plain text that the compiler does not compare with the
        // type of arg.
        orvix::nubo::GetFileIdByFilePathArg arg;
        arg.currentFilePath = qStringToUtf8(path);
        return KNuboIpcClient::instance()->asyncCallEx(QStringLiteral("getFileIdByFilePath"),
            QGenericArgument("GetFileIdByFilePathArg", &arg), this,
            QStringLiteral("onGetFileIdByFilePath"));
    });
}

void KFileSharingLogic::onGetFileIdByFilePath(
    bool ok, QString callId, GetFileIdByFilePathResult result)
{
    if (!fileIdCall.take(ok, callId))
        return;
    if (!ok) {
        endLinkWait();
        onShareResult(false, 0, tr("Get fileid ipc failed,"), false);
        return;
    }
    // An empty id is not tested here; requestLightLink rejects it together with the other ids that
    // are not numbers.
    cloudFileId = utf8ToQString(result.fileId);
    requestLightLink();
}

// Asks for an existing link, provided the id is a nonzero decimal number. An empty text, "0" or
// "abc" fails that test and takes the way out below.
void KFileSharingLogic::requestLightLink()
{
    resultFromUpload = false;
    emit uiShowMaskWidget(true, tr("Getting the sharing-link ..."));
    bool numeric = false;
    const qulonglong id = cloudFileId.toULongLong(&numeric);
    if (numeric && id != 0) {
        lightLinkCall.start([this] {
            return KNuboIpcClient::instance()->getLightLink(
                cloudFileId, this, QStringLiteral("onGetLightLink"));
        });
        return;
    }
    // The id is unusable. If the path leads to a file, the document is treated as local from here
    // on and startShare takes the upload road; without a file there is nothing to send, and the
    // attempt fails.
    endLinkWait();
    if (QFileInfo::exists(path)) {
        cloudFile = false;
        startShare();
        return;
    }
    onShareResult(false, 0, tr("fileid is not standard,"), false);
}

// Stores an existing link or moves on to making one. The link timer is left running when a new
// link is requested, so both steps share the same window.
void KFileSharingLogic::onGetLightLink(bool ok, QString callId, KRpcResponse reply)
{
    if (!lightLinkCall.take(ok, callId))
        return;
    if (!ok) {
        endLinkWait();
        onShareResult(false, 0, tr("onGetLightLink ipc failed,"), false);
        return;
    }
    KLightLinkResult result;
    if (!result.parse(reply) || result.sid.isEmpty()) {
        // No usable link came back. A code below 1 is read as "no link yet" and leads to a new
        // one; a code of 1 or more is a real refusal, shown with the reply's own message.
        if (result.code < 1) {
            makeLinkV3();
            return;
        }
        endLinkWait();
        onShareResult(false, 0, result.errormsg, false);
        return;
    }
    // Has to be set before the closed test, because describeFailure uses it to decide whether a
    // closed link may be replaced automatically.
    notCreator = result.creatorId != currentUserId();
    if (result.status.compare(QLatin1String("close"), Qt::CaseInsensitive) == 0) {
        linkClosed = true;
        endLinkWait();
        onShareResult(false, 0,
            isFolder() ? tr("Folder link is closed,") : tr("This link is closed,"), false);
        return;
    }
    endLinkWait();
    linkText = linkUrlPrefix() + result.sid;
    driveLinkText = driveUrlPrefix() + result.sid;
    linkCheckCode = result.checkCode;
    linkSid = result.sid;
    linkPermission = result.permission;
    linkRanges = result.ranges;
    linkExpirePeriod = result.expire_period;
    publishLinkOrMask();
}

// Prefix of the link that is shown and copied. With the drive domain in use, an empty "drive"
// address falls back to "cp"; otherwise the link is built on "pan" with the shorter /l/ path.
QString KFileSharingLogic::ownLinkUrlPrefix() const
{
    if (useDriveDomain) {
        QString base = domainUrl(QStringLiteral("drive"));
        if (base.isEmpty())
            base = domainUrl(QStringLiteral("cp"));
        return base + QStringLiteral("/view/l/");
    }
    return domainUrlWithPath(QStringLiteral("pan"), QStringLiteral("/l/"));
}

// Prefix of the link behind the QR code. It uses the drive domain whatever useDriveDomain says, so
// the coded link and the copied one can differ.
QString KFileSharingLogic::driveViewUrl() const
{
    return domainUrlWithPath(QStringLiteral("drive"), QStringLiteral("/view/l/"));
}

QString KFileSharingLogic::linkUrlPrefix()
{
    return ownLinkUrlPrefix();
}

QString KFileSharingLogic::driveUrlPrefix()
{
    return driveViewUrl();
}

QString KFileSharingLogic::sourceQuery() const
{
    return shareSourceQuery(entrySource, ShareQueryRule());
}

// Last step for a link that was found or made. linkSid must already be stored, since unblockLink
// builds both link texts from it.
void KFileSharingLogic::publishLinkOrMask()
{
    if (identityRequiredFor(QStringLiteral("identity_level"))) {
        holdLinkForIdentity(ownLinkUrlPrefix());
        return;
    }
    // A mask of an earlier attempt goes with it: the gate may have been lifted meanwhile.
    unblockLink();
}

// Decides whether the link must be held back. Level 0, or level 1 without pass_identity, leaves
// the decision to the identity service; level 1 with the pass, or another level such as the
// default 2, returns false at once.
bool KFileSharingLogic::identityRequiredFor(const QString &levelKey) const
{
    const QString userId = currentUserId();
    const int level = readCloudSetting(levelKey, 2).toInt();
    const bool pass = readCloudSettingValue(QStringLiteral("usercenter/") + userId,
                          QStringLiteral("pass_identity"), false)
                          .compare(QLatin1String("true"), Qt::CaseInsensitive)
        == 0;
    if (level != 0 && !(level == 1 && !pass))
        return false;
    KUserSecureIdentityService *identity = KUserSecureIdentityService::instance();
    return identity->needVerify() && !identity->isVerified(userId);
}

// Shows the prefix followed by asterisks in place of the sid. linkSid keeps its value, so
// unblockLink can rebuild the real link later without asking the cloud again.
void KFileSharingLogic::holdLinkForIdentity(const QString &pagePrefix)
{
    identityBlocked = true;
    driveLinkText.clear();
    linkText = pagePrefix + QStringLiteral("********");
    onShareResult(false, 0, tr("You need to authenticate before share,"), false);
}

void KFileSharingLogic::makeLinkV3()
{
    // Read when the link event arrives: only a newly made link gets the default permission and the
    // created message.
    makingNewLink = true;
    sendMakeLink(false);
}

// With reset false the cloud is asked for a link, with reset true for a fresh one in place of the
// present one. The file is named by both path and id.
void KFileSharingLogic::sendMakeLink(bool reset)
{
    makeLinkCall.start([this, reset] {
        orvix::nubo::MakeLinkV3Arg arg;
        arg.filePath = qStringToUtf8(path);
        arg.fileId = qStringToUtf8(cloudFileId);
        arg.bReset = reset;
        return KNuboIpcClient::instance()->asyncCallEx(QStringLiteral("makeLinkV3"),
            QGenericArgument("MakeLinkV3Arg", &arg), this, QStringLiteral("onMakeLinkV3"));
    });
}

void KFileSharingLogic::onMakeLinkV3(bool ok, QString callId, MakeLinkV3Result)
{
    // The link itself comes as an event; the reply tells only whether the request failed.
    if (!makeLinkCall.take(ok, callId) || ok)
        return;
    endLinkWait();
    onShareResult(false, 0, tr("onMakeLinkV3 ipc failed,"), false);
}

// Replaces the link of the document. resetPending stays set until copyLink, which then words its
// tip as a reset.
void KFileSharingLogic::resetLink()
{
    resetPending = true;
    resultFromUpload = false;
    emit uiShowMaskWidget(true, tr("Getting the sharing-link ..."));
    startLinkTimer();
    bool reset = true;
    // A closed link is not reset but requested as a new one. Setting makingNewLink therefore gives
    // it the default permission when it arrives, while an ordinary reset leaves the permission
    // alone.
    if (linkClosed) {
        linkClosed = false;
        reset = false;
        makingNewLink = true;
    }
    sendMakeLink(reset);
}

// Receives the results that the plain replies do not carry: new links, changed permissions and
// check codes. Maps without a method, or with a method not handled here, are ignored.
void KFileSharingLogic::onNotifyActionsMapForShareFile(const QMap<QString, QString> &map)
{
    if (!map.contains(methodKey))
        return;
    const QString method = map.value(methodKey);
    if (method.compare(QLatin1String("makeLinkV3"), Qt::CaseInsensitive) == 0) {
        const QString eventFileId = map.value(QStringLiteral("fileId"));
        // An event may concern another document or come after the timeout, so it counts only with
        // a nonempty, equal file id and while the wait has not timed out.
        if (eventFileId.isEmpty() || eventFileId != cloudFileId || linkTimedOut)
            return;
        // The event is the request's answer: a reply that comes after it tells nothing more.
        makeLinkCall.abandon();
        const QString sid = map.value(QStringLiteral("sid"));
        if (sid.isEmpty()) {
            KNuboIpcLoginCache login;
            if (KCloudSvrProxy *account = KNuboIpcClient::instance()->cloudSvr())
                account->getUserLoginInfo(login);
            // No sid means that no link was made. An account number that is zero or not a number
            // leads to a quota query, which may find the link limit reached; the link timer keeps
            // running meanwhile. Other accounts get the event's own code and message.
            if (login.accountNumber.toULongLong() == 0) {
                requestUserLinkInfo();
                return;
            }
            endLinkWait();
            const QString message = map.value(QStringLiteral("errormsg"));
            onShareResult(false, map.value(QStringLiteral("code")).toInt(),
                message.isEmpty() ? tr("onMakeLinkV3 parse false,") : message, false);
            return;
        }
        if (map.value(QStringLiteral("status")).compare(QLatin1String("close"), Qt::CaseInsensitive)
            == 0) {
            linkClosed = true;
            endLinkWait();
            onShareResult(false, 0,
                isFolder() ? tr("Folder link is closed,") : tr("This link is closed,"), false);
            return;
        }
        linkText = linkUrlPrefix() + sid;
        driveLinkText = driveUrlPrefix() + sid;
        linkCheckCode = map.value(QStringLiteral("checkCode"));
        // Must be stored before setLinkPermission below, which sends linkSid as the link to
        // change.
        linkSid = sid;
        linkGroupId = map.value(QStringLiteral("groupid"));
        endLinkWait();
        if (makingNewLink) {
            makingNewLink = false;
            // A new link is writable or read-only by the default setting. With the intranet
            // feature the event decides: "write" makes it writable, another value read-only.
            bool writable = isDefaultShareEditable();
            if (hux::kcmc::support(QStringLiteral("IntranetVersion")))
                writable = map.value(QStringLiteral("permission")) == QLatin1String("write");
            setLinkPermission(writable);
            // Runs before publishLinkOrMask, so the message carries the plain link, without the
            // source query that unblockLink appends and without the mask.
            if (isShareCreateMsgSupported())
                sendCreateMessage();
        }
        publishLinkOrMask();
        return;
    }
    if (method.compare(QLatin1String("changeLinkSetting"), Qt::CaseInsensitive) == 0) {
        const QString sid = map.value(QStringLiteral("linkSid"));
        // Compared with the sid saved at the request, not with linkSid, which may have changed
        // since. An empty sid never matches.
        if (sid.isEmpty() || sid != changeSettingSid)
            return;
        linkPermission = map.value(QStringLiteral("permission"));
        emit uiShowLinkPermission(linkPermission);
        return;
    }
    if (method.compare(QLatin1String("setLinkChkCode"), Qt::CaseInsensitive) == 0) {
        const QString sid = map.value(QStringLiteral("linkSid"));
        if (sid.isEmpty() || sid != checkCodeSid)
            return;
        // The new code has to be stored before copyLink, which puts it on the clipboard and
        // chooses its tip by it. An empty code means that the password is off.
        linkCheckCode = map.value(QStringLiteral("chkcode"));
        copyLink();
        emit uiShowCheckCode(linkCheckCode);
    }
}

// Acts only while a link is held back; without that test an identity change before the first link
// would publish an address with an empty sid.
void KFileSharingLogic::onIdentityStateUpdated()
{
    if (!identityBlocked)
        return;
    KUserSecureIdentityService *identity = KUserSecureIdentityService::instance();
    // State 1, or no need to verify any more, releases the link. In the remaining cases the
    // request to authenticate is shown again and the mask stays.
    if (identity->state() != 1 && identity->needVerify()) {
        onShareResult(false, 0, tr("You need to authenticate before share,"), false);
        return;
    }
    unblockLink();
}

// Rebuilds both texts from linkSid instead of editing the stored ones, as linkText may hold the
// mask. Only the copied link gets the source query; the one for the QR code stays plain.
void KFileSharingLogic::unblockLink()
{
    identityBlocked = false;
    linkText = ownLinkUrlPrefix() + linkSid + sourceQuery();
    driveLinkText = driveViewUrl() + linkSid;
    onShareResult(true, 0, QString(), false);
}

// The identity state is read again after 1000 ms, not at once. Another finish signal within that
// time restarts the timer, so one recheck follows the last signal.
void KFileSharingLogic::onVerificationFinish()
{
    identityTimer.start(identityRecheckDelayMs);
}

void KFileSharingLogic::onIdentityTimeOut()
{
    onIdentityStateUpdated();
}

// The flag stays set until startLinkTimer runs again, so a link event that arrives after the
// failure was shown cannot overwrite it.
void KFileSharingLogic::onGetCloudLinkTimeOut()
{
    endLinkWait();
    linkTimedOut = true;
    onShareResult(false, 0, tr("Get Cloud link timeout,"), false);
}

void KFileSharingLogic::changeLinkSetting(
    const QString &range, const QString &permission, const QString &period)
{
    // The event that confirms the change is matched against this copy, so it is recognised even
    // for a link that linkSid no longer names, and one for an unrelated link is not.
    changeSettingSid = linkSid;
    changeSettingCall.start([this, range, permission, period] {
        orvix::nubo::ChangeLinkSettingArg arg;
        arg.linkSid = qStringToUtf8(linkSid);
        arg.range = qStringToUtf8(range);
        arg.permission = qStringToUtf8(permission);
        arg.period = qStringToUtf8(period);
        return KNuboIpcClient::instance()->asyncCallEx(QStringLiteral("changeLinkSetting"),
            QGenericArgument("ChangeLinkSettingArg", &arg), this,
            QStringLiteral("onChangeLinkSetting"));
    });
}

// Sends an empty range and period, so the permission is the one setting that carries a value.
void KFileSharingLogic::setLinkPermission(bool writable)
{
    changeLinkSetting(
        QString(), writable ? QStringLiteral("write") : QStringLiteral("read"), QString());
}

void KFileSharingLogic::setCheckCode(bool on)
{
    // Kept for the same purpose as changeSettingSid: the setLinkChkCode event is accepted only for
    // this sid.
    checkCodeSid = linkSid;
    checkCodeCall.start([this, on] {
        orvix::nubo::SetLinkChkCodeArg arg;
        arg.linkSid = qStringToUtf8(linkSid);
        arg.bChkCode = on;
        return KNuboIpcClient::instance()->asyncCallEx(QStringLiteral("setLinkChkCode"),
            QGenericArgument("SetLinkChkCodeArg", &arg), this, QStringLiteral("onSetLinkChkCode"));
    });
}

// The new values come as events; the replies tell only whether a request failed.
void KFileSharingLogic::onChangeLinkSetting(bool ok, QString callId, ChangeLinkSettingResult)
{
    // take stands first so that a successful reply also ends the wait; in the other order the call
    // would stay open after success.
    if (changeSettingCall.take(ok, callId) && !ok)
        onShareResult(false, 0, tr("onChangeLinkSetting ipc failed,"), false);
}

void KFileSharingLogic::onSetLinkChkCode(bool ok, QString callId, SetLinkChkCodeResult)
{
    if (checkCodeCall.take(ok, callId) && !ok)
        onShareResult(false, 0, tr("onSetLinkChkCode ipc failed,"), false);
}

// Both chains report here. Success shows the link and failure clears it, with one exception: a
// link held for identity keeps its masked text, permission and check code for the moment it is
// released.
void KFileSharingLogic::onShareResult(bool ok, int code, const QString &message, bool fromUpload)
{
    if (ok) {
        closedLinkReset = false;
        updateQrCode();
        emit uiShowLinkPermission(linkPermission);
        emit uiShowCheckCode(linkCheckCode);
        emit uiShowLightLink(linkText);
        emit uiShowFileInfo(name, path);
        emit uiShowMaskWidget(false, tr("Getting the sharing-link success."));
        // After an upload the link is not known yet; getLink fetches it next, and its own result
        // does the copying.
        if (!fromUpload)
            copyLink();
    } else {
        // The message text doubles as the failure's key. The same source string is used in
        // holdLinkForIdentity, onIdentityStateUpdated and describeFailure; changing it in one
        // place only would make a held link lose its mask and settings.
        const bool authenticate = message == tr("You need to authenticate before share,");
        emit uiShowFileInfo(name, path);
        // Cleared before the QR code is updated, so that the placeholder replaces a code that
        // would still lead to the link.
        driveLinkText.clear();
        updateQrCode();
        if (!authenticate)
            linkText.clear();
        // The link's permission and password wait behind the identity check; only what is
        // shown meanwhile is taken away.
        if (authenticate) {
            emit uiShowLinkPermission(QStringLiteral("download"));
            emit uiShowCheckCode(QString());
        } else {
            linkPermission = QStringLiteral("download");
            linkCheckCode.clear();
            emit uiShowLinkPermission(linkPermission);
            emit uiShowCheckCode(linkCheckCode);
        }
        emit uiShowLightLink(linkText);
        // Comes before describeFailure, which may start a reset of a closed link; that raises the
        // mask again, and in the other order this line would hide it.
        emit uiShowMaskWidget(false, tr("Getting the sharing-link failed."));
        describeFailure(code, message, fromUpload);
    }
    reportShareResult(ok, code, message, fromUpload);
}

// Chooses the text and the action word for a failure. Upload failures go by code, link failures
// mostly by comparing the translated message, so those messages must match the ones passed in
// exactly, trailing comma included.
void KFileSharingLogic::describeFailure(int code, const QString &message, bool fromUpload)
{
    const QString driveName = hux::product::getORVIXDriveShortName();
    if (fromUpload) {
        const bool member = userType() >= memberUserTypeForUpgrade;
        if (code == 19 && !member) {
            emit uiShowUrlDescription(true, tr("File size limit,"), tr("please upgrade vip"),
                QStringLiteral("upgradevip"), tr(" then can upload bigger file."));
        } else if (code == 32 && !member) {
            emit uiShowUrlDescription(true, tr("%1 space not enough,").arg(driveName),
                tr("please upgrade vip"), QStringLiteral("upgradevip"),
                tr(" to get more upload space."));
        } else if (code == 19) {
            // Members also land here, since the two branches with an upgrade offer are tried first
            // and demand a lower user type.
            emit uiShowUrlDescription(true, tr("File size is too big"));
        } else if (code == 32) {
            emit uiShowUrlDescription(true,
                tr("%1 space not enough, please clean some file then").arg(driveName), tr("retry"),
                QStringLiteral("retry"));
        } else if (code == 28
            || message
                == QString::fromUtf8("\xe6\x96\x87\xe4\xbb\xb6\xe5\x90\x8d\xe4\xb8\x8d\xe8"
                                     "\x83\xbd\xe8\xb6\x85\xe8\xbf\x87"
                                     "240\xe4\xb8\xaa\xe5\xad\x97\xe7\xac\xa6")) {
            // Reached by code 28 or by a message equal to the text above. That literal is split
            // before 240 because a hex escape takes in the hex digits that follow it.
            emit uiShowUrlDescription(true, tr("Upload file name is too long"));
        } else if (code == 29 || code == 30) {
            emit uiShowUrlDescription(true, tr("Upload file name is wrongful"));
        } else if (code == 18) {
            emit uiShowUrlDescription(true, tr("Cannot upload empty file"));
        } else {
            // Codes without a branch of their own show the message they came with, or a general
            // text when it is empty, and offer a retry.
            emit uiShowUrlDescription(true, message.isEmpty() ? tr("Upload failed,") : message,
                tr("please retry"), QStringLiteral("retry"));
        }
        return;
    }
    if (code == 17) {
        emit uiShowUrlDescription(true, tr("Share link count limit,"), tr("please upgrade vip"),
            QStringLiteral("upgradevip"), tr(" then can share more link."));
        return;
    }
    if (message == tr("This link is closed,") || message == tr("This link is expired,")) {
        if (!notCreator && !closedLinkReset) {
            // Replaced once per user action: a cloud that keeps answering "closed" would
            // otherwise be asked again and again.
            closedLinkReset = true;
            // Returns at once because the new request has already put up its own mask and text; a
            // failure text shown now would cover them.
            resetLink();
            return;
        }
        // Someone else's link is not replaced, so no retry is offered. left() removes the final
        // comma: "This link is closed," is shown as "This link is closed".
        if (notCreator) {
            emit uiShowUrlDescription(true, message.left(message.size() - 1));
            return;
        }
        emit uiShowUrlDescription(
            true, message.left(message.size() - 1), tr("please retry"), QStringLiteral("retry"));
        return;
    }
    // The wording depends on the suffix of the name: documents and other files have separate
    // texts, with the same action word.
    if (message == tr("You need to authenticate before share,")) {
        emit uiShowUrlDescription(true,
            isDocumentSuffix(fileSuffix(name))
                ? tr("You need to authenticate before share document,")
                : tr("You need to authenticate before share file,"),
            tr("please authenticate"), QStringLiteral("authenticate"));
        return;
    }
    // A message that contains "network error" anywhere is cut down to one translated text, which
    // hides the details around it; an empty message becomes a general failure.
    QString text = message;
    if (text.contains(QLatin1String("network error")))
        text = tr("network error,");
    else if (text.isEmpty())
        text = tr("Make link failed,");
    emit uiShowUrlDescription(true, text, tr("please retry"), QStringLiteral("retry"));
}

void KFileSharingLogic::reportShareResult(
    bool ok, int code, const QString &message, bool fromUpload)
{
    Q_UNUSED(code);
    // Both result fields are stored before the signal is emitted, so directly connected slots
    // already see the new outcome.
    resultOk = ok;
    resultFromUpload = fromUpload;
    emit sendNewShareShowInfoc();
    if (fromUpload)
        sendUploadInfo(ok, message);
    else
        sendMakeLinkInfo(ok, message);
}

// Draws the code for the drive link, reusing the last picture while the link is unchanged. qrUrl
// names the link that qrPixmap stands for and is empty while the placeholder is shown.
void KFileSharingLogic::updateQrCode()
{
    // Used for the placeholder alone, which is scaled to device pixels here; shareQrPixmap is
    // given the design size.
    const int side = int(KLiteStyle::dpiScaled(qrCodeSideDesignPx));
    if (!driveLinkText.isEmpty() && driveLinkText == qrUrl) {
        emit uiShowQrCode(qrPixmap);
        return;
    }
    QPixmap code;
    if (!driveLinkText.isEmpty())
        code = shareQrPixmap(driveLinkText, qrCodeSideDesignPx);
    if (code.isNull()) {
        // No link, or the encoder made no symbol: the placeholder picture.
        qrUrl.clear();
        qrPixmap = QPixmap(QStringLiteral(":/res/kfilesharingdlg/qrcode.svg"))
                       .scaled(side, side, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    } else {
        qrUrl = driveLinkText;
        qrPixmap = code;
    }
    emit uiShowQrCode(qrPixmap);
}

void KFileSharingLogic::copyLink()
{
    QString text
        = linkText + QStringLiteral("\r\n") + (isFolder() ? folderName : tr(" [File] ") + name);
    if (!linkCheckCode.isEmpty())
        text += QStringLiteral("\r\n%1 %2").arg(tr("[password]"), linkCheckCode);
    if (QClipboard *clipboard = QGuiApplication::clipboard())
        clipboard->setText(text);
    QString tip;
    if (resetPending) {
        // Cleared with the first copy, so that later copies of the same link no longer speak of a
        // reset.
        resetPending = false;
        tip = isFolder() ? tr("Folder link had reseted and copyed, you can send it directly.")
                         : tr("Link had reseted and copyed, you can send it directly.");
    } else if (!linkCheckCode.isEmpty()) {
        tip = isFolder()
            ? tr("Folder link and password had copyed automatic, you can send it directly.")
            : tr("Link and password had copyed automatic, you can send it directly.");
    } else {
        tip = isFolder() ? tr("Folder Link had copyed automatic, you can send it directly.")
                         : tr("Link had copyed automatic, you can send it directly.");
    }
    emit uiShowTips(tip, 0);
    emit uiShowUrlDescription(false, tip);
}

// Asked after a link event without a sid, to tell a reached link limit from other failures.
void KFileSharingLogic::requestUserLinkInfo()
{
    const QString request = linkQuotaRequest.arg(
        domainUrl(QStringLiteral("drive")), QStringLiteral("/api/v3/links/create_info"));
    linkQuotaCall.start([this, request] {
        return KNuboIpcClient::instance()->asyncCall(QStringLiteral("authHttpCall"),
            QStringList { request }, this, QStringLiteral("onGetUserLinkInfo"));
    });
}

// Ends in a failure either way, since no link was made; the query only finds the better reason.
void KFileSharingLogic::onGetUserLinkInfo(bool ok, QString callId, KRpcResponse reply)
{
    if (!linkQuotaCall.take(ok, callId))
        return;
    endLinkWait();
    if (ok) {
        Json::Value root;
        if (parseResponse(reply, &root) && root.isObject()
            && jsonStringByKey(root, QStringLiteral("result"), QString()) == QLatin1String("ok")) {
            const auto created = uint32_t(jsonUInt64ByKey(root, QStringLiteral("created"), 0));
            const auto limit = uint32_t(jsonUInt64ByKey(root, QStringLiteral("limit"), 0));
            // With 50 links created and a limit of 50 the result is code 17, which describeFailure
            // turns into an upgrade offer. A limit of 0, which is also what an absent field gives,
            // is not taken as reached.
            if (limit != 0 && created >= limit) {
                onShareResult(false, 17, tr("Share count max limit,"), false);
                return;
            }
        }
    }
    onShareResult(false, 0, tr("onGetUserLinkInfo failed,"), false);
}

void KFileSharingLogic::sendCreateMessage()
{
    orvix::nubo::OrvixBoxAsynCommandLineArg arg;
    // The group comes from the link event when it named one, otherwise from the private space
    // found during the upload. Both may be empty for a cloud document that was not uploaded here.
    arg.commandline = qStringToUtf8(shareCreatedCommandLine(
        cloudFileId, name, linkGroupId.isEmpty() ? privateGroupId : linkGroupId, linkText));
    KNuboIpcClient::instance()->asyncCallEx(QStringLiteral("orvixBoxAsynCommandLine"),
        QGenericArgument("OrvixBoxAsynCommandLineArg", &arg), nullptr,
        QStringLiteral("onOrvixBoxAsynCommandLine"));
}

void KFileSharingLogic::sendMakeLinkInfo(bool ok, const QString &message)
{
    KInfoCollectManager::instance()->shareFileDlgCollector()->sendMakeLinkInfo(
        currentUserId(), entrySource, false, ok, message, name);
}

// Hands over the path where sendMakeLinkInfo gives the name. Once the save task has been accepted,
// that is the path of the cache copy.
void KFileSharingLogic::sendUploadInfo(bool ok, const QString &message)
{
    KInfoCollectManager::instance()->shareFileDlgCollector()->sendUploadInfo(
        currentUserId(), entrySource, false, ok, message, path);
}

void KFileSharingLogic::sendCloudUploadInfo()
{
    KInfoCollectManager::instance()->shareFileDlgCollector()->sendCloudUploadInfo(currentUserId());
}

// Upload before sharing.

void KFileSharingLogic::startUpload()
{
    emit uiShowUploadProgress(0);
    resultFromUpload = true;
    emit uiShowMaskWidget(true, tr("File is uploading ..."));
    // newFileNamed lets this run once: a retry would otherwise turn Doc1.docx into Doc1.docx.docx.
    // The path becomes the bare name, as the document has no place on disk yet.
    if (isNewFile && !newFileNamed) {
        newFileNamed = true;
        // An app without a suffix of its own keeps the name as the user gave it.
        if (!targetSuffix.isEmpty())
            name = name + QLatin1Char('.') + targetSuffix;
        path = name;
        emit uiShowFileInfo(name, path);
    }
    const QFileInfo file(path);
    // An empty file is refused before any request is sent, with the same code 18 that
    // describeFailure explains as an empty upload.
    if (file.exists() && file.size() == 0) {
        onShareResult(false, 18, tr("Cannot upload empty file"), true);
        return;
    }
    // Tells a document without a file, -1, from a real size; 0 cannot occur here after the test
    // above.
    const qint64 size = file.exists() ? file.size() : -1;
    testUploadCall.setContext(QVariantMap { { QStringLiteral("ignoreConflickName"), false },
        { QStringLiteral("docPath"), path }, { QStringLiteral("name"), path },
        { QStringLiteral("isNewFile"), isNewFile }, { QStringLiteral("forceUpload"), true } });
    testUploadCall.start([this, size] {
        return KNuboIpcClient::instance()->testUpload(QString(), QString(), fileNamePart(path),
            size, this, QStringLiteral("onTestUploadCompleted"));
    });
}

// Counterpart of endLinkWait for the upload: it stops the poll and the six calls and reports
// nothing.
void KFileSharingLogic::endUploadWait()
{
    fileStatePollTimer.stop();
    testUploadCall.abandon();
    privateInfoCall.abandon();
    saveTaskCall.abandon();
    officeSaveCall.abandon();
    cacheCopyCall.abandon();
    fileStateCall.abandon();
}

// Stops everything before reporting. That matters after the save task, when the copy or save
// request and the state poll run side by side: the failure of one must silence the other, or a
// second result would follow.
void KFileSharingLogic::failUpload(const QString &message)
{
    endUploadWait();
    onShareResult(false, 0, message, true);
}

// Decides by the code whether the upload may go on: 0 and 15 continue with the private space, 23
// is a name conflict, and the others end the attempt.
void KFileSharingLogic::onTestUploadCompleted(bool ok, QString callId, KRpcResponse reply)
{
    if (!testUploadCall.take(ok, callId))
        return;
    if (!ok) {
        failUpload(tr("onTestUploadCompleted ipc failed,"));
        return;
    }
    const int code = reply.values.value(QStringLiteral("code")).toInt();
    QString message = reply.values.value(QStringLiteral("errormsg"));
    if (code == 23) {
        // The context set in startUpload says whether name conflicts are to be ignored; it is
        // false there, so the conflict text is used.
        message
            = testUploadCall.context().toMap().value(QStringLiteral("ignoreConflickName")).toBool()
            ? QString()
            : tr("file name conflict,");
        onShareResult(false, 23, message, true);
    } else if (code == 0 || code == 15) {
        privateInfoCall.start([this] {
            return KNuboIpcClient::instance()->asyncCall(QStringLiteral("authHttpCall"),
                QStringList { privateSpaceRequest }, this, QStringLiteral("onGetPrivateInfo"));
        });
    } else {
        if (message.isEmpty())
            message = tr("network error,");
        onShareResult(false, code, message, true);
    }
}

void KFileSharingLogic::onGetPrivateInfo(bool ok, QString callId, KRpcResponse reply)
{
    if (!privateInfoCall.take(ok, callId))
        return;
    if (!ok) {
        failUpload(tr("onGetPrivateInfo ipc failed,"));
        return;
    }
    Json::Value root;
    if (!parseResponse(reply, &root)) {
        onShareResult(false, 0, tr("onGetPrivateInfo json error,"), true);
        return;
    }
    // jsoncpp throws when a member is asked of a value such as an array or a number, so a
    // well-formed reply of the wrong shape ends in the catch. An object without "group" does not
    // throw and gives an empty group id.
    try {
        const Json::Value &group = root["group"];
        privateGroupId = group.isObject()
            ? jsonStringByKey(group, QStringLiteral("groupid"), QString())
            : QString();
    } catch (const Json::Exception &) {
        onShareResult(false, 0, tr("onGetPrivateInfo json exception,"), true);
        return;
    }
    requestSaveTask(path, path, isNewFile, true);
}

// Registers the upload. A document without a file cannot be measured, so its size is a constant
// chosen by app: 10927 for orvix, 8155 for tabo, 26832 for dekk. An existing file gives its size
// on disk.
void KFileSharingLogic::requestSaveTask(
    const QString &taskPath, const QString &taskName, bool newFile, bool forceUpload)
{
    KFileSaveTaskInfo task;
    task.fileName = fileNamePart(taskPath);
    if (newFile) {
        if (appName.compare(QLatin1String("orvix"), Qt::CaseInsensitive) == 0)
            task.size = newWriterDocumentBytes;
        else if (appName.compare(QLatin1String("tabo"), Qt::CaseInsensitive) == 0)
            task.size = newSpreadsheetBytes;
        else if (appName.compare(QLatin1String("dekk"), Qt::CaseInsensitive) == 0)
            task.size = newPresentationBytes;
    } else {
        task.size = uint32_t(QFileInfo(taskPath).size());
    }
    task.groupId = privateGroupId;
    saveTaskCall.setContext(QVariantMap { { QStringLiteral("name"), taskName },
        { QStringLiteral("filePath"), taskPath }, { QStringLiteral("forceUpload"), forceUpload } });
    saveTaskCall.start([this, task] {
        return KNuboIpcClient::instance()->newFileSaveTask(
            task, false, this, QStringLiteral("onNewFileSaveTask"));
    });
}

// Gets the task id and the place in the cache where the document must go, then has the document
// brought there and starts the poll without waiting for that to finish.
void KFileSharingLogic::onNewFileSaveTask(bool ok, QString callId, KRpcResponse reply)
{
    if (!saveTaskCall.take(ok, callId))
        return;
    if (!ok) {
        failUpload(tr("onNewFileSaveTask ipc failed,"));
        return;
    }
    KFileSaveTaskResult result;
    if (!result.parse(reply) || result.taskId.isEmpty()) {
        onShareResult(false, 0, tr("onNewFileSaveTask return format error,"), true);
        return;
    }
    // Stored before the requests below, both of which send it along; the state poll uses it as
    // well.
    uploadTaskId = result.taskId;
    sendCloudUploadInfo();
    const QString cachePath = result.fileCachePath;
    // For editor apps the running clients are notified and told the tab, so that the editor can
    // write its open document; for other apps the file on disk is copied.
    if (isVuviroEditorApp(appName)) {
        officeSaveCall.start([this, cachePath] {
            orvix::nubo::NotifyActionsMapArg arg;
            arg.nActionType = 1;
            // Keys and values of this map go out in the local 8-bit encoding, unlike the UTF-8
            // fields of the other requests.
            const auto local = [](const QString &text) { return text.toLocal8Bit().toStdString(); };
            arg.mapArgs[local(QStringLiteral("currentFilePath"))] = local(path);
            arg.mapArgs[local(QStringLiteral("fileCachePath"))] = local(cachePath);
            arg.mapArgs[local(QStringLiteral("isNewFile"))]
                = local(isNewFile ? QStringLiteral("1") : QStringLiteral("0"));
            arg.mapArgs[local(QStringLiteral("tabId"))] = local(QString::number(tabId));
            arg.mapArgs[local(QStringLiteral("taskId"))] = local(uploadTaskId);
            return KNuboIpcClient::instance()->asyncCallEx(
                QStringLiteral("notifyAllClientActionsMap"),
                QGenericArgument("NotifyActionsMapArg", &arg), this,
                QStringLiteral("onNotifyAllClientActionsMap"));
        });
    } else {
        cacheCopyCall.start([this, cachePath] {
            orvix::nubo::CopyFileToCloudCacheArg arg;
            arg.currentFilePath = qStringToUtf8(path);
            arg.cacheFilePath = qStringToUtf8(cachePath);
            arg.taskId = qStringToUtf8(uploadTaskId);
            return KNuboIpcClient::instance()->asyncCallEx(QStringLiteral("copyFileToCloudCache"),
                QGenericArgument("CopyFileToCloudCacheArg", &arg), this,
                QStringLiteral("onCopyFileToCloudCache"));
        });
    }
    // Moved to the cache copy only now, since the request above names path as its source. From
    // here on the poll, the state comparison and a mail attachment refer to the cache copy.
    path = cachePath;
    fileStatePollTimer.start(firstFileStatePollMs);
}

// The host or the cloud process puts the document into the cache; the replies tell only
// whether that failed, the poll follows the upload.
void KFileSharingLogic::onCopyFileToCloudCache(bool ok, QString callId, CopyFileToCloudCacheResult)
{
    // A success needs no action here, as the poll is already running. A failure must stop that
    // poll, which failUpload does.
    if (cacheCopyCall.take(ok, callId) && !ok)
        failUpload(tr("notiy copy to upload path error,"));
}

void KFileSharingLogic::onNotifyAllClientActionsMap(
    bool ok, QString callId, NotifyAllClientActionsMapResult)
{
    if (officeSaveCall.take(ok, callId) && !ok)
        failUpload(tr("notiy office save error,"));
}

void KFileSharingLogic::onGetFileStateTrigger()
{
    // Joins four fields with bars; path c.docx and task 7 give "c.docx|false|true|7". The process
    // id goes in front of this text as a separate argument.
    const QString query
        = QStringList { path, QStringLiteral("false"), QStringLiteral("true"), uploadTaskId }.join(
            QLatin1Char('|'));
    fileStateCall.start([this, query] {
        return KNuboIpcClient::instance()->getFileState(QStringList { processIdText(), query },
            QStringList { path }, this, QStringLiteral("onGetFileStateFinished"));
    });
}

void KFileSharingLogic::onGetFileStateFinished(bool ok, QString callId, KRpcResponse reply)
{
    if (!fileStateCall.take(ok, callId))
        return;
    if (!ok) {
        failUpload(tr("onGetFileStateFinished ipc error,"));
        return;
    }
    // The result is looked up under the same path that was asked for. A reply that does not parse
    // gives an empty text and is handed on as a state without fields.
    KFileStateResult result(QStringList { path });
    const QString stateText = result.parse(reply) ? result.values.value(path) : QString();
    const QMap<QString, QString> fields = KFileStateRecord::parse(stateText);
    const StateData state = StateData::fromFileStateFields(fields);
    // Stored before the state is handled, because a finished upload calls getLink at once. With an
    // id getLink asks for the link directly; with an empty one it looks the id up by path.
    cloudFileId = fields.value(QStringLiteral("fileId"));
    onUploadStateChange(path, state);
}

void KFileSharingLogic::onUploadStateChange(QString statePath, StateData state)
{
    // Compared as paths and not as plain text, so two spellings of one location match. An update
    // for another path is dropped and does not start the timer.
    if (QDir(statePath) != QDir(path))
        return;
    if (state.state == StateData::Done) {
        // The wait ends first, then the upload result is reported, and getLink comes last: it
        // raises the mask that the report has just taken down.
        endUploadWait();
        onShareResult(true, 0, QString(), true);
        getLink();
        return;
    }
    if (state.state == StateData::SyncError) {
        failUpload(tr("onUploadStateChange SYNC_ERROR,"));
        return;
    }
    // A negative progress leaves the number on screen unchanged.
    if (state.state == StateData::Uploading && state.progress >= 0) {
        resultFromUpload = true;
        emit uiShowMaskWidget(true, tr("File is uploading ..."));
        emit uiShowUploadProgress(state.progress);
    }
    // Reached in every state but Done and SyncError, so the poll goes on until the upload finishes
    // or fails, or a new start ends the wait.
    fileStatePollTimer.start(fileStatePollMs);
}

// Hand-offs of the link.

void KFileSharingLogic::shareToQQ()
{
    if (linkText.isEmpty() || name.isEmpty())
        return;
    // A result of 0 or more means that the direct way worked. Otherwise a runnable tries on a pool
    // thread, with copies or references taken from the same name and link.
    if (shareLinkToQQ(name, linkText) >= 0)
        return;
    QThreadPool::globalInstance()->start(new KShareQQRunnable(name, linkText, ownerWindowId));
}

void KFileSharingLogic::shareToDingTalk()
{
    // The link is copied before the client is looked for, so the user can paste it even when no
    // program is found. The client is started without arguments; the link travels by clipboard
    // alone.
    copyLink();
    QString program;
    if (findDingTalkExe(&program))
        startClientProgram(program, QString());
}

void KFileSharingLogic::shareToWeChatWork()
{
    // Works as for DingTalk: clipboard first, then the client if one is installed.
    copyLink();
    QString program;
    if (findWeChatWorkExe(&program))
        startClientProgram(program, QString());
}

// Builds a mail with the link, the password and, if path leads to a regular file, the document.
// The opening text mentions an attachment only in that case.
void KFileSharingLogic::shareByMail()
{
    QString linkLine = linkText;
    if (!linkCheckCode.isEmpty())
        linkLine += tr(" password:%1").arg(linkCheckCode);
    const bool attached = QFileInfo(path).isFile();
    QString body = attached
        ? tr("Hi,\nShare a document for you,detailed reference to the following link or "
             "attachment:\n\n%1\n%2\nIf the above link is not clickable, please copy the text of "
             "the link to the browser to open it\n\n")
        : tr("Hi,\nShare a document for you,detailed reference to the following link:\n\n%1\n%2\n"
             "If the above link is not clickable, please copy the text of the link to the browser "
             "to open it\n\n");
    // Both markers are filled in a single arg call, so a name such as 50%2.docx is not mistaken
    // for a place marker. It also has to happen before the further texts, which have markers of
    // their own, are appended.
    body = body.arg(name, linkLine);
    const QString displayName = hux::product::getORVIXDriveDisplayName();
    body += QStringLiteral("------------------------------\n");
    body += tr("Share with %1\n").arg(displayName);
    body += tr("The %1 is a %2 tool that can be edited by multiple people.")
                .arg(displayName, hux::product::getORVIXDriveShortName());
    body += tr("No need to convert the format, save it automatically after modification, and bid "
               "farewell to the file.");
    body += tr("Support for setting different members to view or edit permissions.");
    body += tr("Data security isolation, real - time synchronization, sharing work profiles with "
               "others.\n");
    body += tr("Download Orvix");
    body += QLatin1Char(' ') + suiteDownloadAddress();
    // Foxmail as the default client is served directly, with an empty attachment path when there
    // is no file. For other clients the mail goes to a pool thread, so the dialog does not wait
    // for it.
    if (isFoxmailDefaultMailClient()) {
        (void)sendByFoxmail(QString(), name, body, name, attached ? path : QString());
        return;
    }
    QThreadPool::globalInstance()->start(new KShareSendMail2Runnable(QString(), name, body, path));
}
