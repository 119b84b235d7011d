#pragma once

#include "ipc/kawaitedcall.h"
#include "nuboipc/nuboipcrecords.h"
#include "share19/ksharelinkinfo.h"

#include <QObject>
#include <QPixmap>
#include <QString>
#include <QStringList>
#include <QTimer>

#include <memory>

class KCloudSvrProxy;

// The dialog's states; the logic emits 2, 8, 9, 10 and 11.
enum ShareState {
    ShareStateStart = 1,
    ShareStateLinkNotCreated = 2,
    ShareStateContactPicker = 4,
    ShareStateBusy = 5,
    ShareStateCreateShare = 6,
    ShareStateRefresh = 8,
    ShareStateLinkCreated = 9,
    ShareStateUploadError = 10,
    ShareStateLinkError = 11,
};

enum ShareUiTipType {
    ShareUiTipSuccess = 0,
    ShareUiTipWarning = 1,
};

// The native share dialog's cloud side: each user action is one operation of one or more
// requests to the cloud process, one operation at a time, ending with a fresh link record.
class KShare19Logic : public QObject
{
    Q_OBJECT
public:
    KShare19Logic(QObject *parent, const QString &fileId, const QString &fileName,
        const QString &filePath, const QString &appName, qint64 fileSize, qint64 lastModifyTime,
        qint64 tabId);
    ~KShare19Logic() override;

    void makeLink(int shareType);
    void makeLinkForUploaded(int shareType);
    void makeMemberLink(const QStringList &readIds, const QStringList &writeIds);
    void makeMemberLinkForUploaded(const QStringList &readIds, const QStringList &writeIds);
    void getLinkInfo();
    void changeShareType(int shareType);
    void setLinkPeriod(int expiresId);
    void setLinkCheckCode(bool on);
    void setMemberPermission(const QString &userId, bool viewOnly);
    void removeMember(const QString &userId);
    void editLinkMembers(
        const QStringList &removeIds, const QStringList &readIds, const QStringList &writeIds);
    void cancelFileShare();
    void resetLink();
    void setNotifyHostOnCreate(bool flag);
    void copyLink();
    QPixmap qrCodePixmap();
    QString linkUrlSuffix() const;
    void sendToDevice(const QString &fileName);

    void uploadShareFile();
    void uploadAndShare(
        int shareType, bool firstCall, const QStringList &readIds, const QStringList &writeIds);
    void testUpload(int shareType, const QStringList &readIds, const QStringList &writeIds);

    const KShareLinkInfo *linkInfo() const { return linkRecord.get(); }
    bool isLinkOwner() const;

    // What the dialog shows of the document.
    QString documentFileId() const { return fileId; }
    QString documentName() const { return fileName; }
    QString documentPath() const { return filePath; }
    QString applicationName() const { return appName; }
    QString entryName() const { return entry; }
    bool cloudDocument() const { return isCloudDocument; }
    bool localFileIsMissing() const { return localFileMissing; }
    bool isBusy() const { return operation != 0; }
    // The time-out of every request an operation waits for; 0 or less is the library's.
    void setReplyTimeoutMs(int timeoutMs);

signals:
    void uiShowShareState(int state);
    void uiShowTips(const QString &text, int type);
    void uiShowError(int code, const QString &message, const QString &html);
    void uiCloseDlg();
    void uiUpdateProgress(int percent);

private slots:
    void onGetLinkInfo(bool ok, QString callId, GetLinkInfoResult result);
    void onCancelLink(bool ok, QString callId, CancelLinkResult result);
    void onChangeLinkSetting(bool ok, QString callId, ChangeLinkSettingResult result);
    void onSetLinkChkCode(bool ok, QString callId, SetLinkChkCodeResult result);
    void onMakeLinkV3(bool ok, QString callId, MakeLinkV3Result result);
    void onEditLinkMember(bool ok, QString callId, EditLinkMemberResult result);
    void onGetFileIdByFilePath(bool ok, QString callId, GetFileIdByFilePathResult result);
    void onCancelFileShare(bool ok, QString callId, CancelFileShareResult result);
    void onGetGroupMembers(bool ok, QString callId, GetGroupMembersResult result);
    void onUploadShareFile(bool ok, QString callId, UploadShareFileResult result);
    void onTestUpload(bool ok, QString callId, KRpcResponse result);
    void onGetFileStateFinished(bool ok, QString callId, KRpcResponse result);
    void onGetFileStateTrigger();

private:
    // Starts an operation: false (nothing changes) while another runs.
    bool begin(int code);
    // The same for an operation on the document's cloud file: refused, with the state, without one.
    bool beginForFile(int code);
    // The operation ends with the dialog showing the record (state 2 or 9).
    void finishWithRecordState();
    // The operation cannot go on: the record's state and the error, or the error alone.
    void failOperation();
    // Reads the link record again once a change is made; without one the operation fails.
    void rereadLinkRecord();
    void onRequestLost(KAwaitedCall::End end);
    void stateStep();
    // The step after a link setting or access code reply: the record is read again.
    void continueAfterLinkSetting();
    void emitResultTip();
    void reportError(int code, const QString &message, bool upload);
    void showError(int code, const QString &message);
    void sendCreatedMessage();
    void finishPoll();

