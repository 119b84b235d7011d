/*
 * Runs the sharing of a folder as a chain of asynchronous requests to the cloud process: the
 * check, the creation of the share folder and the fetching of its invite link. Each reply slot
 * first lets its KAwaitedCall decide whether the reply is the awaited one, then starts the next
 * step or ends the run; a step that loses its reply ends in onStepLost. Failures and the finished
 * link meet in onShareResult, which updates the dialog through signals and reports the outcome.
 * folderGroupId is the group the request named, shareGroupId the group the link is made for.
 */
#include "foldershare/kfoldersharinglogic.h"

#include "core/loginreaders.h"
#include "core/pageurls.h"
#include "core/settingsreaders.h"
#include "core/stringhelpers.h"
#include "foldershare/sharefolderpagecalls.h"
#include "ipc/knuboipcclient.h"
#include "ipc/kusersecureidentityservice.h"
#include "services/telemetry/kinfocollectmanager.h"
#include "services/telemetry/ksharefiledlginfocollector.h"

#include "nubo_types.h"

namespace {

const int folderLinkTimeoutMs = 30000;
const int moveProgressPollMs = 200;
const int serverMessageCode = 5;
const int networkErrorResultCode = 3;

bool succeeded(bool ok, int code)
{
    // Both conditions must hold. A reply that arrived with ok true and code 3 is still a failure,
    // which onCreateShareFolder can then word as a network error.
    return ok && code == 0;
}

} // namespace

KFolderSharingLogic::KFolderSharingLogic(QObject *parent, const QString &groupId,
    const QString &fileId, const QString &fileName, const QString &filePath, const QString &appName,
    qint64 fileSize, qint64 lastModifyTime, bool firstShowSetting, qint64 tabId, bool alreadyShared)
    : KFileSharingLogic(parent, fileId, fileName, filePath, appName, fileSize, lastModifyTime,
        firstShowSetting, tabId, false, QString())
    , alreadyShared(alreadyShared)
    , folderGroupId(groupId)
    , linkTimeoutMs(folderLinkTimeoutMs)
{
    // Single shot, because onQueryBatchFileMoveTask starts the timer again after each unfinished
    // reply; the 200 ms thus count from the reply, and slow replies do not let queries pile up.
    moveProgressTimer.setSingleShot(true);
    moveProgressTimer.setInterval(moveProgressPollMs);
    connect(&moveProgressTimer, &QTimer::timeout, this,
        &KFolderSharingLogic::onQueryMoveProgressTimeout);
    // The message for an unsent request is a key that describeFolderFailure looks up, so it has to
    // match a row of its table exactly.
    watchStep(checkCall, QStringLiteral("serverError"));
    watchStep(createCall, QStringLiteral("serverError"));
    // An invite link that could not be asked for reads "Make link failed,".
    watchStep(linkCall, QString());
    watchStep(moveQueryCall, QStringLiteral("serverError"));
    watchStep(moveCall, QStringLiteral("serverError"));
    setLinkTimeout(folderLinkTimeoutMs);
}

KFolderSharingLogic::~KFolderSharingLogic() = default;

void KFolderSharingLogic::setLinkTimeout(int milliseconds)
{
    linkTimeoutMs = milliseconds;
    // Each step gets the full time for itself: with 30000 ms, a run through check, creation and
    // link can last up to about 90 seconds before the last step times out.
    for (KAwaitedCall *call : { &checkCall, &createCall, &linkCall, &moveQueryCall, &moveCall })
        call->setTimeoutMs(linkTimeoutMs);
}

void KFolderSharingLogic::watchStep(KAwaitedCall &call, const QString &notSentMessage)
{
    // The message is captured by value, since the lambda runs after this method has returned.
    connect(&call, &KAwaitedCall::lost, this,
        [this, notSentMessage](KAwaitedCall::End end) { onStepLost(end, notSentMessage); });
}

