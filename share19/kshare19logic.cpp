/*
 * Runs a document's cloud sharing as chains of asynchronous requests, one operation at a time. A
 * public method claims the operation code through begin() and sends the first request; the reply
 * slots switch on that code to choose the next request or to finish. Chains usually pass through
 * onGetLinkInfo, which replaces the shared linkRecord and decides what follows. Uploads add a
 * polling loop on pollTimer before the record is read. Results reach the dialog through the ui
 * signals, and the code must return to OpIdle before another operation can begin.
 */
#include "share19/kshare19logic.h"

#include "hux/kcmc.h"

#include "core/hostapphelpers.h"
#include "core/loginreaders.h"
#include "core/settingsreaders.h"
#include "core/sharelinktexts.h"
#include "core/stringhelpers.h"
#include "hux/huxproduct.h"
#include "ipc/kfilestaterecord.h"
#include "ipc/kfilestateresult.h"
#include "ipc/knuboipcclient.h"
#include "quill/kmemberuser.h"
#include "share19/kshare19errorreport.h"
#include "zeqlite/kcloudsvrproxy.h"

#include <QApplication>
#include <QClipboard>
#include <QCoreApplication>
#include <QFileInfo>

#include "nubo_types.h"

namespace {

// Delay between an accepted upload and the first getFileState question. Later questions wait
// nextPollMs after a reply that says the upload is still running.
const int firstPollMs = 100;
const int nextPollMs = 500;
// Room the cache drive must have beyond the file itself.
const qint64 spareCacheBytes = 1024;
const int qrSidePixels = 96;
// The makeLinkV3 result code that onMakeLinkV3 turns into a permission error when a link is being
// created.
const int operationPermissionResult = 3;

// Operation codes.
enum Operation {
    // The numbers carry meaning. onGetLinkInfo adds 1 to get from OpMakeLink to OpMakeLinkSetType
    // (1 to 2) and from OpMakeLinkForUploaded to OpMakeLinkForUploadedSetType (3 to 4), so those
    // pairs must stay adjacent.
    OpIdle = 0,
    OpMakeLink = 1,
    OpMakeLinkSetType = 2,
    OpMakeLinkForUploaded = 3,
    OpMakeLinkForUploadedSetType = 4,
    OpMakeMemberLink = 5,
    OpMakeMemberLinkForUploaded = 6,
    OpGetLinkInfo = 7,
    OpChangeShareType = 8,
    OpChangeValidity = 9,
    OpSetMemberPermission = 11,
    OpRemoveMember = 13,
    OpEditMembers = 14,
    // The codes from here to OpTestUploadMembers form the range that failOperation treats as
    // uploads. A new upload operation has to fall inside it, and other operations outside it.
    OpUploadCheck = 15,
    OpUploadAndShare = 16,
    OpUploadAndShareMembers = 17,
    OpTestUpload = 18,
    OpTestUploadMembers = 19,
    OpCancelFileShare = 20,
    OpResetLink = 21,
    OpGroupMembers = 22,
    // Re-reads the record after a share could not be cancelled.
    OpReread = 23,
};

// The share type limited to named members. It has no changeLinkSetting form here: the code reaches
// it by cancelling the open link and then adding members.
const int membersShareType = 3;

std::vector<std::string> utf8List(const QStringList &list)
{
    std::vector<std::string> result;
    for (const QString &text : list)
        result.push_back(qStringToUtf8(text));
    return result;
}

bool sameNoCase(const QString &a, const char *b)
{
    return a.compare(QLatin1String(b), Qt::CaseInsensitive) == 0;
}

QString fileNamePart(const QString &path)
{
    return QFileInfo(path).fileName();
}

// The extension a never-saved document of the application gets.
QString newDocumentExtension(const QString &appName)
{
    if (sameNoCase(appName, "tabo"))
        return QStringLiteral("xlsx");
    if (sameNoCase(appName, "dekk"))
        return QStringLiteral("pptx");
    return QStringLiteral("docx");
}

// The size the cloud process gives a never-saved document of the application.
qint64 newDocumentSize(const QString &appName)
{
    // Sent as the file size in upload step 2, where the document may have no local file to
    // measure. Applications not listed give 0.
    if (sameNoCase(appName, "tabo"))
        return 8155;
    if (sameNoCase(appName, "dekk"))
        return 26832;
    if (sameNoCase(appName, "orvix"))
        return 10927;
    return 0;
}

// The native dialog's entry rule: "topRightShare" is a first-group entry, the last digit is 1.
ShareQueryRule linkQueryRule()
{
    ShareQueryRule rule;
    rule.withTopRightShare = true;
    rule.lastDigit = 1;
    return rule;
}

} // namespace

KShare19Logic::KShare19Logic(QObject *parent, const QString &fileId, const QString &fileName,
    const QString &filePath, const QString &appName, qint64 fileSize, qint64 lastModifyTime,
    qint64 tabId)
    : QObject(parent)
    , fileId(fileId)
    , fileName(fileName)
    , filePath(filePath)
    , appName(appName)
    , fileSize(fileSize)
    , lastModifyTime(lastModifyTime)
    , tabId(tabId)
{
    // The application name may carry the entry point after a colon: "orvix:topRightShare" gives
    // appName "orvix" and entry "topRightShare". Without a colon both hold the whole text. Inside
    // this constructor the plain names are the arguments, so changes to the members need this->.
    const QStringList appParts = appName.split(QLatin1Char(':'), Qt::KeepEmptyParts);
    if (appParts.size() == 1) {
        entry = appName;
    } else {
        this->appName = appParts.at(0);
        entry = appParts.at(1);
    }

    // When the given name and the path disagree on the suffix, the path wins: name "a.docx" with
    // path "/tmp/b.xlsx" becomes "b.xlsx". An empty name also falls back to the path, and any
    // directory part is dropped.
    const QString pathSuffix = fileSuffix(filePath);
    if (!fileName.isEmpty() && !pathSuffix.isEmpty() && pathSuffix != fileSuffix(fileName))
        this->fileName = fileNamePart(filePath);
    else if (!fileName.isEmpty())
        this->fileName = fileNamePart(fileName);
    else
        this->fileName = fileNamePart(filePath);

    // Without a file id the document is known by its path alone, so whether it is in the cloud has
    // to be worked out. A given id settles that.
    if (fileId.isEmpty()) {
        isCloudDocument = isCloudFile(this->appName, filePath);
        localFileMissing = !QFileInfo::exists(filePath);
        // A PDF-only installation shares what it is given, under its own name.
        if (localFileMissing && !hux::kcmc::support(QStringLiteral("OnlyFocusOnPDF"))) {
            // Gives a document with no file on disk the name it would be saved under: "Book1" in
            // "tabo" becomes "Book1.xlsx".
            const QString extension = newDocumentExtension(this->appName);
            // A name that already carries the extension keeps it once.
            if (!sameNoCase(fileSuffix(this->fileName), qPrintable(extension)))
                this->fileName += QLatin1Char('.') + extension;
            // From here the path is a bare file name with no directory, so a test for a file at
            // the original path no longer applies.
            this->filePath = this->fileName;
        }
    } else {
        isCloudDocument = true;
        localFileMissing = false;
    }

    // Single shot, so a new poll is asked only after onGetFileStateFinished has handled the
    // previous reply and started the timer again. Slow replies therefore don't pile up.
    pollTimer.setSingleShot(true);
    connect(&pollTimer, &QTimer::timeout, this, &KShare19Logic::onGetFileStateTrigger);
    // Any awaited call added to the class belongs in this list too. Otherwise its loss would leave
    // the operation code set, and begin() would refuse everything after it.
    for (KAwaitedCall *call : { &linkInfoCall, &fileIdCall, &makeLinkCall, &linkSettingCall,
             &checkCodeCall, &cancelLinkCall, &editMemberCall, &cancelShareCall, &groupMembersCall,
             &uploadCall, &testUploadCall, &fileStateCall })
        connect(call, &KAwaitedCall::lost, this, &KShare19Logic::onRequestLost);
}

