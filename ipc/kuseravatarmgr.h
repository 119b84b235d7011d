#pragma once

#include "nuboipc/nuboipcrecords.h"

#include <QMap>
#include <QObject>
#include <QPixmap>
#include <QString>
#include <QStringList>

class KNuboIpcClient;

// The small pictures of users that the native share dialog lists, by user: asked of the cloud
// process on a miss, also taken from the pictures it pushes on its own. Owned by the IPC client.
class KUserAvatarMgr : public QObject
{
    Q_OBJECT
public:
    explicit KUserAvatarMgr(KNuboIpcClient *client);
    ~KUserAvatarMgr() override;

    // True, with out set, only for a picture cached from that address (in any letter case).
    bool cachedAvatar(const QString &userId, const QString &url, QPixmap &out) const;
    void requestAvatar(const QString &userId, const QString &url);

    // Listens to the pictures the cloud process pushes; the client hands over its event object
    // once the IPC library is initialised.
    void connectIpcEvents(QObject *events);

    static QPixmap defaultAvatar();

signals:
    void sigUserAvatarArrive(QString userId, QPixmap avatar);

public slots:
    void onGetUserThumbnail(bool ok, QString callId, GetUserThumbnailResult result);
    void onNotifyUserThumbnail(NotifyUserThumbnailArg arg);

private:
    void onAvatarArrived(const QString &userId, const QString &url, const QString &localPath);

    QMap<QString, QString> urls;
    QMap<QString, QPixmap> pixmaps;
    QStringList pending;
    KNuboIpcClient *client = nullptr;
    bool eventsConnected = false;
};
