#pragma once

#include "ipc/kawaitedcall.h"
#include "ipc/kfilesavetaskinfo.h"
#include "nuboipc/nuboipcrecords.h"

#include <QGenericArgument>
#include <QObject>
#include <QString>
#include <QStringList>

class KCloudSvrProxy;
class KDcInfoC;
class KNuboClientCloudSvr;
class KUserAvatarMgr;
class QWidget;

// The one road to the cloud-document process: initialises the IPC library on first use, sends
// typed, generic and string-list requests, starts the cloud process or hands it a command line.
class KNuboIpcClient : public QObject
{
    Q_OBJECT
public:
    static KNuboIpcClient *instance();

    KCloudSvrProxy *cloudSvr() const;
    KUserAvatarMgr *avatarMgr() const;
    // The host's data-collection object; null while the host has none.
    KDcInfoC *dcInfo() const;
    void initCloudSvrEvents();

    bool initIpc();
    QString asyncCallEx(const QString &method, const QGenericArgument &arg, QObject *receiver,
        const QString &replySlot);
    QString asyncCall(const QString &method, const QStringList &args, QObject *receiver,
        const QString &replySlot);
    QObject *ipcEventObject();

    // Answered by sigSupportNewShare once per request, false when no list came; returns the
    // call id, empty when nothing was sent.
    QString getMethodList();
    // The method list asked for a request that is gone: its answer, when it comes, is dropped.
    void abandonMethodList();
    // A generic request "nuboIpcCall" (empty name space); every argMap value is UTF-8.
    QString nuboIpcCall(const QString &method, const std::map<std::string, std::string> &argMap,
        QObject *receiver, const QString &replySlot);
    // Each answered by its signal once, also when no reply came (the last known version; empty
    // ids of the cloud file).
    QString getNuboVersion();
    QString getCloudFileInfo(const QString &fileId, const QString &groupId);

    virtual void login(const QString &extra, const QString &adType, const QString &loginSrc);
    QStringList userTypes() const;
    QString userType() const;
    bool isPathUnderCloudRoot(const QString &path) const;

    QString closeLinkV3(const QString &linkId, QObject *receiver, const QString &replySlot);
    QString getLightLink(const QString &fileId, QObject *receiver, const QString &replySlot);
    QString getFileState(const QStringList &args, const QStringList &keys, QObject *receiver,
        const QString &replySlot);
    QString newFileSaveTask(
        const KFileSaveTaskInfo &task, bool flag, QObject *receiver, const QString &replySlot);
    QString startFileDownTask(const QString &fileId, const QString &groupId,
        const QString &fileName, const QString &text4, const QString &text5, bool flag1, bool flag2,
        bool flag3, QObject *receiver, const QString &replySlot);
    QString testUpload(const QString &text1, const QString &text2, const QString &fileName,
        qint64 size, QObject *receiver, const QString &replySlot);
    void showUpgradeVip(const QString &payParams, int option);
    void openCloudDisk(const QString &fileId, const QString &groupId);
    void refreshFolderItem(const QString &type, const QString &fileId, const QString &linkGroupId);
    QString showSaveToCloudDlg(QWidget *owner, int type, const QString &appName,
        const QString &appTabId, const QString &fileId, const QString &groupId,
        const QString &filePath, bool autoRename, int version, bool modal, const QString &title,
        const QString &subTitle, const QString &uploadText, const QString &uploadSuccessAction,
        const QString &reportFunction, const QString &reportClick, QObject *receiver,
        const QString &method, const QString &extraJson);

    // The last version text that the cloud process reported.
    QString nuboVersion() const { return cloudVersion; }

signals:
    void LoginStatusReady();
    void sigSupportNewShare(bool support);
    void sigGetCloudFileInfo(QString callId, QString fileId, QString groupId);
    void sigGetNuboVersionFinished(QString callId, QString version);

private slots:
    void onGetMethodList(bool ok, QString callId, NuboIpcResult result);
    void onGetCloudFileInfo(bool ok, QString callId, GetCloudFileInfoResult result);
    void onGetNuboVersionFinished(bool ok, QString callId, NuboIpcResult result);

private:
    KNuboIpcClient();
    ~KNuboIpcClient() override;

    bool isCloudProcessRunning() const;

    bool ready = false;
    QString cloudVersion;
    KNuboClientCloudSvr *cloudSvrProxy = nullptr;
    KUserAvatarMgr *avatarCache = nullptr;
    bool cloudEventsRequested = false;
    KAwaitedCall methodListCall { QStringLiteral("getMethodList"), this };
};