KShare19Logic::~KShare19Logic() = default;

void KShare19Logic::setReplyTimeoutMs(int timeoutMs)
{
    // Reaches the calls through the QObject tree, so it covers only those that are direct children
    // of this object.
    for (KAwaitedCall *call : findChildren<KAwaitedCall *>(QString(), Qt::FindDirectChildrenOnly))
        call->setTimeoutMs(timeoutMs);
}

// ---- operations ----

void KShare19Logic::makeLink(int shareType)
{
    // Needs a file id. The chain is makeLinkV3, read the record, set the share type, read the
    // record again, then copy the link and show it.
    if (!beginForFile(OpMakeLink))
        return;
    makeLinkShareType = shareType;
    sendMakeLink(fileId, false);
}

void KShare19Logic::makeLinkForUploaded(int shareType)
{
    // Same chain as makeLink, but its own code makes onGetLinkInfo finish with a silent upload
    // that brings the cloud copy up to date.
    if (!beginForFile(OpMakeLinkForUploaded))
        return;
    makeLinkShareType = shareType;
    sendMakeLink(fileId, false);
}

void KShare19Logic::makeMemberLink(const QStringList &readIds, const QStringList &writeIds)
{
    // A member link is first made as an ordinary link, then cancelled, and then the viewers and
    // editors are added. The ids are kept in fields because they are needed several replies later.
    if (!beginForFile(OpMakeMemberLink))
        return;
    this->readIds = readIds;
    this->writeIds = writeIds;
    sendMakeLink(fileId, false);
}

void KShare19Logic::makeMemberLinkForUploaded(
    const QStringList &readIds, const QStringList &writeIds)
{
    // Follows makeMemberLink, and onEditLinkMember adds the silent upload once the last members
    // are in.
    if (!beginForFile(OpMakeMemberLinkForUploaded))
        return;
    this->readIds = readIds;
    this->writeIds = writeIds;
    sendMakeLink(fileId, false);
}

void KShare19Logic::getLinkInfo()
{
    if (!begin(OpGetLinkInfo))
        return;
    // With an id the record is read directly. Otherwise the path is looked up first, and a file
    // the cloud doesn't know continues in uploadShareFile.
    if (!fileId.isEmpty()) {
        queryRecord(fileId);
        return;
    }
    queryFileIdOfPath();
}

void KShare19Logic::changeShareType(int shareType)
{
    // Nothing can be sent in these cases. The current state is shown again so the dialog leaves
    // its waiting look, but only when idle, because a running operation will report its own end.
    if (shareType == 0 || !linkRecord || !proxy()) {
        if (operation == OpIdle)
            finishWithRecordState();
        return;
    }
    if (!begin(OpChangeShareType))
        return;
    // Switching to members means cancelling the open link. Switching away from members means
    // making the link again first, and only then setting the type. Between the open types a single
    // setting request is enough.
    if (shareType == membersShareType) {
        sendCancelLink();
    } else if (linkShareType(*linkRecord) == membersShareType) {
        // Read back by onMakeLinkV3, which sends this type once the link is open again.
        pendingShareType = shareType;
        sendMakeLink(fileId, false);
    } else {
        sendShareType(shareType);
    }
}

void KShare19Logic::setLinkPeriod(int expiresId)
{
    if (expiresId == 0 || !linkRecord) {
        if (operation == OpIdle)
            finishWithRecordState();
        return;
    }
    if (!begin(OpChangeValidity))
        return;
    // Period and check code changes share OpChangeValidity. This flag tells emitResultTip which
    // one ran, so that only a period change shows the expiry tip.
    periodRequested = true;
    sendPeriod(expiresId);
}

void KShare19Logic::setLinkCheckCode(bool on)
{
    if (!recordPresent())
        return;
    if (!begin(OpChangeValidity))
        return;
    periodRequested = false;
    sendCheckCode(on);
}

void KShare19Logic::setMemberPermission(const QString &userId, bool viewOnly)
{
    if (!recordPresent())
        return;
    if (!begin(OpSetMemberPermission))
        return;
    // Edit type 2 changes the permission of a member who is already on the link.
    sendEditMember(
        2, QStringList { userId }, viewOnly ? QStringLiteral("read") : QStringLiteral("write"));
}

void KShare19Logic::removeMember(const QString &userId)
{
    if (!recordPresent())
        return;
    if (!begin(OpRemoveMember))
        return;
    sendEditMember(1, QStringList { userId }, QString());
}

void KShare19Logic::editLinkMembers(
    const QStringList &removeIds, const QStringList &readIds, const QStringList &writeIds)
{
    if (!recordPresent())
        return;
    if (!begin(OpEditMembers))
        return;
    // The three lists act as a work queue. nextMemberEditStep takes from them, and
    // onEditLinkMember calls it again after every reply until they are empty.
    this->removeIds = removeIds;
    editReadIds = readIds;
    editWriteIds = writeIds;
    nextMemberEditStep();
}

void KShare19Logic::cancelFileShare()
{
    if (!recordPresent())
        return;
    if (!begin(OpCancelFileShare))
        return;
    sendCancelFileShare();
}

void KShare19Logic::resetLink()
{
    if (!beginForFile(OpResetLink))
        return;
    // With the reset flag on, the link is made anew. The record is then read again, since the old
    // one may describe the link as it was before.
    sendMakeLink(fileId, true);
}

void KShare19Logic::setNotifyHostOnCreate(bool flag)
{
    // One-shot: onGetLinkInfo clears the flag when the first record with a URL arrives, so the
    // host is told once for each time it is set.
    notifyHostOnCreate = flag;
}