    KCloudSvrProxy *proxy() const;
    // Sends a typed request through the account proxy on the call, which waits for its reply.
    void sendAwaited(KAwaitedCall &call, const QString &method, const QGenericArgument &arg,
        const QString &slot);
    // Adds the ids with the permission and empties the list.
    void addMembers(QStringList *ids, const QString &permission);
    // False, with the state shown when nothing runs, when there is no record yet.
    bool recordPresent();
    void queryRecord(const QString &forFileId);
    void queryFileIdOfPath();
    void sendMakeLink(const QString &forFileId, bool reset);
    void sendShareType(int shareType);
    void sendPeriod(int expiresId);
    void sendCheckCode(bool on);
    void sendCancelLink();
    void sendEditMember(int type, const QStringList &ids, const QString &permission);
    void sendCancelFileShare();
    void sendGroupMembers();
    void nextMemberEditStep();
    // Sends the upload request; empty when it could not be sent.
    QString sendUploadStep(int step, bool viewOnly, qint64 size);
    // Refuses a path that the file-state query cannot carry.
    bool uploadPathUsable(bool reportRefusal);

    QString fileId;
    QString fileName;
    QString filePath;
    QString appName;
    QString entry;
    qint64 fileSize = 0;
    qint64 lastModifyTime = 0;
    qint64 tabId = 0;
    bool isCloudDocument = false;
    bool localFileMissing = false;
    std::unique_ptr<KShareLinkInfo> linkRecord;
    int operation = 0;
    int pendingShareType = 0;
    int makeLinkShareType = 0;
    QStringList readIds, writeIds;
    QTimer pollTimer;
    QString taskId, uploadedFileId;
    int uploadShareType = 0;
    QStringList uploadReadIds, uploadWriteIds;
    int testShareType = 0;
    QStringList testReadIds, testWriteIds;
    QStringList removeIds, editReadIds, editWriteIds;
    bool errorIsUpload = false;
    bool notifyHostOnCreate = false;
    QString qrUrl;
    QPixmap qrPixmap;
    // Which validity request code 9 carries: the tip names a period only for a period change.
    bool periodRequested = false;
    // One awaited call per request kind; a running operation waits on one of them at a time,
    // and each that ends without a reply ends the operation.
    KAwaitedCall linkInfoCall { QStringLiteral("getLinkInfo"), this };
    KAwaitedCall fileIdCall { QStringLiteral("getFileIdByFilePath"), this };
    KAwaitedCall makeLinkCall { QStringLiteral("makeLinkV3"), this };
    KAwaitedCall linkSettingCall { QStringLiteral("changeLinkSetting"), this };
    KAwaitedCall checkCodeCall { QStringLiteral("setLinkChkCode"), this };
    KAwaitedCall cancelLinkCall { QStringLiteral("cancelLink"), this };
    KAwaitedCall editMemberCall { QStringLiteral("editLinkMember"), this };
    KAwaitedCall cancelShareCall { QStringLiteral("cancelFileShare"), this };
    KAwaitedCall groupMembersCall { QStringLiteral("getGroupMembers"), this };
    KAwaitedCall uploadCall { QStringLiteral("uploadShareFile"), this };
    KAwaitedCall testUploadCall { QStringLiteral("testUpload"), this };
    KAwaitedCall fileStateCall { QStringLiteral("getFileState"), this };
};
