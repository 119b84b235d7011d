/*
 * Keeps a connection to a named local socket and passes on what arrives as batches of messages.
 * The constructor does not connect: on_delayReconnect makes the first attempt as well as later
 * ones. Once connected, a new frame reader takes the bytes from on_processData and its batches
 * leave through on_frame. A drop is handled in on_stateChanged, which reports it and may start the
 * timer, while a foreign peer or a bad frame goes through endForGood and turns reconnecting off.
 */
#include "services/localpush/klocalpushclient.h"

#include "services/localpush/klocalpushframe.h"
#include "services/localpush/localpushlog.h"
#include "win/hosthome.h"
#include "zeqlite/kxloggerlite.h"

#include <QTimer>
#include <QVariant>

#include <sys/socket.h>
#include <unistd.h>

KLocalPushClient::KLocalPushClient(
    const QString &name, bool reconnectAfterDrop, int delayMs, bool drop, int max, QObject *parent)
    : QObject(parent)
    , reconnect(reconnectAfterDrop)
    , reconnectDelayMs(delayMs)
    , serverName(name)
    , dropDuplicates(drop)
    , maxFrames(max)
{ }

KLocalPushClient::~KLocalPushClient()
{
    // The socket is a child and is destroyed only after this destructor has run; its closing
    // signals must not reach a half-destroyed client.
    if (socket)
        socket->disconnect(this);
}

QString KLocalPushClient::socketPath(const QString &name)
{
    // A name is one path part: it cannot reach outside the folder.
    if (name.isEmpty() || name.contains(QLatin1Char('/')) || name.startsWith(QLatin1Char('.')))
        return QString();
    return win::hostHomeFile(QStringLiteral("localpush/") + name);
}

bool KLocalPushClient::peerIsSameUser() const
{
    ucred peer {};
    socklen_t size = sizeof(peer);
    const int descriptor = int(socket->socketDescriptor());
    // The kernel reports the user id of the process at the other end; a failed query counts as
    // another user.
    return descriptor >= 0 && getsockopt(descriptor, SOL_SOCKET, SO_PEERCRED, &peer, &size) == 0
        && peer.uid == getuid();
}

void KLocalPushClient::on_delayReconnect()
{
    const QString path = socketPath(serverName);
    if (path.isEmpty())
        return;
    // A socket whose attempt failed is used again; after the drop of an established connection the
    // pointer is null and a new one is made.
    if (!socket) {
        socket = new QLocalSocket(this);
        connect(socket, &QLocalSocket::connected, this, &KLocalPushClient::on_connected);
        connect(socket, &QLocalSocket::disconnected, this, &KLocalPushClient::on_disconnected);
        connect(socket, &QLocalSocket::errorOccurred, this, &KLocalPushClient::on_error);
        connect(socket, &QLocalSocket::stateChanged, this, &KLocalPushClient::on_stateChanged);
        connect(socket, &QLocalSocket::readyRead, this, &KLocalPushClient::on_processData);
    }
    socket->connectToServer(path, QIODevice::ReadWrite);
}

void KLocalPushClient::on_connected()
{
    // Each connection gets its own reader, so half a frame left from the last one is never joined
    // to new bytes.
    if (frameReader)
        frameReader->deleteLater();
    frameReader = new KLocalPushFrame(dropDuplicates, maxFrames, this);
    connect(frameReader, &KLocalPushFrame::signal_frame, this, &KLocalPushClient::on_frame);
    // Set before the peer check, so that endForGood also reports a refused peer through
    // signal_disconnected.
    connected = true;
    if (!peerIsSameUser())
        endForGood(QStringLiteral("the push server runs as another user"));
    else if (socket->bytesAvailable() > 0)
        on_processData();
}

void KLocalPushClient::on_frame(QVector<QByteArray> frames)
{
    emit signal_message(frames);
}

void KLocalPushClient::on_processData()
{
    // The pointers are tested in each round because feed emits on this thread, and a receiver may
    // release the client, which sets both to null.
    while (socket && frameReader && socket->bytesAvailable() > 0) {
        if (!frameReader->feed(socket->readAll())) {
            endForGood(QStringLiteral("bad frame header"));
            return;
        }
    }
}

void KLocalPushClient::dropSocketAndReader()
{
    if (socket) {
        socket->disconnect(this);
        // Deleted later, not at once, because this can run inside a signal of the socket or the
        // reader.
        socket->deleteLater();
        socket = nullptr;
    }
    if (frameReader) {
        frameReader->disconnect(this);
        frameReader->deleteLater();
        frameReader = nullptr;
    }
}

void KLocalPushClient::endForGood(const QString &reason)
{
    KxLoggerLite::writeInfo(
        localPushLogTag, QStringLiteral("push connection to %1 ended: %2").arg(serverName, reason));
    reconnect = false;
    // The abort detaches the socket first, so on_stateChanged does not see it; that is why the
    // disconnect is reported below.
    on_abortSocket();
    dropSocketAndReader();
    if (connected) {
        // Cleared before the signal, so a receiver that calls back in does not cause a second
        // report.
        connected = false;
        emit signal_disconnected();
    }
}

void KLocalPushClient::on_stateChanged(QLocalSocket::LocalSocketState state)
{
    if (state != QLocalSocket::UnconnectedState)
        return;
    // A failed attempt also ends in the unconnected state. It was never connected, so it is not
    // reported, but it is retried below.
    if (connected) {
        dropSocketAndReader();
        connected = false;
        emit signal_disconnected();
    }
    if (reconnect)
        QTimer::singleShot(reconnectDelayMs, this, &KLocalPushClient::on_delayReconnect);
}

void KLocalPushClient::on_abortSocket()
{
    if (socket) {
        socket->disconnect(this);
        socket->abort();
    }
    if (frameReader)
        frameReader->disconnect(this);
}

void KLocalPushClient::on_release()
{
    on_abortSocket();
    // Cuts off all receivers of this client's signals, so nothing is reported after the release.
    disconnect();
    // With the property set, the socket and reader are left as children and go when the client
    // itself is deleted.
    if (!property("owner_thread_is_terminate").toBool())
        dropSocketAndReader();
    deleteLater();
}

// Drops and errors need no work here, since on_stateChanged acts once the socket is unconnected.
void KLocalPushClient::on_disconnected() { }

void KLocalPushClient::on_error(QLocalSocket::LocalSocketError) { }