void KShare19Logic::copyLink()
{
    if (!linkRecord)
        return;
    const bool document = isDocumentSuffix(fileSuffix(fileName));
    // Builds lines separated by CRLF: the URL with its source query, then "[Document] a.docx" or
    // "[File] a.zip", and "[password] 1234" if the link has a check code.
    QString text = linkRecord->url + linkUrlSuffix() + QStringLiteral("\r\n");
    text += (document ? tr("[Document] %1") : tr("[File] %1")).arg(linkRecord->fileName);
    const bool withCode = !linkRecord->checkCode.isEmpty();
    if (withCode)
        text += QStringLiteral("\r\n") + tr("[password] %1").arg(linkRecord->checkCode);
    QApplication::clipboard()->setText(text);
    // tr() finds a translation by the exact source text, so changing the wording or spelling of
    // these strings detaches them from their translations.
    QString tip;
    if (document) {
        tip = withCode ? tr("Document link and password had copyed, you can send it directly.")
                       : tr("Document link had copyed, you can send it directly.");
    } else {
        tip = withCode ? tr("File link and password had copyed, you can send it directly.")
                       : tr("File link had copyed, you can send it directly.");
    }
    emit uiShowTips(tip, ShareUiTipSuccess);
}

QPixmap KShare19Logic::qrCodePixmap()
{
    if (!linkRecord || linkRecord->url.isEmpty())
        return QPixmap();
    // The picture is drawn again only when the URL changes. Empty URLs were turned away above, so
    // the initially empty qrUrl can't match. The code holds the bare URL, without the query that
    // copyLink appends.
    if (linkRecord->url == qrUrl)
        return qrPixmap;
    qrUrl = linkRecord->url;
    qrPixmap = shareQrPixmap(qrUrl, qrSidePixels);
    return qrPixmap;
}

QString KShare19Logic::linkUrlSuffix() const
{
    // The entry given after the colon in the constructor's appName ends up here, as the source
    // mark on copied links.
    return shareSourceQuery(entry, linkQueryRule());
}

void KShare19Logic::sendToDevice(const QString &fileName)
{
    orvix::nubo::SendToFileTransferArg arg;
    arg.isLocal = !isCloudDocument;
    arg.localFilePath = qStringToUtf8(filePath);
    arg.appId = 1;
    arg.srcTerminal = 1;
    arg.notifyType = 1;
    arg.fileId = qStringToUtf8(fileId);
    // The argument hides the member of the same name, so the device receives the name the caller
    // chose, while size and time come from the members.
    arg.fileName = qStringToUtf8(fileName);
    arg.fileVersion = 0;
    arg.fileSize = this->fileSize;
    arg.fileMtime = lastModifyTime;
    arg.isAutoSend = false;
    arg.source = "share";
    // No receiver or slot is passed, so the outcome is not followed and no operation code is
    // claimed.
    KNuboIpcClient::instance()->asyncCallEx(QStringLiteral("sendToFileTransfer"),
        QGenericArgument("SendToFileTransferArg", &arg), nullptr, QString());
}

bool KShare19Logic::isLinkOwner() const
{
    if (!linkRecord || !proxy())
        return false;
    // False also means "can't tell": without a record or a cloud connection nobody counts as the
    // owner.
    return currentUserId() == linkRecord->creatorId;
}

// ---- upload operations ----

bool KShare19Logic::uploadPathUsable(bool reportRefusal)
{
    // The state query in onGetFileStateTrigger joins its parts with '|', so a path containing that
    // character could not be told apart from the separators.
    if (!filePath.contains(QLatin1Char('|')))
        return true;
    if (reportRefusal)
        reportError(29, QString(), true);
    return false;
}

void KShare19Logic::uploadShareFile()
{
    if (operation != OpIdle)
        return;
    // There is nothing to upload without a local file, so the dialog just gets the state of the
    // record it already has.
    if (filePath.isEmpty() || !QFileInfo::exists(filePath)) {
        finishWithRecordState();
        return;
    }
    if (!uploadPathUsable(true))
        return;
    // Can't be refused, because idleness was checked on entry. Step 0 starts the check; its reply
    // supplies the uploaded file's id, and reading that record tells whether a link exists.
    begin(OpUploadCheck);
    uploadCall.start([this] { return sendUploadStep(0, false, 0); });
}

void KShare19Logic::uploadAndShare(
    int shareType, bool firstCall, const QStringList &readIds, const QStringList &writeIds)
{
    // With firstCall true this starts an operation that uploads, polls and then shares. With false
    // it is a silent refresh after a link is ready, and refusals go unreported so they don't
    // replace the link on show.
    const QFileInfo file(filePath);
    if (filePath.isEmpty() || !file.exists()) {
        if (firstCall && operation == OpIdle)
            finishWithRecordState();
        return;
    }
    if (!uploadPathUsable(firstCall))
        return;
    // A refused upload leaves a running operation alone.
    if (file.size() == 0) {
        if (firstCall) {
            emit uiShowShareState(ShareStateLinkNotCreated);
            reportError(1001, QString(), true);
        }
        return;
    }
    // Both sides are unsigned 64-bit values. A 5000-byte file needs 6024 free bytes: exactly 6024
    // passes, 6023 is refused.
    if (uint64_t(file.size()) + spareCacheBytes > cacheDriveFreeSpace()) {
        if (firstCall) {
            emit uiShowShareState(ShareStateLinkNotCreated);
            reportError(1900, QString(), true);
        }
        return;
    }
    if (!firstCall) {
        // Only makes the cloud copy current; its reply is nobody's step.
        sendUploadStep(1, shareType == 1, 0);
        return;
    }
    if (!begin(OpUploadAndShare))
        return;
    uploadShareType = shareType;
    // Member lists matter only for the members type. Clearing them otherwise keeps ids from an
    // earlier upload from being added to this link.
    uploadReadIds = shareType == membersShareType ? readIds : QStringList();
    uploadWriteIds = shareType == membersShareType ? writeIds : QStringList();
    uploadCall.start([this, shareType] { return sendUploadStep(1, shareType == 1, 0); });
}

void KShare19Logic::testUpload(
    int shareType, const QStringList &readIds, const QStringList &writeIds)
{
    if (operation != OpIdle)
        return;
    if (!uploadPathUsable(true))
        return;
    // Begins the path for a new document: testUpload, upload step 2, polling, looking up the file
    // id, making the link, and finally the share type or members stored here.
    begin(OpTestUpload);
    testShareType = shareType;
    testReadIds = shareType == membersShareType ? readIds : QStringList();
    testWriteIds = shareType == membersShareType ? writeIds : QStringList();
    // Only the file name is sent, not the path, since the document may have no file on disk yet.
    testUploadCall.start([this] {
        KCloudSvrProxy *cloud = proxy();
        return cloud
            ? cloud->asyncCall(QStringLiteral("testUpload"),
                QStringList { QString(), QString(), fileNamePart(filePath), QStringLiteral("-1") },
                this, QStringLiteral("onTestUpload"))
            : QString();
    });
}

