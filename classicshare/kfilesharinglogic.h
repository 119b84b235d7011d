#pragma once

#include "ipc/kawaitedcall.h"
#include "ipc/statedata.h"
#include "nuboipc/krpcresponse.h"
#include "nuboipc/nuboipcrecords.h"

#include <QMap>
#include <QObject>
#include <QPixmap>
#include <QString>
#include <QTimer>
#include <QWidget>

// The non-visual half of the classic file-share dialog: for one document it finds the cloud file
// id (uploading a local document first), fetches or makes its share link, applies the user's
// changes to it, keeps it hidden while the user's identity still has to be verified, and reports
// every outcome through the uiShow signals. The folder logic derives from it.
class KFileSharingLogic : public QObject
{
    Q_OBJECT
public:
    KFileSharingLogic(QObject *parent, const QString &fileId, const QString &fileName,
        const QString &filePath, const QString &appName, qint64 fileSize, qint64 lastModifyTime,
        bool firstShowSetting, qint64 tabId, bool useDriveDomain, const QString &defaultSuffix);
    ~KFileSharingLogic() override;

    virtual void startShare();
    virtual QString fileId() const;
    virtual QString groupId() const;
    virtual void resetLink();
    virtual void viewFolder();
    virtual bool isFolder() const;

    void refreshLink();
    void changeLinkSetting(const QString &range, const QString &permission, const QString &period);
    void setLinkPermission(bool writable);
    void setCheckCode(bool on);
    void copyLink();
    QString checkCode() const { return linkCheckCode; }
    bool isIdentityPending() const { return identityBlocked; }
    bool lastResultOk() const { return resultOk; }
    bool lastResultFromUpload() const { return resultFromUpload; }
    void setOwnerWindowId(WId id) { ownerWindowId = id; }
    QString ranges() const { return linkRanges; }
    QString expirePeriod() const { return linkExpirePeriod; }
    QString fileName() const { return name; }
    QString filePath() const { return path; }
    QString link() const { return linkText; }
    QString driveLink() const { return driveLinkText; }
    QString permission() const { return linkPermission; }
    // Tests shorten the bound of the road to the link.
    void setLinkTimeout(int milliseconds);

    // Hand-offs of the link to outside programs.
    void shareToQQ();
    void shareToDingTalk();
    void shareToWeChatWork();
    void shareByMail();

    // The host's "app:entry" text split at its first colon; without one, both are the text.
    static void splitAppName(const QString &appText, QString *app, QString *entry);

    QString sourceQuery() const;
    void updateQrCode();
    void reportShareResult(bool ok, int code, const QString &message, bool fromUpload);

signals:
    void uiShowLightLink(QString link);
    void uiShowFileInfo(QString fileName, QString filePath);
    void uiShowUploadProgress(int percent);
    void uiShowTips(QString text, int kind);
    void uiShowLinkPermission(QString permission);
    void uiShowCheckCode(QString code);
    void uiShowMaskWidget(bool show, QString text);
    void uiShowQrCode(QPixmap pixmap);
    void uiShowUrlDescription(bool isError, QString text, QString linkText = QString(),
        QString linkHref = QString(), QString tailText = QString(), QString link2Text = QString(),
        QString link2Href = QString());
    void sendNewShareShowInfoc();

public slots:
    virtual void onGetLightLink(bool ok, QString callId, KRpcResponse reply);
    virtual void onIdentityStateUpdated();

protected:
    virtual void onShareResult(bool ok, int code, const QString &message, bool fromUpload);
    virtual void startLinkTimer();
    virtual void getLink();
    virtual void requestLightLink();
    virtual void makeLinkV3();
    virtual QString linkUrlPrefix();
    virtual QString driveUrlPrefix();
    virtual void sendMakeLinkInfo(bool ok, const QString &message);

    // The link texts of this class (no virtual dispatch) for a sid.
    QString ownLinkUrlPrefix() const;
    QString driveViewUrl() const;

