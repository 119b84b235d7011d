#pragma once

#include "nuboipc/nuboipcrecords.h"

#include <QMap>
#include <QObject>
#include <QString>

// The object through which the cloud process's pushed events reach the add-on.
class NuboIpcEvents : public QObject
{
    Q_OBJECT

public:
    explicit NuboIpcEvents(QObject *parent = nullptr);

    // Emits the signal named by an event frame; false for an unknown name or a bad payload.
    bool dispatch(const QString &name, const QByteArray &payload);

signals:
    void LoginStatusChange();
    void SocketConnected();
    // The connection to the cloud process was lost; calls that waited on it have failed.
    void SocketDisconnected();
    void signal_notifyUserThumbnail(const NotifyUserThumbnailArg &arg);
    void signal_notifyActionsMapForReadMessage(QMap<QString, QString> actions);
    void signal_notifyActionsMapForShareFile(QMap<QString, QString> actions);
};