void KFolderSharingLogic::onStepLost(KAwaitedCall::End end, const QString &notSentMessage)
{
    // A lost step ends the run, so a poll still waiting must not send another query.
    moveProgressTimer.stop();
    switch (end) {
    case KAwaitedCall::TimedOut:
        // Replies of the move chain that still come are ignored from now on.
        linkTimedOut = true;
        // The tr call is qualified so that the text is looked up among the file logic's
        // translations rather than this class's.
        onShareResult(false, 0, KFileSharingLogic::tr("Get Cloud link timeout,"), false);
        break;
    case KAwaitedCall::CloudGone:
        onShareResult(false, 0, QStringLiteral("netWorkError"), false);
        break;
    default:
        // The step's own message applies here: "serverError" for the check, the creation and the
        // move, and an empty one for the link, which describeFolderFailure turns into "Make link
        // failed,".
        onShareResult(false, 0, notSentMessage, false);
        break;
    }
}

void KFolderSharingLogic::abandonRoad()
{
    for (KAwaitedCall *call : { &checkCall, &createCall, &linkCall, &moveQueryCall, &moveCall })
        call->abandon();
    moveProgressTimer.stop();
}

void KFolderSharingLogic::startShare()
{
    resultOk = false;
    resultFromUpload = false;
    // A retry can come while a step of the run before is still pending. Dropping those calls first
    // keeps a late reply from advancing or failing the new run.
    abandonRoad();
    emit uiShowUrlDescription(false, tr("Prepare the sharing link"), QString(), QString(),
        QString(), QString(), QString());
    if (!cloudFile) {
        // Nothing can be shared: the road ends here rather than under the mask for ever.
        onShareResult(false, 0, QString(), false);
        return;
    }
    // Every step, the check and the creation too, ends within the link time-out.
    startLinkTimer();
    // The given group is the share folder itself here, so it becomes shareGroupId directly.
    if (alreadyShared) {
        shareGroupId = folderGroupId;
        getLink();
        return;
    }
    resultFromUpload = true;
    checkBeforeShare();
}

QString KFolderSharingLogic::fileId() const
{
    // A fixed "0"; requests that need the folder's own id take cloudFileId instead.
    return QStringLiteral("0");
}

QString KFolderSharingLogic::groupId() const
{
    // Empty until a creation reply or an already shared group has filled it, which the dialog uses
    // to tell whether its links may be enabled.
    return shareGroupId;
}

void KFolderSharingLogic::resetLink() { }

void KFolderSharingLogic::viewFolder()
{
    // Opens the folder in the group it was shared from, not in the new share group. No receiver is
    // passed, so the reply is not handled and only a request that could not be sent is logged.
    orvix::nubo::OpenCloudDiskArg arg;
    arg.fileId = qStringToUtf8(cloudFileId);
    arg.groupId = qStringToUtf8(folderGroupId);
    arg.openFrom = "newshare";
    logWhenNotSent(QStringLiteral("openCloudDisk"),
        KNuboIpcClient::instance()->asyncCallEx(QStringLiteral("openCloudDisk"),
            QGenericArgument("OpenCloudDiskArg", &arg), nullptr, QString()));
}

bool KFolderSharingLogic::isFolder() const
{
    return true;
}

void KFolderSharingLogic::checkBeforeShare()
{
    orvix::nubo::CanShareFolderArg arg;
    arg.groupId = qStringToUtf8(folderGroupId);
    arg.fileId = qStringToUtf8(cloudFileId);
    // The lambda refers to the local arg, so start has to run it before returning. The reply slot
    // is named by a string: renaming the slot means changing the string too, as the compiler will
    // not notice.
    checkCall.start([this, &arg] {
        return KNuboIpcClient::instance()->asyncCallEx(QStringLiteral("canShareFolder"),
            QGenericArgument("CanShareFolderArg", &arg), this,
            QStringLiteral("onCheckBeforeShare"));
    });
}