// ---- operation bookkeeping ----

bool KShare19Logic::beginForFile(int code)
{
    // For operations that can't work without a cloud file id. Without one, the dialog gets the
    // current state and the caller must stop.
    if (!fileId.isEmpty())
        return begin(code);
    if (operation == OpIdle)
        finishWithRecordState();
    return false;
}

bool KShare19Logic::begin(int code)
{
    // The single gate against overlapping operations. Callers must return on false, since sending
    // a request anyway would let its reply be handled under the other operation's code.
    if (operation != OpIdle)
        return false;
    operation = code;
    return true;
}

void KShare19Logic::finishWithRecordState()
{
    // Set before the signal, so that a directly connected slot can already start the next
    // operation. A result state of 2 means the record exists but there is no link.
    operation = OpIdle;
    const bool created = linkRecord && linkResultState(*linkRecord) != 2;
    emit uiShowShareState(created ? ShareStateLinkCreated : ShareStateLinkNotCreated);
}

void KShare19Logic::rereadLinkRecord()
{
    // Uses the id in the record rather than fileId, because polling may have changed fileId in the
    // meantime.
    if (linkRecord)
        queryRecord(linkRecord->fileId);
    else
        failOperation();
}

void KShare19Logic::failOperation()
{
    // Separates two kinds of failure. A failed period change (9) with a record keeps the link on
    // show and adds an error line; a failed upload (16) replaces the view with the upload error,
    // even if a record exists.
    const bool upload = operation >= OpUploadCheck && operation <= OpTestUploadMembers;
    pollTimer.stop();
    if (linkRecord && !upload) {
        // The link as last read stays on show, and the line under it says the change failed.
        finishWithRecordState();
        showError(0, QString());
        return;
    }
    operation = OpIdle;
    reportError(0, QString(), upload);
}

void KShare19Logic::onRequestLost(KAwaitedCall::End)
{
    // The call has logged how it ended; an idle logic has no operation left to end.
    if (operation != OpIdle)
        failOperation();
}

void KShare19Logic::stateStep()
{
    // Group links need their member list before they are shown, so this starts another operation
    // that ends in onGetGroupMembers. Callers should set OpIdle first: otherwise begin() refuses
    // and a group link shows nothing from here.
    if (linkRecord && isGroupLink(*linkRecord) && !linkRecord->groupId.isEmpty()) {
        if (begin(OpGroupMembers))
            sendGroupMembers();
        return;
    }
    const bool created = linkRecord && linkResultState(*linkRecord) != 2;
    emit uiShowShareState(created ? ShareStateLinkCreated : ShareStateLinkNotCreated);
}

void KShare19Logic::emitResultTip()
{
    QString tip;
    // Reads the operation code to choose the text, so it has to run before the caller resets it to
    // OpIdle. It also needs a freshly read linkRecord, as the tip names what the cloud now holds.
    if (operation == OpChangeShareType) {
        static const char *const names[] = { "Friend view only", "Friend editable",
            "Selfriend view-edit", "Company view only", "Company editable" };
        const int type = linkShareType(*linkRecord);
        // Types start at 1 and the array at 0, so type 2 picks "Friend editable". A type outside 1
        // to 5 leaves the name empty instead of reading past the array.
        const QString name = type >= 1 && type <= 5 ? tr(names[type - 1]) : QString();
        tip = tr("Link permission now is update to %1").arg(name);
    } else if (operation == OpChangeValidity) {
        if (!periodRequested)
            return;
        static const char *const periods[]
            = { "1hour", "6hour", "1day", "3day", "7day", "30day", "Never expires" };
        const int id = linkExpiresId(*linkRecord);
        // Same shift as above: id 3 picks "1day" and id 7 "Never expires".
        const QString name = id >= 1 && id <= 7 ? tr(periods[id - 1]) : QString();
        tip = tr("Link expiry date now is update to %1").arg(name);
    } else if (operation == OpSetMemberPermission) {
        tip = tr("Friend's permission update complete.");
    }
    if (!tip.isEmpty())
        emit uiShowTips(tip, ShareUiTipSuccess);
}

void KShare19Logic::reportError(int code, const QString &message, bool upload)
{
    // Remembers which kind of error is on show. The operation code is not touched here, so callers
    // reset it themselves before reporting.
    errorIsUpload = upload;
    const KShare19ErrorReport report = KShare19ErrorReport::forCode(code, message,
        KMemberUser::instance()->getUserType(true), hux::product::getORVIXDriveShortName());
    emit uiShowShareState(upload ? ShareStateUploadError : ShareStateLinkError);
    emit uiShowError(code, message, report.html());
}

void KShare19Logic::showError(int code, const QString &message)
{
    // Unlike reportError, this sends no share state, so the link view stays and only the error
    // text is added.
    const KShare19ErrorReport report = KShare19ErrorReport::forCode(code, message,
        KMemberUser::instance()->getUserType(true), hux::product::getORVIXDriveShortName());
    emit uiShowError(code, message, report.html());
}

void KShare19Logic::sendCreatedMessage()
{
    // Example: id 12, name a.docx, group 7 and URL U give "12@@@@a.docx@@@@7@@@@U". Passing all
    // four to one arg() call matters, since chained calls would also replace a "%1" that occurs in
    // a file name.
    const QString text
        = QStringLiteral("%1@@@@%2@@@@%3@@@@%4")
              .arg(fileId, linkRecord->fileName, linkRecord->groupId, linkRecord->url);
    orvix::nubo::OrvixBoxAsynCommandLineArg arg;
    // Base64 keeps spaces, quotes and non-ASCII letters of the file name out of the command line.
    arg.commandline = qStringToUtf8(QStringLiteral("/InsertLinkCreateDocMsg_NewShare=%1")
                                        .arg(QString::fromLatin1(text.toUtf8().toBase64())));
    KNuboIpcClient::instance()->asyncCallEx(QStringLiteral("orvixBoxAsynCommandLine"),
        QGenericArgument("OrvixBoxAsynCommandLineArg", &arg), nullptr,
        QStringLiteral("onOrvixBoxAsynCommandLine"));
}

// ---- requests ----

void KShare19Logic::queryFileIdOfPath()
{
    orvix::nubo::GetFileIdByFilePathArg arg;
    // After a test upload filePath is already the cache path, so the lookup is made for the
    // uploaded copy.
    arg.currentFilePath = qStringToUtf8(filePath);
    sendAwaited(fileIdCall, QStringLiteral("getFileIdByFilePath"),
        QGenericArgument("GetFileIdByFilePathArg", &arg), QStringLiteral("onGetFileIdByFilePath"));
}

