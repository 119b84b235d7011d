/*
 * Hosts the share-folder creation page and, in the send mode, moves the queued files into the
 * folder made there. The page drives it through the bridge's signals, while the cloud client
 * answers by slot name. A send checks the folder, then uploads or copies one file per reply until
 * the queue is empty, and finally reports and closes. The sending flag guards this chain: replies
 * that come without it are dropped, and a new queue or a new showing is refused while it is set.
 * The mode, the queue and the folder record must be in place before the page reports its folder.
 */
#include "foldershare/kcreatesharefolderdlg.h"

#include "core/jsonhelpers.h"
#include "core/loginreaders.h"
#include "core/pageurls.h"
#include "core/stringhelpers.h"
#include "core/suitelauncher.h"
#include "foldershare/foldersharelog.h"
#include "foldershare/kcreatesharefolderjshandler.h"
#include "foldershare/sharefolderpagecalls.h"
#include "ipc/knuboipcclient.h"
#include "zeqlite/kxloggerlite.h"
#include "zeqlite/kxwebviewcontainer.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QTimer>
#include <QUrl>
#include <QVariantMap>

#include <map>
#include <string>

#include "nubo_types.h"

namespace {

// These retries come on top of the first query, so a folder that keeps failing is asked for four
// times, with 500 ms between a failure and the next try.
const int maxFolderInfoRetries = 3;
const int folderInfoRetryMsec = 500;

// A request through the client; one that expects no reply is logged when it cannot be sent.
QString callCloud(const QString &method, const std::map<std::string, std::string> &argMap,
    QObject *receiver, const QString &replySlot)
{
    const QString callId
        = KNuboIpcClient::instance()->nuboIpcCall(method, argMap, receiver, replySlot);
    // Without a receiver nobody else learns of a failed send, so the log is its only trace. With
    // one, the returned id lets the awaited call match the reply.
    if (!receiver)
        logWhenNotSent(method, callId);
    return callId;
}

} // namespace

KCreateShareFolderDlg::KCreateShareFolderDlg(QWidget *parent, const KShareFileInfo &record)
    : KShareCommonDlg(parent, record, false)
{
    setObjectName(QStringLiteral("KCreateShareFolderDlg"));
    initialized = true;
    // A virtual call inside a constructor runs this class's own version, so a subclass that
    // overrides init() is not reached from here.
    init();
    // A request without a reply counts as a failed one, so that the hidden dialog still ends.
    connect(&folderInfoCall, &KAwaitedCall::lost, this, &KCreateShareFolderDlg::onFolderInfoFailed);
    connect(&uploadCall, &KAwaitedCall::lost, this, &KCreateShareFolderDlg::onUploadFailed);
    // A lost copy has no error word. The empty text matches neither limit word in finishSend(), so
    // it leads to the general failure message.
    connect(&copyCall, &KAwaitedCall::lost, this, [this] { onCopyFailed(QString()); });
}

KCreateShareFolderDlg::~KCreateShareFolderDlg() = default;

// May run more than once: the title and attributes are simply set again, while the bridge is built
// only when there is a container and no bridge yet.
void KCreateShareFolderDlg::init()
{
    if (isFromVuviroHost())
        setModal(true);
    setWindowTitle(dialogMode == SendFilesMode ? tr("Use Share Folder Send")
                                               : tr("Orvix CloudDisk - New Share Folder"));
    setAttribute(Qt::WA_StyledBackground);
    // close() therefore also destroys the dialog, so whoever keeps a pointer to it needs one that
    // notices the deletion.
    setAttribute(Qt::WA_DeleteOnClose);
    if (!container || bridge)
        return;
    bridge = new KCreateShareFolderJsHandler(container);
    bridge->setDialog(this);
    // These connections are matched by signature text at run time. Renaming a signal or slot, or
    // changing its parameters, still compiles but leaves the page's request without effect.
    connect(bridge, SIGNAL(sigChangeDlgSize(int, int)), this, SLOT(onChangeDlgSize(int, int)));
    connect(bridge, SIGNAL(sigCloseShareDlg(const QString &, const QString &)), this,
        SLOT(onCloseDlg(const QString &, const QString &)));
    connect(bridge, SIGNAL(sigShareFolderUpload()), this, SLOT(onShareFolderUpload()));
    connect(bridge, SIGNAL(sigRetry()), this, SLOT(onRetry()));
    connect(bridge, SIGNAL(sigMoveDlgToCenter()), this, SLOT(moveWindowToScreenCenter()));
    container->setJavaScriptObject(QStringLiteral("clientAPI"), bridge);
}