void KFolderSharingLogic::onCheckBeforeShare(bool ok, QString callId, CanShareFolderResult result)
{
    // A reply that is not the awaited one, for instance from an abandoned run, must change nothing
    // here.
    if (!checkCall.take(ok, callId))
        return;
    if (succeeded(ok, result.code) && result.canShare) {
        createShareFolder();
        return;
    }
    // "serverError" covers a failed request as well as a reason without a case. A reply with code
    // 0, canShare false and reason 2, for example, gives "containUnuploadedFile", whose row offers
    // both "View Folder" and "retry".
    QString key = QStringLiteral("serverError");
    if (succeeded(ok, result.code)) {
        switch (result.reason) {
        case 1:
            key = QStringLiteral("fileNumLimit");
            break;
        case 2:
            key = QStringLiteral("containUnuploadedFile");
            break;
        case 3:
            key = QStringLiteral("containUsingFile");
            break;
        default:
            break;
        }
    }
    onShareResult(false, 0, key, false);
}

void KFolderSharingLogic::createShareFolder()
{
    orvix::nubo::CreateShareFolderArg arg;
    arg.userId = qStringToUtf8(currentUserId());
    arg.folderId = qStringToUtf8(cloudFileId);
    createCall.start([this, &arg] {
        return KNuboIpcClient::instance()->asyncCallEx(QStringLiteral("createShareFolder"),
            QGenericArgument("CreateShareFolderArg", &arg), this,
            QStringLiteral("onCreateShareFolder"));
    });
}

void KFolderSharingLogic::onCreateShareFolder(
    bool ok, QString callId, CreateShareFolderResult result)
{
    if (!createCall.take(ok, callId))
        return;
    if (succeeded(ok, result.code)) {
        // The id has to be stored before getLink, because requestLightLink reads it from the
        // field.
        shareGroupId = utf8ToQString(result.groupId);
        // Subclasses can step in here, with the group known and the link not yet asked for.
        afterShareFolderCreated();
        getLink();
        return;
    }
    // A message from the server takes precedence over the keys below. It travels with code 5,
    // which makes describeFolderFailure show it without a retry link unless it equals one of the
    // table's keys.
    const QString serverMessage = utf8ToQString(result.msg);
    if (!serverMessage.isEmpty()) {
        onShareResult(false, serverMessageCode, serverMessage, false);
        return;
    }
    // The error key is tested before the code: "groupNumLimit" together with code 3 still reports
    // the group limit, code 3 without that key becomes "netWorkError", and the rest stays
    // "serverError".
    QString key = QStringLiteral("serverError");
    if (utf8ToQString(result.errorKey) == QLatin1String("groupNumLimit"))
        key = QStringLiteral("groupNumLimit");
    else if (result.code == networkErrorResultCode)
        key = QStringLiteral("netWorkError");
    onShareResult(false, 0, key, false);
}

void KFolderSharingLogic::afterShareFolderCreated() { }

// The link time-out is each step's awaited call's own; no timer of the file logic runs.
void KFolderSharingLogic::startLinkTimer()
{
    // Clears the mark of an earlier time-out; if it stayed set, the move slots would go on
    // ignoring their replies.
    linkTimedOut = false;
}

void KFolderSharingLogic::getLink()
{
    resultFromUpload = false;
    // The mask goes up before the request, since requestLightLink may fail at once on a bad id and
    // onShareResult then takes the mask down again.
    emit uiShowMaskWidget(true, tr("Getting the sharing-link ..."));
    startLinkTimer();
    emit uiShowUploadProgress(100);
    requestLightLink();
}