void KShare19Logic::sendAwaited(
    KAwaitedCall &call, const QString &method, const QGenericArgument &arg, const QString &slot)
{
    // The lambda captures by reference and the argument points at a local of the caller, so this
    // depends on start() running it before returning. Without a cloud connection it returns an
    // empty call id.
    call.start([&] {
        KCloudSvrProxy *cloud = proxy();
        return cloud ? cloud->asynCallEx(method, arg, this, slot) : QString();
    });
}

void KShare19Logic::addMembers(QStringList *ids, const QString &permission)
{
    // The list is copied and emptied before sending. An empty list is how the reply slots
    // recognise that a batch is done, so leaving the ids in place would add them again.
    const QStringList taken = *ids;
    ids->clear();
    sendEditMember(0, taken, permission);
}

bool KShare19Logic::recordPresent()
{
    if (linkRecord)
        return true;
    // Not a plain test: when idle it also shows the current state, so the dialog isn't left
    // waiting for a change that won't be sent.
    if (operation == OpIdle)
        finishWithRecordState();
    return false;
}

KCloudSvrProxy *KShare19Logic::proxy() const
{
    // Can be null, so callers check the result before using it.
    return KNuboIpcClient::instance()->cloudSvr();
}

void KShare19Logic::queryRecord(const QString &forFileId)
{
    // The common junction of the chains. The reply goes to onGetLinkInfo, which continues
    // according to the operation code, so that code must be right before this is sent.
    orvix::nubo::GetLinkInfoArg arg;
    arg.userId = qStringToUtf8(currentUserId());
    arg.fileId = qStringToUtf8(forFileId);
    sendAwaited(linkInfoCall, QStringLiteral("getLinkInfo"),
        QGenericArgument("GetLinkInfoArg", &arg), QStringLiteral("onGetLinkInfo"));
}

void KShare19Logic::sendMakeLink(const QString &forFileId, bool reset)
{
    orvix::nubo::MakeLinkV3Arg arg;
    arg.filePath = std::string();
    // The file is identified by its id alone; the path stays empty.
    arg.fileId = qStringToUtf8(forFileId);
    arg.bReset = reset;
    arg.linkType = std::string();
    sendAwaited(makeLinkCall, QStringLiteral("makeLinkV3"), QGenericArgument("MakeLinkV3Arg", &arg),
        QStringLiteral("onMakeLinkV3"));
}

void KShare19Logic::sendShareType(int shareType)
{
    if (!linkRecord) {
        failOperation();
        return;
    }
    orvix::nubo::ChangeLinkSettingArg arg;
    arg.linkSid = qStringToUtf8(linkRecord->sid);
    // Here || binds tighter than ?:, so both comparisons form the condition. Type 1 becomes
    // anyone/read, 2 anyone/write, 4 company/read and 5 company/write.
    arg.range = shareType == 4 || shareType == 5 ? "company" : "anyone";
    arg.permission = shareType == 2 || shareType == 5 ? "write" : "read";
    arg.period = std::string();
    sendAwaited(linkSettingCall, QStringLiteral("changeLinkSetting"),
        QGenericArgument("ChangeLinkSettingArg", &arg), QStringLiteral("onChangeLinkSetting"));
}

void KShare19Logic::sendPeriod(int expiresId)
{
    const qint64 seconds = linkPeriodSeconds(expiresId);
    // A negative value marks an id without a known period. It ends the operation, because no reply
    // would come to do so.
    if (seconds < 0) {
        failOperation();
        return;
    }
    orvix::nubo::ChangeLinkSettingArg arg;
    arg.linkSid = qStringToUtf8(linkRecord->sid);
    arg.period = qStringToUtf8(QString::number(seconds));
    sendAwaited(linkSettingCall, QStringLiteral("changeLinkSetting"),
        QGenericArgument("ChangeLinkSettingArg", &arg), QStringLiteral("onChangeLinkSetting"));
}

void KShare19Logic::sendCheckCode(bool on)
{
    orvix::nubo::SetLinkChkCodeArg arg;
    arg.linkSid = qStringToUtf8(linkRecord->sid);
    arg.bChkCode = on;
    // Goes straight through the client rather than the cloud proxy, which is why it doesn't use
    // sendAwaited.
    checkCodeCall.start([&] {
        return KNuboIpcClient::instance()->asyncCallEx(QStringLiteral("setLinkChkCode"),
            QGenericArgument("SetLinkChkCodeArg", &arg), this, QStringLiteral("onSetLinkChkCode"));
    });
}

void KShare19Logic::sendCancelLink()
{
    // The record supplies both group and file id. Without it the operation must end here, as no
    // reply would follow.
    if (!linkRecord) {
        failOperation();
        return;
    }
    orvix::nubo::CancelLinkArg arg;
    arg.userId = qStringToUtf8(currentUserId());
    arg.groupId = qStringToUtf8(linkRecord->groupId);
    arg.fileId = qStringToUtf8(linkRecord->fileId);
    arg.linkType = std::string();
    sendAwaited(cancelLinkCall, QStringLiteral("cancelLink"),
        QGenericArgument("CancelLinkArg", &arg), QStringLiteral("onCancelLink"));
}

void KShare19Logic::sendEditMember(int type, const QStringList &ids, const QString &permission)
{
    if (!linkRecord) {
        failOperation();
        return;
    }
    orvix::nubo::EditLinkMemberArg arg;
    arg.userId = qStringToUtf8(currentUserId());
    // Type 0 adds members with the given permission, 1 removes them and needs no permission, and 2
    // changes the permission of existing ones.
    arg.type = type;
    arg.sid = qStringToUtf8(linkRecord->sid);
    arg.idList = utf8List(ids);
    arg.permission = qStringToUtf8(permission);
    sendAwaited(editMemberCall, QStringLiteral("editLinkMember"),
        QGenericArgument("EditLinkMemberArg", &arg), QStringLiteral("onEditLinkMember"));
}

void KShare19Logic::sendCancelFileShare()
{
    orvix::nubo::CancelFileShareArg arg;
    arg.userId = qStringToUtf8(currentUserId());
    // Reads linkRecord without a test, relying on cancelFileShare having checked it through
    // recordPresent.
    arg.groupId = qStringToUtf8(linkRecord->groupId);
    arg.fileId = qStringToUtf8(linkRecord->fileId);
    sendAwaited(cancelShareCall, QStringLiteral("cancelFileShare"),
        QGenericArgument("CancelFileShareArg", &arg), QStringLiteral("onCancelFileShare"));
}

void KShare19Logic::sendGroupMembers()
{
    orvix::nubo::GetGroupMembersArg arg;
    arg.userId = qStringToUtf8(currentUserId());
    // stateStep has already made sure of a record with a group id, so neither is tested again.
    arg.groupId = qStringToUtf8(linkRecord->groupId);
    sendAwaited(groupMembersCall, QStringLiteral("getGroupMembers"),
        QGenericArgument("GetGroupMembersArg", &arg), QStringLiteral("onGetGroupMembers"));
}