// The constructor has already set a title for mode 0, so the title has to be chosen again here.
// The mode also decides the page's route and what onShareFolderUpload() does.
void KCreateShareFolderDlg::setMode(int mode)
{
    dialogMode = mode;
    setWindowTitle(dialogMode == SendFilesMode ? tr("Use Share Folder Send")
                                               : tr("Orvix CloudDisk - New Share Folder"));
}

// The dialog does not interpret these values. They go back to the cloud client when the new folder
// is opened or the file list refreshed.
void KCreateShareFolderDlg::setNseInfo(
    const QString &parentId, const QString &groupId, const QString &hwnd)
{
    nseParent = parentId;
    nseGroup = groupId;
    nseWindow = hwnd;
}

void KCreateShareFolderDlg::setSendFiles(const QList<KShareFileInfo *> &files)
{
    if (sending) {
        KxLoggerLite::writeInfo(folderShareLogTag,
            QStringLiteral("KCreateShareFolderDlg::setSendFiles ignored, a send is running"));
        return;
    }
    totalFiles = files.size();
    cloudFiles = 0;
    sendQueue.clear();
    for (const KShareFileInfo *file : files) {
        // A null entry becomes a blank record instead of being skipped, so the queue stays as long
        // as the total count.
        const KShareFileInfo copy = file ? *file : KShareFileInfo();
        // A file id marks a document that is already in the cloud. One local file and two cloud
        // files give a total of 3 and a cloud count of 2.
        if (!copy.fileId.isEmpty())
            ++cloudFiles;
        sendQueue.append(QSharedPointer<KShareFileInfo>::create(copy));
    }
    if (files.isEmpty())
        return;
    firstSendFile = *sendQueue.first();
    if (files.size() == 1)
        setFileInfo(firstSendFile);
}

bool KCreateShareFolderDlg::setCurrentPageUrl(const QString &url)
{
    // The retry loads it again: only the module's own pages and the cloud's.
    if (!isModuleOrCloudPage(url)) {
        KxLoggerLite::writeInfo(folderShareLogTag,
            QStringLiteral("KCreateShareFolderDlg: a page outside the module and the cloud "
                           "services refused"));
        return false;
    }
    // Only remembers the address and loads nothing. After a refusal the previous address stays,
    // and onRetry() goes on using that one.
    currentUrl = url;
    return true;
}

// With the default parent "0", the send mode ends in "/create_byfile?parentid=0" and the other
// modes in "/create?parentid=0". The argument is filled into the route alone, before it is joined
// to the base address.
QString KCreateShareFolderDlg::pageUrl()
{
    const QString route = dialogMode == SendFilesMode ? QStringLiteral("/create_byfile?parentid=%1")
                                                      : QStringLiteral("/create?parentid=%1");
    return shareFolderPageUrl(4) + route.arg(parentId);
}

int KCreateShareFolderDlg::showDlg()
{
    // A request that comes while files go stays unanswered rather than showing a page whose
    // folder could not be used.
    if (sending)
        return 0;
    currentUrl = pageUrl();
    loadUrl(currentUrl);
    setDlgVisible(true);
    if (isFromVuviroHost())
        setModal(true);
    show();
    return 0;
}

QString KCreateShareFolderDlg::errorPagePath()
{
    return localPagePath(QStringLiteral("mui/default/res/common/web/networkError.html"));
}

void KCreateShareFolderDlg::onRetry()
{
    loadUrl(currentUrl);
}

void KCreateShareFolderDlg::moveWindowToScreenCenter()
{
    moveToScreenCenter(this);
}

void KCreateShareFolderDlg::onCloseDlg(const QString &action, const QString &id)
{
    Q_UNUSED(id);
    // Only the action "new" opens the folder; other actions just close the dialog. The request
    // must go out before close(), as it reads the folder record and the nse values of this object.
    if (action == QLatin1String("new") && KNuboIpcClient::instance()) {
        const KShareFileInfo folder = fileInfo();
        callCloud(QStringLiteral("openNewShareFolder"),
            { { "userId", qStringToUtf8(currentUserId()) },
                { "fileid", qStringToUtf8(folder.fileId) },
                { "groupid", qStringToUtf8(folder.groupId) },
                { "linkgroupid", qStringToUtf8(folder.linkGroupId) },
                { "name", qStringToUtf8(folder.fileName) },
                { "nseParentId", qStringToUtf8(nseParent) },
                { "nseGroupId", qStringToUtf8(nseGroup) },
                { "nseHwnd", qStringToUtf8(nseWindow) } },
            nullptr, QString());
    }
    currentUrl.clear();
    close();
}