// Reached through getLink only, which has shown the mask already.
void KFolderSharingLogic::requestLightLink()
{
    bool numeric = false;
    // The id must be a plain unsigned number. An empty string, "12a", "0" or a value beyond 64
    // bits ends the run here, before a request is made.
    const qulonglong id = shareGroupId.toULongLong(&numeric);
    if (!numeric || id == 0) {
        onShareResult(false, 0, tr("fileid is not standard,"), false);
        return;
    }
    orvix::nubo::GetGroupInviteLinkArg arg;
    arg.userId = qStringToUtf8(currentUserId());
    arg.groupId = qStringToUtf8(shareGroupId);
    linkCall.start([this, &arg] {
        return KNuboIpcClient::instance()->asyncCallEx(QStringLiteral("getGroupInviteLink"),
            QGenericArgument("GetGroupInviteLinkArg", &arg), this,
            QStringLiteral("onGetLightLink"));
    });
}

void KFolderSharingLogic::onGetLightLink(bool ok, QString callId, GetGroupInviteLinkResult result)
{
    if (!linkCall.take(ok, callId))
        return;
    if (!succeeded(ok, result.code)) {
        // A failure without a message (the request itself failed) reads "Make link failed,".
        const QString message = utf8ToQString(result.msg);
        // An empty message has to stay empty, because describeFolderFailure tests for that to
        // choose its general text; with a blank added, the user would see only the blank.
        onShareResult(false, 0, message.isEmpty() ? message : message + QLatin1Char(' '), false);
        return;
    }
    const QString url = utf8ToQString(result.url);
    const QString inviteCode = utf8ToQString(result.inviteCode);
    // The server's address is used only if there is one and such addresses are supported.
    // Otherwise the link is put together from the prefix and the code: an invite code "abc" gives
    // an address on the pan domain ending in "/join/abc".
    fullLink
        = url.isEmpty() || !isServerShareLinkUrlSupported() ? linkUrlPrefix() + inviteCode : url;
    linkSid = inviteCode;
    folderName = utf8ToQString(result.groupName);
    // The identity test comes after fullLink is stored, so onIdentityStateUpdated can later show
    // the link without asking the cloud process again.
    if (identityRequiredFor(QStringLiteral("identity_level_folder"))) {
        holdLinkForIdentity(linkUrlPrefix());
        return;
    }
    // A mask of an earlier attempt goes with it: the gate may have been lifted meanwhile.
    showFullLink();
}

void KFolderSharingLogic::showFullLink()
{
    // With the flag cleared, a further identity update returns early instead of reporting the same
    // link a second time.
    identityBlocked = false;
    linkText = fullLink;
    driveLinkText = fullLink;
    onShareResult(true, 0, QString(), false);
}

void KFolderSharingLogic::onIdentityStateUpdated()
{
    // Identity updates can matter only while a link is held back; at other times they must not
    // produce a result.
    if (!identityBlocked)
        return;
    KUserSecureIdentityService *identity = KUserSecureIdentityService::instance();
    // Either condition alone releases the link. If neither holds, the failure is reported again
    // and identityBlocked stays set, so the next update tries once more.
    if (identity->state() == 1 || !identity->needVerify()) {
        showFullLink();
        return;
    }
    onShareResult(false, 0, tr("You need to authenticate before share,"), false);
}

void KFolderSharingLogic::makeLinkV3() { }

QString KFolderSharingLogic::linkUrlPrefix()
{
    return domainUrlWithPath(QStringLiteral("pan"), QStringLiteral("/join/"));
}

QString KFolderSharingLogic::driveUrlPrefix()
{
    return domainUrlWithPath(QStringLiteral("drive"), QStringLiteral("/join/"));
}

void KFolderSharingLogic::sendMakeLinkInfo(bool ok, const QString &message)
{
    KInfoCollectManager::instance()->shareFileDlgCollector()->sendFolderMakeLinkInfo(
        currentUserId(), ok, message);
}

