/*
 * Listens on a named local socket, accepts peers that run as the same user, and exchanges line
 * messages with them until the pair ends. start opens the server and a timer for the first client;
 * each accepted socket then carries its own receive buffer and last-heard time as dynamic
 * properties. A check every second removes silent or disconnected sockets and ends the handler
 * when none is left. Each ending sets exiting, calls finish and defers the delete, and the
 * destructor then stops the thread's event loop.
 */
#include "services/modalchannel/msghandlerserver.h"

#include "services/modalchannel/kmodallinecodec.h"
#include "services/modalchannel/kmodallog.h"
#include "services/modalchannel/kmodalsocketwrite.h"

#include <QDateTime>
#include <QLocalServer>
#include <QLocalSocket>
#include <QThread>
#include <QTimer>

#include <sys/socket.h>
#include <sys/types.h>
#include <unistd.h>

namespace {

const char heartbeatProperty[] = "heartbeat";
const char bufferProperty[] = "lineBuffer";
constexpr int heartBeatCheckMsec = 1000;
constexpr int windowCheckMsec = 10000;
constexpr int closeWriteWaitMsec = 10000;
// Compared with > in whole seconds: a peer last heard at 100 is kept at 104 and dropped at 105. As
// a client sends about one heartbeat a second, a single late one does no harm.
constexpr qint64 silentAfterSeconds = 4;

} // namespace

MsgHandlerServer::MsgHandlerServer(const QString &name, int timeoutMsec, QObject *parent)
    : QObject(parent)
    , name(name)
    , timeoutMsec(timeoutMsec)
{ }

MsgHandlerServer::~MsgHandlerServer()
{
    if (QThread *own = thread(); own && own == QThread::currentThread())
        own->quit();
}

void MsgHandlerServer::start()
{
    localServer = new QLocalServer(this);
    // Only processes of this user may connect.
    localServer->setSocketOptions(QLocalServer::UserAccessOption);
    connect(localServer, &QLocalServer::newConnection, this, &MsgHandlerServer::onNewConnection);
    const bool listening = localServer->listen(name);
    KModalLog::write(QStringLiteral("MsgHandlerServer::start listen %1:%2 timeoutMsec:%3")
                         .arg(name)
                         .arg(listening ? 1 : 0)
                         .arg(timeoutMsec));
    // A name that cannot be listened on ends the handler with the same signal as a client that
    // never comes.
    if (!listening) {
        giveUp();
        return;
    }
    firstClientTimer = new QTimer(this);
    firstClientTimer->setSingleShot(true);
    connect(firstClientTimer, &QTimer::timeout, this, &MsgHandlerServer::onCheckFirstClientConnect);
    firstClientTimer->start(timeoutMsec);
}

void MsgHandlerServer::giveUp()
{
    exiting = true;
    emit timeoutNeedExitServer();
    finish();
    deleteLater();
}

// Runs once, timeoutMsec after start, unless an accepted client has stopped the timer before.
void MsgHandlerServer::onCheckFirstClientConnect()
{
    if (exiting)
        return;
    KModalLog::write(QStringLiteral("MsgHandlerServer::onCheckFirstClientConnect firstConnected:%1")
                         .arg(firstConnected ? 1 : 0));
    if (!firstConnected)
        giveUp();
}

// Asks the kernel which user the peer ran as when it connected, so the answer does not depend on
// what the peer sends. A failed query counts as a refusal.
bool MsgHandlerServer::isPeerOfThisUser(QLocalSocket *socket) const
{
    ucred credentials {};
    socklen_t length = sizeof(credentials);
    const int descriptor = static_cast<int>(socket->socketDescriptor());
    if (::getsockopt(descriptor, SOL_SOCKET, SO_PEERCRED, &credentials, &length) != 0)
        return false;
    return credentials.uid == ::geteuid();
}