void KCreateShareFolderDlg::onShareFolderUpload()
{
    // Outside the send mode there is nothing to transfer, so the file list is refreshed and the
    // dialog stays open.
    if (dialogMode != SendFilesMode) {
        callCloud(QStringLiteral("refreshFileListPanel"),
            { { "userId", qStringToUtf8(currentUserId()) },
                { "nseParentId", qStringToUtf8(nseParent) },
                { "nseGroupId", qStringToUtf8(nseGroup) } },
            nullptr, QString());
        return;
    }
    // The page may report the folder again; the send under way goes on alone.
    if (sending)
        return;
    // Must be set before the folder query starts, because the reply and failure handlers do
    // nothing while it is false.
    sending = true;
    resetSendRecord();
    folderInfoRetries = 0;
    onHanldShareFolderInfoResult();
    // Hidden rather than closed: closing would delete the object that waits for the replies.
    setDlgVisible(false);
}

// The source "local" counts as a save-as here but gets no home page prefix in trackingFrom(),
// whereas "cooperation" gives "saveAs" here and "orvixhomepage_cooperation" there.
QString KCreateShareFolderDlg::trackingAction() const
{
    static const QStringList saveAsSources { QStringLiteral("sendasshare_topmenu"),
        QStringLiteral("sendasshare_filemenu"), QStringLiteral("local"),
        QStringLiteral("cooperation") };
    return saveAsSources.contains(source) ? QStringLiteral("saveAs") : QString();
}

QString KCreateShareFolderDlg::trackingFrom() const
{
    static const QStringList homePageSources { QStringLiteral("sendasshare_topmenu"),
        QStringLiteral("sendasshare_filemenu"), QStringLiteral("cooperation") };
    return homePageSources.contains(source) ? QStringLiteral("orvixhomepage_") + source : source;
}

// Leaves the send queue alone, since setSendFiles() filled it earlier and the send is about to
// consume it.
void KCreateShareFolderDlg::resetSendRecord()
{
    uploadFailures = 0;
    copyFailures = 0;
    uploadedFiles.clear();
    copiedFiles.clear();
    failedCopies.clear();
    arrivedUploads.clear();
    arrivedCopies.clear();
}

// Serves both the first query and the timed retries, reading the folder record afresh each time.
void KCreateShareFolderDlg::onHanldShareFolderInfoResult()
{
    const KShareFileInfo folder = fileInfo();
    orvix::nubo::GetCloudFileInfoArg arg;
    arg.groudId = qStringToUtf8(folder.linkGroupId);
    arg.fileId = qStringToUtf8(folder.fileId);
    arg.cacheOnly = false;
    arg.subFileInfo = false;
    // The lambda holds the argument by reference, so it must have run before this method returns.
    // The same goes for the upload and copy calls.
    folderInfoCall.start([this, &arg] {
        return KNuboIpcClient::instance()->asyncCallEx(QStringLiteral("getCloudFileInfo"),
            QGenericArgument("GetCloudFileInfoArg", &arg), this,
            QStringLiteral("onGetShareFolderInfoFinished"));
    });
}

void KCreateShareFolderDlg::onGetShareFolderInfoFinished(
    bool ok, QString callId, GetCloudFileInfoResult result)
{
    if (!folderInfoCall.take(ok, callId) || !sending)
        return;
    if (!ok || result.code != 0) {
        onFolderInfoFailed();
        return;
    }
    folderInfoRetries = 0;
    resetSendRecord();
    sendNextFile();
}

// Reached by a lost request as well as by an error reply. Once the retries are used up the send
// starts regardless, and each file then succeeds or fails by itself.
void KCreateShareFolderDlg::onFolderInfoFailed()
{
    if (!sending)
        return;
    if (folderInfoRetries < maxFolderInfoRetries) {
        ++folderInfoRetries;
        QTimer::singleShot(
            folderInfoRetryMsec, this, &KCreateShareFolderDlg::onHanldShareFolderInfoResult);
        return;
    }
    folderInfoRetries = 0;
    resetSendRecord();
    sendNextFile();
}

