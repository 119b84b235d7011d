#pragma once

#include "classicshare/kfilesharinglogic.h"
#include "ipc/kawaitedcall.h"

#include <QString>
#include <QTimer>

// The logic of the classic folder-sharing dialog: it asks the cloud process whether the folder
// may be shared, turns it into a share folder, fetches the share folder's invite link and hands
// the result to the dialog through the file logic's uiShow signals. A request naming a share
// folder already (file id "0") goes straight to the invite link of the given group.
class KFolderSharingLogic : public KFileSharingLogic
{
    Q_OBJECT
public:
    KFolderSharingLogic(QObject *parent, const QString &groupId, const QString &fileId,
        const QString &fileName, const QString &filePath, const QString &appName, qint64 fileSize,
        qint64 lastModifyTime, bool firstShowSetting, qint64 tabId, bool alreadyShared);
    ~KFolderSharingLogic() override;

    void startShare() override;
    QString fileId() const override;
    QString groupId() const override;
    void resetLink() override;
    void viewFolder() override;
    bool isFolder() const override;
    void onIdentityStateUpdated() override;
    using KFileSharingLogic::onGetLightLink;

    // Tests shorten the wait for the cloud process's answers.
    void setLinkTimeout(int milliseconds);

protected:
    void onShareResult(bool ok, int code, const QString &message, bool fromUpload) override;
    void startLinkTimer() override;
    void getLink() override;
    void requestLightLink() override;
    void makeLinkV3() override;
    QString linkUrlPrefix() override;
    QString driveUrlPrefix() override;
    void sendMakeLinkInfo(bool ok, const QString &message) override;
    virtual void afterShareFolderCreated();

private slots:
    void onCreateShareFolder(bool ok, QString callId, CreateShareFolderResult result);
    void onBatchMoveChildToCompleted(bool ok, QString callId, BatchMoveChildResult result);
    void onGetLightLink(bool ok, QString callId, GetGroupInviteLinkResult result);
    void onQueryBatchFileMoveTask(bool ok, QString callId, QueryBatchFileOpTaskResult result);
    void onRemoveSrcFolder(bool ok, QString callId, RemoveResult result);
    void onQueryMoveProgressTimeout();
    void onRemoveGroup(bool ok, QString callId, RemoveGroupResult result);
    void onCheckBeforeShare(bool ok, QString callId, CanShareFolderResult result);

private:
    void checkBeforeShare();
    void createShareFolder();
    void queryMoveProgress();
    void removeShareGroup();
    void removeSourceFolder();
    // The full link shown and usable, the identity mask of an earlier attempt gone.
    void showFullLink();
    // One step of the road: its lost ends fail the road, notSentMessage when it was not sent.
    void watchStep(KAwaitedCall &call, const QString &notSentMessage);
    void onStepLost(KAwaitedCall::End end, const QString &notSentMessage);
    // The calls of an earlier run are dropped with their replies.
    void abandonRoad();
    void moveFinished();
    void describeFolderFailure(int code, const QString &message);

    bool alreadyShared = false;
    QString folderGroupId;
    QString shareGroupId;
    QString moveTaskId;
    QTimer moveProgressTimer;
    int linkTimeoutMs;
    // The road's chain: check, creation, invite link; each within the link time-out.
    KAwaitedCall checkCall { QStringLiteral("canShareFolder"), this };
    KAwaitedCall createCall { QStringLiteral("createShareFolder"), this };
    KAwaitedCall linkCall { QStringLiteral("getGroupInviteLink"), this };
    KAwaitedCall moveQueryCall { QStringLiteral("queryBatchFileOpTask"), this };
    // Nothing starts the move today, so any reply to it is dropped.
    KAwaitedCall moveCall { QStringLiteral("batchMoveChildTo"), this };
};