void MsgHandlerServer::onNewConnection()
{
    if (exiting || !localServer)
        return;
    QLocalSocket *socket = localServer->nextPendingConnection();
    if (socket) {
        // Tested before firstClientTimer is stopped, so a refused peer does not pass for the first
        // client.
        if (!isPeerOfThisUser(socket)) {
            KModalLog::write(
                QStringLiteral("MsgHandlerServer::onNewConnection peer of another user refused"));
            socket->abort();
            socket->deleteLater();
            return;
        }
        if (firstClientTimer)
            firstClientTimer->stop();
        firstConnected = true;
        emit clientConnected();
        connect(socket, &QLocalSocket::connected, this, &MsgHandlerServer::onSockectReadyRead);
        connect(socket, &QLocalSocket::readyRead, this, &MsgHandlerServer::onSockectReadyRead);
        // Starts the silence count at the connection. Without it the next check would read 0 and
        // drop a client that has not written yet.
        socket->setProperty(heartbeatProperty, QDateTime::currentSecsSinceEpoch());
        if (!sockets.contains(QPointer<QLocalSocket>(socket)))
            sockets.append(socket);
    }
    // A slot run by clientConnected may have ended the handler; timers created after finish would
    // no longer be stopped by it.
    if (exiting)
        return;
    if (!heartBeatTimer) {
        heartBeatTimer = new QTimer(this);
        connect(heartBeatTimer, &QTimer::timeout, this, &MsgHandlerServer::onHeartBeatTimeout);
    }
    if (!heartBeatTimer->isActive())
        heartBeatTimer->start(heartBeatCheckMsec);
    if (!windowCheckTimer) {
        windowCheckTimer = new QTimer(this);
        connect(windowCheckTimer, &QTimer::timeout, this, &MsgHandlerServer::checkModalWidgetExist);
    }
    if (!windowCheckTimer->isActive())
        windowCheckTimer->start(windowCheckMsec);
}

void MsgHandlerServer::onSockectReadyRead()
{
    if (exiting)
        return;
    // The socket is known only through sender, so this slot has to be called by a socket's signal.
    auto *socket = qobject_cast<QLocalSocket *>(sender());
    if (!socket)
        return;
    // The incomplete rest of a line stays with its own socket, since bytes of two peers must not
    // be joined into one line.
    QByteArray buffer = socket->property(bufferProperty).toByteArray() + socket->readAll();
    QList<QByteArray> lines;
    const bool bounded = KModalLineCodec::takeLines(&buffer, &lines);
    socket->setProperty(bufferProperty, buffer);
    for (const QByteArray &line : qAsConst(lines)) {
        QString text;
        if (!KModalLineCodec::decodeLine(line, &text)) {
            KModalLog::write(
                QStringLiteral("MsgHandlerServer::onSockectReadyRead malformed line ignored"));
            continue;
        }
        // Each line that decodes is a sign of life, not just a heartbeat; a malformed line is not.
        socket->setProperty(heartbeatProperty, QDateTime::currentSecsSinceEpoch());
        if (KModalLineCodec::isHeartbeat(text)) {
            // The answer is queued with the descriptor and not a pointer, so that a socket dropped
            // in the meantime is looked up and not dereferenced. The slot's name and argument
            // types are matched at run time and must stay equal to its declaration.
            QMetaObject::invokeMethod(this, "sendHeartBeatMsg", Qt::QueuedConnection,
                Q_ARG(qlonglong, qlonglong(socket->socketDescriptor())), Q_ARG(QString, text));
        } else if (!text.isEmpty()) {
            emit messageReadSig(text);
        }
    }
    if (!bounded) {
        KModalLog::write(
            QStringLiteral("MsgHandlerServer::onSockectReadyRead line too long, peer dropped"));
        dropSocket(socket);
    }
}

// Cuts the peer off without a closing message. If it was the last one, the next heartbeat check
// finds no sockets and ends the handler.
void MsgHandlerServer::dropSocket(QLocalSocket *socket)
{
    sockets.removeAll(QPointer<QLocalSocket>(socket));
    socket->abort();
    socket->deleteLater();
}

void MsgHandlerServer::writeLine(QLocalSocket *socket, const QString &text)
{
    if (!text.isEmpty())
        KModalSocketWrite::writeLine(socket, KModalLineCodec::encodeLine(text));
}

// Answers just the socket the heartbeat came from, whereas onSendMsgMap writes to each peer.
void MsgHandlerServer::sendHeartBeatMsg(qlonglong descriptor, QString text)
{
    if (exiting)
        return;
    for (const QPointer<QLocalSocket> &socket : qAsConst(sockets)) {
        if (socket && qlonglong(socket->socketDescriptor()) == descriptor) {
            writeLine(socket, KModalLineCodec::heartbeatAnswer(text));
            return;
        }
    }
}