void KCreateShareFolderDlg::sendNextFile()
{
    if (sendQueue.isEmpty())
        return;
    // The file leaves the queue before its request starts, so an empty queue at the next reply
    // means that this was the last one.
    const KShareFileInfo file = *sendQueue.takeFirst();
    const KShareFileInfo folder = fileInfo();
    const QString from = trackingFrom();
    // The replies are not read for the file's name, so their handlers take the file from here.
    // This works only because one request runs at a time.
    fileInFlight = file;
    if (file.fileId.isEmpty()) {
        uploadedFiles.append(file);
        orvix::nubo::CreateFileArg arg;
        arg.userId = qStringToUtf8(currentUserId());
        arg.groupId = qStringToUtf8(folder.linkGroupId);
        arg.parentId = "0";
        arg.fileName = qStringToUtf8(QStringLiteral("[副本]") + file.fileName);
        arg.source = qStringToUtf8(file.filePath);
        arg.createRoamingRecord = false;
        arg.fromHomePageCreate = false;
        const QJsonObject trigger { { QStringLiteral("Action"), trackingAction() },
            { QStringLiteral("From"), from } };
        arg.extraParam = { { "triggerParam", qStringToUtf8(compactJson(trigger)) },
            { "callFrom", qStringToUtf8(from) },
            { "sourceFilePath", qStringToUtf8(file.filePath) } };
        uploadCall.start([this, &arg] {
            return KNuboIpcClient::instance()->asyncCallEx(QStringLiteral("createFile"),
                QGenericArgument("CreateFileArg", &arg), this,
                QStringLiteral("onLocalFileUploadFinished"));
        });
    } else {
        copiedFiles.append(file);
        std::map<std::string, std::string> argMap { { "operation", "0" },
            { "targetGroupId", qStringToUtf8(folder.linkGroupId) }, { "targetParentId", "0" },
            { "sourceFileId", qStringToUtf8(file.fileId) },
            { "sourceGroupId", qStringToUtf8(file.groupId) },
            { "fileName", qStringToUtf8(QStringLiteral("[副本]") + file.fileName) },
            { "callFrom", qStringToUtf8(file.source) },
            { "sourceFilePath", qStringToUtf8(file.filePath) } };
        // The count covers the whole selection, not what is left in the queue, so every copy of a
        // send gets the same setting.
        if (cloudFiles > 1)
            argMap["showBubble"] = "false";
        copyCall.start([this, &argMap] {
            return callCloud(QStringLiteral("operationFile"), argMap, this,
                QStringLiteral("onCopyToShareFolderFinished"));
        });
    }
}

void KCreateShareFolderDlg::onLocalFileUploadFinished(
    bool ok, QString callId, CreateFileResult result)
{
    // A reply of an earlier send, or of no upload of ours, does not move this send on.
    if (!uploadCall.take(ok, callId) || !sending)
        return;
    if (ok && result.code == 0) {
        arrivedUploads.append(fileInFlight);
        onFileSendFinished();
        return;
    }
    onUploadFailed();
}

// A failure is counted and the next file still goes. The flag is tested again because a lost
// request arrives here without passing the reply slot.
void KCreateShareFolderDlg::onUploadFailed()
{
    if (!sending)
        return;
    ++uploadFailures;
    onFileSendFinished();
}

void KCreateShareFolderDlg::onCopyToShareFolderFinished(
    bool ok, QString callId, NuboIpcResult result)
{
    if (!copyCall.take(ok, callId) || !sending)
        return;
    if (ok && result.code == 0) {
        arrivedCopies.append(fileInFlight);
        onFileSendFinished();
        return;
    }
    onCopyFailed(mapText(result.result, "resultStr"));
}

void KCreateShareFolderDlg::onCopyFailed(const QString &errorText)
{
    if (!sending)
        return;
    ++copyFailures;
    failedCopies.append(PendingCopy { fileInFlight, errorText });
    onFileSendFinished();
}

void KCreateShareFolderDlg::onFileSendFinished()
{
    if (!sendQueue.isEmpty()) {
        sendNextFile();
        return;
    }
    finishSend();
}

