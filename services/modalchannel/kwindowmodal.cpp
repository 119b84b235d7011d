/*
 * Keeps one modal pairing per window handle, with one map for the owner side and one for the
 * dialog side. Both add methods follow the same order: retire the pairing held for that handle,
 * start a new communicator, and record it once its start has succeeded.
 */
#include "services/modalchannel/kwindowmodal.h"

#include "services/modalchannel/kwindowcommunicatorclient.h"
#include "services/modalchannel/kwindowcommunicatorserver.h"

#include <QMetaType>
#include <QUuid>

KWindowModal *KWindowModal::instance()
{
    static KWindowModal modal;
    static const bool typesRegistered = [] {
        // Queued signals can carry these types across threads only once they are registered; the
        // static initialiser does it on the first call.
        qRegisterMetaType<WId>("WId");
        qRegisterMetaType<QMap<QString, QString>>("QMap<QString,QString>");
        return true;
    }();
    Q_UNUSED(typesRegistered);
    return &modal;
}

bool KWindowModal::addServerWidget(QWidget *owner, QString &outConnectName, QObject *receiver,
    const QString &method, int timeoutMsec, bool followActivation, bool windowModal)
{
    if (!owner)
        return false;
    const WId ownerWId = owner->winId();
    // take removes the old entry first. The map holds QPointers, so a communicator already deleted
    // reads as null and is not cancelled again.
    const QPointer<KWindowCommunicatorServer> earlier = servers.take(ownerWId);
    if (earlier)
        earlier->cancelServerFromOutside();

    // The fresh UUID gives a second pairing of the same owner a name of its own.
    const QString name
        = QStringLiteral("%1~%2").arg(quint64(ownerWId)).arg(QUuid::createUuid().toString());
    auto *server = new KWindowCommunicatorServer;
    server->setFollowActivation(followActivation);
    if (!server->startServer(owner, name, timeoutMsec, receiver, method, false, windowModal)) {
        delete server;
        return false;
    }
    servers.insert(ownerWId, server);
    outConnectName = name;
    return true;
}

bool KWindowModal::addClientWidget(QWidget *dialog, const QString &serverName,
    std::function<QString()> callback, int timeoutMsec, bool raiseOnServerActivate)
{
    if (!dialog || serverName.isEmpty())
        return false;
    const WId dialogWId = dialog->winId();
    const QPointer<KWindowCommunicatorClient> earlier = clients.take(dialogWId);
    if (earlier)
        earlier->cancelClientFromOutside();

    auto *client = new KWindowCommunicatorClient;
    client->setRaiseOnServerActivate(raiseOnServerActivate);
    if (!client->startClient(dialog, serverName, timeoutMsec, std::move(callback))) {
        delete client;
        return false;
    }
    clients.insert(dialogWId, client);
    return true;
}