void KFolderSharingLogic::onShareResult(bool ok, int code, const QString &message, bool fromUpload)
{
    if (ok) {
        updateQrCode();
        emit uiShowLightLink(linkText);
        emit uiShowFileInfo(name, path);
        emit uiShowMaskWidget(false, tr("Getting the sharing-link success."));
        copyLink();
    } else {
        emit uiShowFileInfo(name, path);
        // A link held back for identity is kept, while other failures clear it so that the link of
        // an earlier run does not stay on show. The comparison uses the translated text, so the
        // wording must be the same wherever this failure is raised.
        if (message != tr("You need to authenticate before share,"))
            linkText.clear();
        emit uiShowLightLink(linkText);
        emit uiShowMaskWidget(false, tr("Getting the sharing-link failed."));
        describeFolderFailure(code, message);
    }
    reportShareResult(ok, code, message, fromUpload);
}

void KFolderSharingLogic::describeFolderFailure(int code, const QString &message)
{
    // One known failure: test is compared with the message, and the other fields go to
    // uiShowUrlDescription. The href fields hold action words such as "retry", not addresses.
    struct Row
    {
        QString test;
        QString text;
        QString linkText;
        QString linkHref;
        QString link2Text;
        QString link2Href;
    };
    const QString retry = QStringLiteral("retry");
    const QString viewFolderHref = QStringLiteral("viewFolder");
    // The keys must equal those passed to onShareResult letter for letter. A key without a row
    // falls through to the code after the loop, which shows the key itself to the user.
    const Row rows[] = {
        { QStringLiteral("groupNumLimit"),
            tr("The maximum number of shared folders has been reached"), {}, {}, {}, {} },
        { QStringLiteral("serverError"), tr("serverError"), tr("please retry"), retry, {}, {} },
        { QStringLiteral("cloudModifyFoder"),
            tr("The cloud folder has changed. Please refresh and try again"), {}, {}, {}, {} },
        { QStringLiteral("containUnuploadedFile"),
            tr("There is an unsynchronized file in the current folder. Please synchronize and "
               "reshare"),
            tr("View Folder"), viewFolderHref, tr("retry"), retry },
        { QStringLiteral("containUsingFile"),
            tr("A file is open in the local folder. Please close the file and share it again"),
            tr("retry"), retry, {}, {} },
        { QStringLiteral("netWorkError"), tr("network error,"), tr("please retry"), retry, {}, {} },
        { QStringLiteral("fileNumLimit"),
            tr("There are too many subfolders. Please arrange and share them again."),
            tr("View Folder"), viewFolderHref, tr("retry"), retry },
        { tr("You need to authenticate before share,"),
            tr("You need to authenticate before share folder,"), tr("please authenticate"),
            QStringLiteral("authenticate"), {}, {} },
    };
    for (const Row &row : rows) {
        if (message == row.test) {
            emit uiShowUrlDescription(true, row.text, row.linkText, row.linkHref, QString(),
                row.link2Text, row.link2Href);
            return;
        }
    }
    // Texts without a row end here, such as server messages, the time-out and a bad group id.
    // "Group closed" with code 5 is shown alone; the same text with code 0 gets the "please retry"
    // link.
    const QString text = message.isEmpty() ? tr("Make link failed,") : message;
    if (code == serverMessageCode)
        emit uiShowUrlDescription(
            true, text, QString(), QString(), QString(), QString(), QString());
    else
        emit uiShowUrlDescription(
            true, text, tr("please retry"), retry, QString(), QString(), QString());
}

// The move of the folder's children into the new share folder; nothing starts it today.

void KFolderSharingLogic::onBatchMoveChildToCompleted(
    bool ok, QString callId, BatchMoveChildResult result)
{
    // The call is taken before the time-out flag is tested, so its wait ends even when the reply
    // is then ignored.
    if (!moveCall.take(ok, callId) || linkTimedOut)
        return;
    if (succeeded(ok, result.code)) {
        moveTaskId = utf8ToQString(result.taskId);
        // Without a task id there is nothing to poll, and the move counts as finished.
        if (moveTaskId.isEmpty())
            moveFinished();
        else
            moveProgressTimer.start();
        return;
    }
    const QString errorKey = utf8ToQString(result.errorKey);
    QString key = QStringLiteral("serverError");
    if (errorKey == QLatin1String("permissionDenied"))
        key = QStringLiteral("cloudModifyFoder");
    else if (errorKey == QLatin1String("containUnuploadedFile")
        || errorKey == QLatin1String("fileTaskNumLimit"))
        key = errorKey;
    // A failed move asks for the new share group to be removed before the failure is shown; the
    // result does not wait for that removal.
    removeShareGroup();
    onShareResult(false, 0, key, false);
}

