/*
 * Listens on a local socket below the host home and sends framed events to whoever has connected.
 * listen() has to run first: it stores the raw bytes that onNewConnection() writes to a client
 * before any frame can follow. push() builds a frame once and writes it to the clients now in the
 * list; a client leaves the list when it disconnects, so later events pass it by.
 */
#include "nubosimpushserver.h"

#include "win/hosthome.h"

#include <QFile>
#include <QLocalServer>
#include <QLocalSocket>
#include <QtEndian>

namespace {

// Two bytes for the number 1, four for the tag and four for the payload size: 2 + 4 + 4.
const int headerBytes = 10;

QByteArray frame(const QByteArray &payload)
{
    QByteArray bytes(headerBytes, '\0');
    qToLittleEndian<quint16>(1, bytes.data());
    memcpy(bytes.data() + 2, "nubo", 4);
    // The size leaves the header out: event "a" with payload "xy" gives "a", a newline and "xy",
    // so the field holds 4 and the whole frame has 14 bytes.
    qToLittleEndian<qint32>(qint32(payload.size()), bytes.data() + 6);
    return bytes + payload;
}

} // namespace

NuboSimPushServer::NuboSimPushServer(QObject *parent)
    : QObject(parent)
    , server(new QLocalServer(this))
{
    server->setSocketOptions(QLocalServer::UserAccessOption);
    connect(server, &QLocalServer::newConnection, this, &NuboSimPushServer::onNewConnection);
}

bool NuboSimPushServer::listen(const QString &name, const QByteArray &rawBytes, QString *error)
{
    raw = rawBytes;
    if (name.isEmpty() || name.contains(QLatin1Char('/')) || name.startsWith(QLatin1Char('.'))) {
        *error = QStringLiteral("bad push server name");
        return false;
    }
    const QString path = win::hostHomeFile(QStringLiteral("localpush/") + name);
    // A socket file left at this path by an earlier process would make listen() fail.
    QFile::remove(path);
    if (!server->listen(path)) {
        *error = server->errorString();
        return false;
    }
    return true;
}

void NuboSimPushServer::onNewConnection()
{
    // One signal can stand for several waiting connections, so the queue is emptied.
    while (QLocalSocket *client = server->nextPendingConnection()) {
        clients << client;
        connect(client, &QLocalSocket::disconnected, this, [this, client] {
            clients.removeAll(client);
            client->deleteLater();
        });
        if (!raw.isEmpty())
            client->write(raw);
    }
}

void NuboSimPushServer::push(const QString &eventName, const QByteArray &payload)
{
    const QByteArray bytes = frame(eventName.toUtf8() + '\n' + payload);
    for (QLocalSocket *client : qAsConst(clients))
        client->write(bytes);
}