    // Whether the link must wait for the user's identity to be verified, by the gate's level
    // in the cloud setting levelKey (0: always, 1: unless the user passed, else never).
    bool identityRequiredFor(const QString &levelKey) const;
    // Hides the link behind the identity check: pagePrefix followed by a mask, no drive link,
    // and the failure that asks the user to authenticate.
    void holdLinkForIdentity(const QString &pagePrefix);

private slots:
    void onGetFileIdByFilePath(bool ok, QString callId, GetFileIdByFilePathResult result);
    void onMakeLinkV3(bool ok, QString callId, MakeLinkV3Result result);
    void onChangeLinkSetting(bool ok, QString callId, ChangeLinkSettingResult result);
    void onSetLinkChkCode(bool ok, QString callId, SetLinkChkCodeResult result);
    void onGetUserLinkInfo(bool ok, QString callId, KRpcResponse reply);
    void onNotifyActionsMapForShareFile(const QMap<QString, QString> &map);
    void onGetCloudLinkTimeOut();
    void onVerificationFinish();
    void onIdentityTimeOut();

    void onTestUploadCompleted(bool ok, QString callId, KRpcResponse reply);
    void onGetPrivateInfo(bool ok, QString callId, KRpcResponse reply);
    void onNewFileSaveTask(bool ok, QString callId, KRpcResponse reply);
    void onCopyFileToCloudCache(bool ok, QString callId, CopyFileToCloudCacheResult result);
    void onNotifyAllClientActionsMap(
        bool ok, QString callId, NotifyAllClientActionsMapResult result);
    void onGetFileStateTrigger();
    void onGetFileStateFinished(bool ok, QString callId, KRpcResponse reply);
    void onUploadStateChange(QString path, StateData state);

private:
    void sendUploadRightNow();
    void requestFileIdByPath();
    void sendMakeLink(bool reset);
    // Steps of the identity gate shared by the light link, the make-link event and the
    // identity re-check: the masked link or the link itself.
    void publishLinkOrMask();
    void unblockLink();
    void describeFailure(int code, const QString &message, bool fromUpload);
    void requestUserLinkInfo();
    void sendCreateMessage();
    void sendUploadInfo(bool ok, const QString &message);
    void sendCloudUploadInfo();
    void startUpload();
    void requestSaveTask(
        const QString &taskPath, const QString &taskName, bool newFile, bool forceUpload);
    // A step of the road to the link ended without a reply: the time-out, or its failure.
    void onLinkStepLost(KAwaitedCall::End end, const QString &failure);
    // The road to the link ends: its bound stops and no step of it waits any more.
    void endLinkWait();
    // The upload ends: the poll stops and no step of it waits any more.
    void endUploadWait();
    void failUpload(const QString &message);

protected:
    QString cloudFileId;
    QString name;
    QString path;
    QString appName;
    QString defaultSuffix;
    QString entrySource;
    qint64 fileSize = 0;
    qint64 lastModifyTime = 0;
    bool firstShowSetting = false;
    qint64 tabId = 0;
    QString targetSuffix;
    bool newFileNamed = false;
    bool cloudFile = false;
    bool isNewFile = false;
    QString privateGroupId;
    QTimer fileStatePollTimer;
    QString uploadTaskId;
    QTimer linkTimer;
    bool linkTimedOut = false;
    QString linkText;
    QString folderName;
    QString driveLinkText;
    QString linkCheckCode;
    QString linkSid;
    QString fullLink;
    QString linkPermission;
    bool notCreator = false;
    QString linkGroupId;
    QString linkRanges;
    QString linkExpirePeriod;
    bool linkClosed = false;
    QString qrUrl;
    QPixmap qrPixmap;
    bool resetPending = false;
    bool resultOk = false;
    bool resultFromUpload = false;
    QString changeSettingSid;
    QString checkCodeSid;
    WId ownerWindowId = 0;
    QTimer identityTimer;
    bool identityBlocked = false;
    bool makingNewLink = false;
    bool useDriveDomain = false;
    // A closed link of the user's own was replaced once since the user last acted.
    bool closedLinkReset = false;

private:
    int linkWaitMs;
    // The road to the link, bounded as a whole by linkTimer: the make-link result comes as an
    // event, after or before the reply.
    KAwaitedCall fileIdCall;
    KAwaitedCall lightLinkCall;
    KAwaitedCall makeLinkCall;
    KAwaitedCall linkQuotaCall;
    // Changes to the link shown.
    KAwaitedCall changeSettingCall;
    KAwaitedCall checkCodeCall;
    // The upload before sharing, each step with the library's time-out.
    KAwaitedCall testUploadCall;
    KAwaitedCall privateInfoCall;
    KAwaitedCall saveTaskCall;
    KAwaitedCall officeSaveCall;
    KAwaitedCall cacheCopyCall;
    KAwaitedCall fileStateCall;
};