void KFolderSharingLogic::moveFinished()
{
    // The link request and the removal run side by side, and the outcome of the removal does not
    // affect the link.
    getLink();
    removeSourceFolder();
}

void KFolderSharingLogic::onQueryMoveProgressTimeout()
{
    queryMoveProgress();
}

void KFolderSharingLogic::onQueryBatchFileMoveTask(
    bool ok, QString callId, QueryBatchFileOpTaskResult result)
{
    if (!moveQueryCall.take(ok, callId) || linkTimedOut)
        return;
    if (!succeeded(ok, result.code)) {
        onShareResult(false, 0, QStringLiteral("serverError"), false);
        return;
    }
    // Anything but 100 counts as unfinished: a progress of 99 is shown and asked for again after
    // 200 ms.
    if (result.progress != 100) {
        emit uiShowUploadProgress(result.progress);
        moveProgressTimer.start();
        return;
    }
    moveFinished();
}

// The clean-up replies are not acted on; their calls only end and log.
void KFolderSharingLogic::onRemoveSrcFolder(bool ok, QString callId, RemoveResult)
{
    Q_UNUSED(KAwaitedCall::taking(this, ok, callId));
}

void KFolderSharingLogic::onRemoveGroup(bool ok, QString callId, RemoveGroupResult)
{
    Q_UNUSED(KAwaitedCall::taking(this, ok, callId));
}

void KFolderSharingLogic::queryMoveProgress()
{
    orvix::nubo::QueryBatchFileOpTaskArg arg;
    arg.groupId = qStringToUtf8(folderGroupId);
    arg.taskId = qStringToUtf8(moveTaskId);
    moveQueryCall.start([this, &arg] {
        return KNuboIpcClient::instance()->asyncCallEx(QStringLiteral("queryBatchFileOpTask"),
            QGenericArgument("QueryBatchFileOpTaskArg", &arg), this,
            QStringLiteral("onQueryBatchFileMoveTask"));
    });
}

void KFolderSharingLogic::removeShareGroup()
{
    orvix::nubo::RemoveGroupArg arg;
    arg.userId = qStringToUtf8(currentUserId());
    // This is the new share group. folderGroupId in its place would ask for the removal of the
    // group the folder came from.
    arg.groupId = qStringToUtf8(shareGroupId);
    // Launched as a call of its own rather than as a step of the chain, so abandonRoad does not
    // drop it when a new run starts.
    KAwaitedCall::launch(
        this, QStringLiteral("removeGroup"),
        [this, &arg] {
            return KNuboIpcClient::instance()->asyncCallEx(QStringLiteral("removeGroup"),
                QGenericArgument("RemoveGroupArg", &arg), this, QStringLiteral("onRemoveGroup"));
        },
        nullptr);
}

void KFolderSharingLogic::removeSourceFolder()
{
    orvix::nubo::RemoveArg arg;
    arg.userId = qStringToUtf8(currentUserId());
    // The source is addressed by its old group and its own id, as shareGroupId names the new share
    // folder by now.
    arg.groupId = qStringToUtf8(folderGroupId);
    arg.fileId = qStringToUtf8(cloudFileId);
    arg.removeCompletely = false;
    arg.showErrorBubble = true;
    KAwaitedCall::launch(
        this, QStringLiteral("remove"),
        [this, &arg] {
            return KNuboIpcClient::instance()->asyncCallEx(QStringLiteral("remove"),
                QGenericArgument("RemoveArg", &arg), this, QStringLiteral("onRemoveSrcFolder"));
        },
        nullptr);
}