void MsgHandlerServer::onSendMsgMap(QMap<QString, QString> pairs)
{
    if (exiting)
        return;
    const QString text = KModalLineCodec::buildMessage(pairs);
    for (const QPointer<QLocalSocket> &socket : qAsConst(sockets))
        writeLine(socket, text);
}

void MsgHandlerServer::onHeartBeatTimeout()
{
    if (exiting)
        return;
    const qint64 now = QDateTime::currentSecsSinceEpoch();
    // Survivors go into a new list, because removing entries from sockets would disturb the loop
    // that walks it.
    QVector<QPointer<QLocalSocket>> alive;
    for (const QPointer<QLocalSocket> &socket : qAsConst(sockets)) {
        if (!socket)
            continue;
        if (socket->state() == QLocalSocket::UnconnectedState) {
            socket->abort();
            socket->deleteLater();
            continue;
        }
        const qint64 last = socket->property(heartbeatProperty).toLongLong();
        if (last == 0 || now - last > silentAfterSeconds) {
            socket->abort();
            socket->deleteLater();
            continue;
        }
        alive.append(socket);
    }
    sockets = alive;
    if (sockets.isEmpty()) {
        KModalLog::write(QStringLiteral("Server:heartBeatTimeout"));
        if (heartBeatTimer)
            heartBeatTimer->stop();
        giveUp();
    }
}

void MsgHandlerServer::onNotifyClientToCloseAndExitMsgThread()
{
    if (exiting)
        return;
    // From here on onSendMsgMap turns messages away, so the closing line is written to the sockets
    // directly.
    exiting = true;
    KModalLog::write(QStringLiteral("MsgHandlerServer::onNotifyClientToCloseAndExitMsgThread"));
    if (!sockets.isEmpty()) {
        QMap<QString, QString> pairs;
        pairs.insert(QStringLiteral("msgType"), QString::number(KModalLineCodec::WIN_CLOSED));
        pairs.insert(QStringLiteral("wid"), KModalLineCodec::widText(serverWId));
        const QString text = KModalLineCodec::buildMessage(pairs);
        for (const QPointer<QLocalSocket> &socket : qAsConst(sockets)) {
            if (!socket || socket->state() != QLocalSocket::ConnectedState)
                continue;
            writeLine(socket, text);
            // The wait applies to each peer in turn: three that take no data could hold this
            // thread for 30 seconds.
            socket->waitForBytesWritten(closeWriteWaitMsec);
        }
    }
    finish();
    deleteLater();
}

// Ends without a closing message; the peers just see their connection go.
void MsgHandlerServer::onMsgThreadNeedAutoExit()
{
    if (exiting)
        return;
    exiting = true;
    KModalLog::write(QStringLiteral("MsgHandlerServer::onMsgThreadNeedAutoExit"));
    finish();
    deleteLater();
}

void MsgHandlerServer::onServerWIdChange(WId wid)
{
    // Stays 0 until the first call; its one use is as the wid of the closing message.
    serverWId = wid;
}

void MsgHandlerServer::finish()
{
    KModalLog::write(QStringLiteral("MsgHandlerServer::finish"));
    if (finished)
        return;
    finished = true;
    // Later, since finish may run inside one of these timers' own time-out.
    for (QTimer *timer : { heartBeatTimer, windowCheckTimer, firstClientTimer }) {
        if (timer) {
            timer->stop();
            timer->deleteLater();
        }
    }
    heartBeatTimer = nullptr;
    windowCheckTimer = nullptr;
    firstClientTimer = nullptr;
    // New connections are shut off before the existing ones are let go.
    if (localServer)
        localServer->close();
    for (const QPointer<QLocalSocket> &socket : qAsConst(sockets)) {
        if (!socket)
            continue;
        socket->disconnectFromServer();
        socket->deleteLater();
    }
    sockets.clear();
    // The accepted sockets are children of the server, so its delete is requested after theirs.
    if (localServer)
        localServer->deleteLater();
}