void KShare19Logic::nextMemberEditStep()
{
    // Removals go one per request, from the end of the list; viewers and editors then go as one
    // batch each. Removing a and b and adding viewers c and d sends: remove b, remove a, add c and
    // d, then re-read the record.
    if (!removeIds.isEmpty()) {
        const QString id = removeIds.takeLast();
        sendEditMember(1, QStringList { id }, QString());
    } else if (!editReadIds.isEmpty()) {
        addMembers(&editReadIds, QStringLiteral("read"));
    } else if (!editWriteIds.isEmpty()) {
        addMembers(&editWriteIds, QStringLiteral("write"));
    } else {
        rereadLinkRecord();
    }
}

QString KShare19Logic::sendUploadStep(int step, bool viewOnly, qint64 size)
{
    KCloudSvrProxy *cloud = proxy();
    if (!cloud)
        return QString();
    orvix::nubo::UploadShareFileArg arg;
    // Step 0 is the check from uploadShareFile, 1 the upload from uploadAndShare, and 2 the upload
    // of a new document after testUpload. Only step 2 carries a size and this process's id.
    arg.step = step;
    arg.userId = qStringToUtf8(currentUserId());
    arg.filePath = qStringToUtf8(filePath);
    arg.fileSize = size;
    arg.linkViewonly = viewOnly;
    arg.processId = step == 2 ? qStringToUtf8(QString::number(QCoreApplication::applicationPid()))
                              : std::string();
    return cloud->asynCallEx(QStringLiteral("uploadShareFile"),
        QGenericArgument("UploadShareFileArg", &arg), this, QStringLiteral("onUploadShareFile"));
}

// ---- replies ----

void KShare19Logic::onGetLinkInfo(bool ok, QString callId, GetLinkInfoResult result)
{
    // A reply that take() doesn't accept is dropped before it can change the record or advance an
    // operation.
    if (!linkInfoCall.take(ok, callId))
        return;
    // Both 0 and 3 deliver a usable record; whether it holds a link is decided later by
    // linkResultState. Other codes end the operation.
    if (!ok || (result.code != 0 && result.code != 3)) {
        failOperation();
        return;
    }
    // Replaces the whole record, so pointers or references into the old one don't survive this
    // line.
    linkRecord = std::make_unique<KShareLinkInfo>(
        linkInfoFromReply(result, isServerShareLinkUrlSupported()));
    fileId = linkRecord->fileId;
    if (!linkRecord->fileName.isEmpty())
        fileName = linkRecord->fileName;

    // Waits for a record that has a URL, because the message carries it. Clearing the flag before
    // sending keeps later re-reads from sending it again.
    if (notifyHostOnCreate && !linkRecord->url.isEmpty()) {
        notifyHostOnCreate = false;
        if (isShareCreateMsgSupported())
            sendCreatedMessage();
    }

    switch (operation) {
    case OpGetLinkInfo: {
        operation = OpIdle;
        bool otherMember = false;
        for (const KShareLinkMember &member : qAsConst(linkRecord->members))
            otherMember = otherMember || member.id != linkRecord->creatorId;
        // When the dialog opens, the link is copied only if someone can use it: it is open, or a
        // member other than the creator is on it. A closed link with just its creator leaves the
        // clipboard alone.
        if (linkResultState(*linkRecord) == 0 && (linkRecord->open || otherMember))
            copyLink();
        stateStep();
        break;
    }
    case OpMakeLink:
    case OpMakeLinkForUploaded:
        // Moves to the matching "SetType" code, so that the record read after the type change
        // lands in one of the next two cases instead of setting the type again.
        operation += 1;
        sendShareType(makeLinkShareType);
        break;
    case OpMakeLinkSetType:
        copyLink();
        operation = OpIdle;
        stateStep();
        break;
    case OpMakeLinkForUploadedSetType:
        copyLink();
        // Idle must come before stateStep, which may begin the group member request. The upload in
        // between is the silent form and claims no operation.
        operation = OpIdle;
        uploadAndShare(makeLinkShareType, false, QStringList(), QStringList());
        stateStep();
        break;
    case OpMakeMemberLink:
    case OpMakeMemberLinkForUploaded:
        // The link exists now. Cancelling it leaves member-only sharing, and onCancelLink goes on
        // to add the members.
        sendCancelLink();
        break;
    case OpChangeShareType:
    case OpChangeValidity:
    case OpSetMemberPermission:
        emitResultTip();
        operation = OpIdle;
        stateStep();
        break;
    case OpRemoveMember:
    case OpEditMembers:
    case OpResetLink:
    case OpReread:
        operation = OpIdle;
        stateStep();
        break;
    case OpUploadCheck:
        operation = OpIdle;
        switch (linkResultState(*linkRecord)) {
        case 2:
            // The record of an unshared file may lack a usable id, and fileId was overwritten from
            // it above. Restoring the uploaded id in both lets a link be made for this file next.
            linkRecord->fileId = uploadedFileId;
            fileId = uploadedFileId;
            emit uiShowShareState(ShareStateLinkNotCreated);
            break;
        case -1:
            reportError(linkRecord->resultState.toInt(), linkRecord->errorMessage, false);
            break;
        default:
            copyLink();
            // The link already existed, so it is copied at once and the cloud copy is refreshed
            // silently.
            uploadAndShare(linkShareType(*linkRecord), false, QStringList(), QStringList());
            stateStep();
            break;
        }
        break;
    case OpUploadAndShare:
        if (uploadShareType == membersShareType) {
            // The new code sends the next record, read after the cancel, to the member branch
            // below instead of cancelling a second time.
            operation = OpUploadAndShareMembers;
            sendCancelLink();
        } else {
            operation = OpIdle;
            copyLink();
            stateStep();
        }
        break;
    case OpUploadAndShareMembers:
        // Viewers go first. The edit reply then adds any editors and ends with a refresh, so this
        // case doesn't need to run again for them.
        if (uploadShareType == membersShareType && !uploadReadIds.isEmpty()) {
            addMembers(&uploadReadIds, QStringLiteral("read"));
        } else if (uploadShareType == membersShareType && !uploadWriteIds.isEmpty()) {
            // With no viewers to add the link is shown at once; the editors' reply refreshes it.
            addMembers(&uploadWriteIds, QStringLiteral("write"));
            stateStep();
        } else {
            operation = OpIdle;
            stateStep();
        }
        break;
    case OpTestUpload:
        if (testShareType == membersShareType) {
            operation = OpTestUploadMembers;
            sendCancelLink();
        } else {
            // From here the work equals a share type change, so it continues under that code and
            // also shows that operation's tip at the end.
            operation = OpChangeShareType;
            sendShareType(testShareType);
        }
        break;
    case OpTestUploadMembers:
        // Reached after the cancel for a new document. With no members at all, the operation ends
        // by showing the link.
        if (!testReadIds.isEmpty()) {
            addMembers(&testReadIds, QStringLiteral("read"));
        } else if (!testWriteIds.isEmpty()) {
            addMembers(&testWriteIds, QStringLiteral("write"));
        } else {
            operation = OpIdle;
            stateStep();
        }
        break;
    default:
        stateStep();
        break;
    }
}

