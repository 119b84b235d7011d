/*
 * Turns a pushed event's name and payload bytes into a Qt signal, decoding the payload first where
 * the signal carries data, so that receivers get ready values instead of Thrift bytes.
 */
#include "nuboipc/nuboipcevents.h"

#include "nuboipc/nuboipcthrift.h"

NuboIpcEvents::NuboIpcEvents(QObject *parent)
    : QObject(parent)
{ }

bool NuboIpcEvents::dispatch(const QString &name, const QByteArray &payload)
{
    // The two events without data leave the payload unread, so stray bytes in it do not make them
    // fail.
    if (name == QLatin1String("LoginStatusChange")) {
        emit LoginStatusChange();
        return true;
    }
    if (name == QLatin1String("SocketConnected")) {
        emit SocketConnected();
        return true;
    }
    if (name == QLatin1String("signal_notifyUserThumbnail")) {
        NotifyUserThumbnailArg arg;
        if (!nuboipc::fromBytes(payload, &arg))
            return false;
        emit signal_notifyUserThumbnail(arg);
        return true;
    }
    const bool readMessage = name == QLatin1String("signal_notifyActionsMapForReadMessage");
    const bool shareFile = name == QLatin1String("signal_notifyActionsMapForShareFile");
    // Both names carry the same kind of string map, so one decode serves them.
    if (readMessage || shareFile) {
        QMap<QString, QString> actions;
        if (!nuboipc::decodeStringMap(payload, &actions))
            return false;
        if (readMessage)
            emit signal_notifyActionsMapForReadMessage(actions);
        else
            emit signal_notifyActionsMapForShareFile(actions);
        return true;
    }
    return false;
}