// Runs once the queue is empty. Of three copies where only the second fails, that one picks the
// notice with a count of 1, and the sent request still goes out for the other two.
void KCreateShareFolderDlg::finishSend()
{
    const bool anyArrived = !arrivedUploads.isEmpty() || !arrivedCopies.isEmpty();
    if (uploadFailures == 0 && copyFailures > 0) {
        // The first copy that failed says why; the limit words have notices of their own.
        const PendingCopy decisive = failedCopies.value(0);
        if (decisive.errorText == QLatin1String("SpaceFull"))
            showLimitBubble(QStringLiteral("cloudfull_disk"), decisive.file);
        else if (decisive.errorText.compare(QLatin1String("fileSizeLimit"), Qt::CaseInsensitive)
            == 0)
            showLimitBubble(QStringLiteral("filesizelimit_disk"), decisive.file);
        else
            showSendFailure(copyFailures);
    } else if (!anyArrived && uploadFailures > 0) {
        // Nothing reached the folder: saying nothing would leave the user believing it did.
        showSendFailure(uploadFailures + copyFailures);
    }
    if (anyArrived)
        sendHasBeenSentRequest();
    // Cleared only after the notices, which still read the send's lists and counts.
    sending = false;
    close();
}

void KCreateShareFolderDlg::showLimitBubble(const QString &limitType, const KShareFileInfo &file)
{
    const QJsonObject param { { QStringLiteral("FilePath"), file.fileName },
        { QStringLiteral("FileSize"), file.fileSize },
        { QStringLiteral("Action"), QStringLiteral("saveAs") },
        { QStringLiteral("From"), trackingFrom() }, { QStringLiteral("FailedCount"), copyFailures },
        { QStringLiteral("FileNoUpload"), true } };
    callCloud(QStringLiteral("notifyShowLimitBubble"),
        { { "param", qStringToUtf8(compactJson(param)) },
            { "limitType", qStringToUtf8(limitType) } },
        nullptr, QString());
}

// One file stands for the whole send: the first upload that arrived, otherwise the first copy. An
// upload sends no source file id, since an empty id is what made it an upload.
void KCreateShareFolderDlg::sendHasBeenSentRequest()
{
    const KShareFileInfo folder = fileInfo();
    std::map<std::string, std::string> argMap { { "fileid", qStringToUtf8(folder.fileId) },
        { "linkgroupid", qStringToUtf8(folder.linkGroupId) },
        { "name", qStringToUtf8(folder.fileName) }, { "title", std::string() } };
    if (!arrivedUploads.isEmpty()) {
        const KShareFileInfo &file = arrivedUploads.first();
        argMap["sourceFileFilePath"] = qStringToUtf8(file.filePath);
        argMap["appName"] = qStringToUtf8(file.appName);
    } else if (!arrivedCopies.isEmpty()) {
        const KShareFileInfo &file = arrivedCopies.first();
        argMap["sourceFileFileId"] = qStringToUtf8(file.fileId);
        argMap["sourceFileFilePath"] = qStringToUtf8(file.filePath);
        argMap["appName"] = qStringToUtf8(file.appName);
    }
    callCloud(QStringLiteral("showHasBeenSentToShareFolderDlg"), argMap, nullptr, QString());
}

// A single failure has its own sentence; three failures give "3 files send failed".
void KCreateShareFolderDlg::showSendFailure(int failedCount)
{
    const QString message = failedCount == 1 ? tr("file save to share folder fail,please try again")
                                             : tr("%1 files send failed").arg(failedCount);
    jumpToShareFolder(message);
}

void KCreateShareFolderDlg::jumpToShareFolder(const QString &message)
{
    const KShareFileInfo folder = fileInfo();
    // The path and the ids describe the same three levels in the same order, the last being the
    // folder's name beside "0@" and its link group id. A change to one needs the matching change
    // in the other.
    const QVariantMap request { { QStringLiteral("action"), QStringLiteral("loadCloudFiles") },
        { QStringLiteral("path"), QStringLiteral("共享\\共享文件夹\\") + folder.fileName },
        { QStringLiteral("ids"),
            QStringLiteral("share@virutal_item\\sharefolder@virutal_item\\0@")
                + folder.linkGroupId },
        { QStringLiteral("fileid"), folder.fileId },
        { QStringLiteral("groupid"), folder.linkGroupId },
        { QStringLiteral("toastType"), QStringLiteral("Error_Type") },
        { QStringLiteral("toast"), message } };
    // Base64 turns the JSON, with its quotes, backslashes and non-Latin text, into plain ASCII
    // without spaces, so it stays one piece on the command line.
    const QByteArray encoded = QJsonDocument(QJsonObject::fromVariantMap(request))
                                   .toJson(QJsonDocument::Compact)
                                   .toBase64();
    if (!startSuiteLauncherCommand(
            QStringLiteral("/velmar plugin://pageStartPage?%1").arg(QString::fromLatin1(encoded))))
        KxLoggerLite::writeInfo(
            folderShareLogTag, QStringLiteral("KCreateShareFolderDlg: no launcher to start"));
}