void KShare19Logic::onMakeLinkV3(bool ok, QString callId, MakeLinkV3Result result)
{
    if (!makeLinkCall.take(ok, callId))
        return;
    const QString recordFileId = linkRecord ? linkRecord->fileId : fileId;
    switch (operation) {
    case OpChangeShareType:
        if (pendingShareType != 0) {
            // Cleared before sending, so that the stored type is used once and can't leak into a
            // later change.
            const int type = pendingShareType;
            pendingShareType = 0;
            // A re-opened link may come back under another sid.
            if (linkRecord && !result.sid.empty())
                linkRecord->sid = utf8ToQString(result.sid);
            sendShareType(type);
        } else {
            queryRecord(recordFileId);
        }
        break;
    case OpMakeLink:
    case OpMakeLinkForUploaded:
        if (result.code == operationPermissionResult) {
            // The operation ends here with a text of its own, because reading a record would not
            // help a user who may not create links.
            operation = OpIdle;
            reportError(-1, tr("Operation permission error"), false);
        } else {
            queryRecord(fileId);
        }
        break;
    case OpMakeMemberLink:
    case OpMakeMemberLinkForUploaded:
        queryRecord(fileId);
        break;
    case OpTestUpload:
        // The new document is known under the id looked up after its upload, which fileId need not
        // hold yet.
        queryRecord(uploadedFileId);
        break;
    case OpResetLink:
        queryRecord(fileId);
        break;
    default:
        break;
    }
}

void KShare19Logic::onChangeLinkSetting(bool ok, QString callId, ChangeLinkSettingResult)
{
    if (!linkSettingCall.take(ok, callId))
        return;
    // The reply's content is not examined. Reading the record again shows what the cloud actually
    // holds, whatever the reply said.
    continueAfterLinkSetting();
}

void KShare19Logic::continueAfterLinkSetting()
{
    // Shared by the replies for share type, period and check code. Replies under other operation
    // codes are ignored.
    switch (operation) {
    case OpMakeLinkSetType:
    case OpMakeLinkForUploadedSetType:
    case OpChangeShareType:
    case OpChangeValidity:
        rereadLinkRecord();
        break;
    default:
        break;
    }
}

void KShare19Logic::onSetLinkChkCode(bool ok, QString callId, SetLinkChkCodeResult)
{
    if (!checkCodeCall.take(ok, callId))
        return;
    continueAfterLinkSetting();
}

void KShare19Logic::onCancelLink(bool ok, QString callId, CancelLinkResult)
{
    if (!cancelLinkCall.take(ok, callId))
        return;
    // Operations that already have their share type or upload go back through the record. New
    // member links add their people directly: viewers first, or editors at once if there are no
    // viewers.
    switch (operation) {
    case OpChangeShareType:
    case OpUploadAndShareMembers:
    case OpTestUploadMembers:
        rereadLinkRecord();
        break;
    case OpMakeMemberLink:
    case OpMakeMemberLinkForUploaded:
        if (!readIds.isEmpty()) {
            addMembers(&readIds, QStringLiteral("read"));
        } else if (!writeIds.isEmpty()) {
            addMembers(&writeIds, QStringLiteral("write"));
        } else {
            finishWithRecordState();
        }
        break;
    default:
        break;
    }
}

void KShare19Logic::onEditLinkMember(bool ok, QString callId, EditLinkMemberResult)
{
    if (!editMemberCall.take(ok, callId))
        return;
    // Adds the remaining edit ids, or ends the operation with a refresh when none are left.
    const auto addWritersOrRefresh = [this](QStringList *ids) {
        if (ids->isEmpty()) {
            operation = OpIdle;
            // Asks the dialog to refresh instead of re-reading the record here. False tells the
            // caller that the operation is over; true means another edit is under way.
            emit uiShowShareState(ShareStateRefresh);
            return false;
        }
        const QStringList taken = *ids;
        ids->clear();
        sendEditMember(0, taken, QStringLiteral("write"));
        return true;
    };
    switch (operation) {
    case OpSetMemberPermission:
    case OpRemoveMember:
        rereadLinkRecord();
        break;
    case OpMakeMemberLink:
        addWritersOrRefresh(&writeIds);
        break;
    case OpMakeMemberLinkForUploaded:
        // The cloud copy is updated only after the last members are added. With viewer r and
        // editor w, the reply for r sends w, and the reply for w finds the list empty and comes
        // through here.
        if (!addWritersOrRefresh(&writeIds))
            uploadAndShare(membersShareType, false, QStringList(), QStringList());
        break;
    case OpEditMembers:
        // Edits of an existing link keep their own queue, which also has removals in it, so the
        // helper above isn't used.
        nextMemberEditStep();
        break;
    case OpUploadAndShareMembers:
        if (uploadShareType != membersShareType)
            uploadWriteIds.clear();
        addWritersOrRefresh(&uploadWriteIds);
        break;
    case OpTestUploadMembers:
        addWritersOrRefresh(&testWriteIds);
        break;
    default:
        break;
    }
}

void KShare19Logic::onGetFileIdByFilePath(bool ok, QString callId, GetFileIdByFilePathResult result)
{
    if (!fileIdCall.take(ok, callId))
        return;
    const QString replyFileId = utf8ToQString(result.fileId);
    switch (operation) {
    case OpGetLinkInfo:
        if (!ok) {
            failOperation();
        } else if (!replyFileId.isEmpty()) {
            fileId = replyFileId;
            queryRecord(fileId);
        } else {
            // An empty id is no failure here: the cloud doesn't know the file yet. The code must
            // be idle first, because uploadShareFile returns at once while an operation is
            // running.
            operation = OpIdle;
            uploadShareFile();
        }
        break;
    case OpUploadAndShare:
        if (!ok || replyFileId.isEmpty()) {
            failOperation();
        } else {
            uploadedFileId = replyFileId;
            queryRecord(uploadedFileId);
        }
        break;
    case OpTestUpload:
        if (!ok || replyFileId.isEmpty()) {
            failOperation();
        } else {
            uploadedFileId = replyFileId;
            // A freshly uploaded new document has no link to read, so one is made before its
            // record is asked for.
            sendMakeLink(uploadedFileId, false);
        }
        break;
    default:
        break;
    }
}

void KShare19Logic::onCancelFileShare(bool ok, QString callId, CancelFileShareResult result)
{
    if (!cancelShareCall.take(ok, callId) || operation != OpCancelFileShare)
        return;
    if (ok && result.code == 0) {
        emit uiCloseDlg();
        return;
    }
    // The share is still there: show it as it is now.
    operation = OpReread;
    emit uiShowTips(tr("Cancel share failed, please retry."), ShareUiTipWarning);
    queryRecord(fileId);
}

void KShare19Logic::onGetGroupMembers(bool ok, QString callId, GetGroupMembersResult result)
{
    if (!groupMembersCall.take(ok, callId) || operation != OpGroupMembers)
        return;
    // The ok flag is passed along rather than tested, so a failed member request still ends with
    // the link on show.
    addGroupMembers(linkRecord.get(), ok, result);
    // Calling stateStep here would find the same group link and request its members again without
    // end.
    finishWithRecordState();
}

void KShare19Logic::onUploadShareFile(bool ok, QString callId, UploadShareFileResult result)
{
    if (!uploadCall.take(ok, callId))
        return;
    switch (operation) {
    case OpUploadCheck:
        if (!ok) {
            failOperation();
            break;
        }
        uploadedFileId = utf8ToQString(result.fileId);
        taskId = utf8ToQString(result.taskId);
        // Both ids are needed to go on to the record. Without them, error code 0 means there is
        // just nothing to show, and any other code is reported.
        if (!uploadedFileId.isEmpty() && !taskId.isEmpty()) {
            queryRecord(uploadedFileId);
        } else if (result.errorCode == 0) {
            finishWithRecordState();
        } else {
            operation = OpIdle;
            reportError(result.errorCode, utf8ToQString(result.msg), false);
        }
        break;
    case OpUploadAndShare:
        if (!ok || result.code != 0) {
            operation = OpIdle;
            reportError(result.errorCode, utf8ToQString(result.msg), true);
            break;
        }
        uploadedFileId = utf8ToQString(result.fileId);
        taskId = utf8ToQString(result.taskId);
        // The reply only says the upload was accepted. Its progress and end are learned by polling
        // with the path and this task id.
        pollTimer.start(firstPollMs);
        break;
    case OpTestUpload: {
        if (!ok) {
            failOperation();
            break;
        }
        taskId = utf8ToQString(result.taskId);
        const QString cachePath = utf8ToQString(result.fileCachePath);
        orvix::nubo::NotifyActionsMapArg arg;
        arg.nActionType = 1;
        // Has to be filled before filePath is changed below, since the clients need the old path
        // to match the document with its new cache file.
        arg.mapArgs["currentFilePath"] = qStringToUtf8(filePath);
        arg.mapArgs["fileCachePath"] = qStringToUtf8(cachePath);
        arg.mapArgs["isNewFile"] = "1";
        arg.mapArgs["tabId"] = qStringToUtf8(QString::number(tabId));
        arg.mapArgs["taskId"] = qStringToUtf8(taskId);
        KNuboIpcClient::instance()->asyncCallEx(QStringLiteral("notifyAllClientActionsMap"),
            QGenericArgument("NotifyActionsMapArg", &arg), this,
            QStringLiteral("onNotifyAllClientActionsMap"));
        // From now on the cache copy is the document: polling and the file id lookup both use this
        // path.
        filePath = cachePath;
        pollTimer.start(firstPollMs);
        break;
    }
    default:
        break;
    }
}

void KShare19Logic::onTestUpload(bool ok, QString callId, KRpcResponse result)
{
    if (!testUploadCall.take(ok, callId) || operation != OpTestUpload)
        return;
    if (!ok) {
        failOperation();
        return;
    }
    bool numeric = false;
    const int code = result.values.value(QStringLiteral("code")).toInt(&numeric);
    // A missing or non-numeric code would otherwise read as 0 and pass for success.
    if (!numeric) {
        operation = OpIdle;
        reportError(1000, QString(), true);
        return;
    }
    // Both 0 and 15 let the upload go on; other codes end it with the message from the reply.
    if (code != 0 && code != 15) {
        operation = OpIdle;
        reportError(code, result.values.value(QStringLiteral("errormsg")), true);
        return;
    }
    uploadCall.start(
        [this] { return sendUploadStep(2, testShareType == 1, newDocumentSize(appName)); });
}

void KShare19Logic::onGetFileStateTrigger()
{
    // Example: path C:\a.docx with task T1 gives "C:\a.docx|false|true|T1". This is why
    // uploadPathUsable refuses paths containing '|'.
    const QString query
        = QStringList { filePath, QStringLiteral("false"), QStringLiteral("true"), taskId }.join(
            QLatin1Char('|'));
    fileStateCall.start([this, &query] {
        KCloudSvrProxy *cloud = proxy();
        return cloud ? cloud->asyncCall(QStringLiteral("getFileState"),
                   QStringList { QString::number(QCoreApplication::applicationPid()), query }, this,
                   QStringLiteral("onGetFileStateFinished"))
                     : QString();
    });
}

void KShare19Logic::onGetFileStateFinished(bool ok, QString callId, KRpcResponse result)
{
    if (!fileStateCall.take(ok, callId))
        return;
    if (!ok) {
        failOperation();
        return;
    }
    KFileStateResult state(QStringList { filePath });
    // The reply lists states by path, so the lookup must use the same filePath as the question. A
    // reply that doesn't parse continues with an empty text.
    const QString stateText = state.parse(result) ? state.values.value(filePath) : QString();
    const QMap<QString, QString> record = KFileStateRecord::parse(stateText);
    // Overwritten by every poll, even with an empty value while the state record has no id.
    // onGetLinkInfo sets it again from the link record.
    fileId = record.value(QStringLiteral("fileId"));
    const int errorCode = record.value(QStringLiteral("error_code")).toInt();
    const QString errorText = record.value(QStringLiteral("error_message"));
    // State 2 is done, 1 still running and 3 failed; anything else also ends the upload as an
    // error.
    switch (uploadStateFromFileStatus(record.value(QStringLiteral("status")).toInt())) {
    case 2:
        finishPoll();
        break;
    case 1: {
        bool numeric = false;
        const int progress = record.value(QStringLiteral("progress")).toInt(&numeric);
        // A missing progress value would read as 0 and throw the bar back, so it is skipped while
        // polling goes on.
        if (numeric && progress >= 0)
            emit uiUpdateProgress(progress);
        pollTimer.start(nextPollMs);
        break;
    }
    case 3:
        pollTimer.stop();
        operation = OpIdle;
        reportError(errorCode, errorText, true);
        break;
    default:
        pollTimer.stop();
        operation = OpIdle;
        // reportError follows with the upload error state, so that is the state the dialog ends
        // on.
        emit uiShowShareState(ShareStateLinkNotCreated);
        reportError(errorCode, errorText, true);
        break;
    }
}

void KShare19Logic::finishPoll()
{
    // The reply to upload step 1 may already have given the id. A new document's upload reply
    // supplies only the task, so its id is asked for by path, and onGetFileIdByFilePath carries
    // on.
    if (!uploadedFileId.isEmpty()) {
        queryRecord(uploadedFileId);
        return;
    }
    queryFileIdOfPath();
}
