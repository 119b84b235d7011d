/*
 * Connects to the owner side's local socket by name, introduces the dialog window, and exchanges
 * line messages until one side closes or falls silent. start begins a series of connection tries;
 * once connected, a CONN_INIT message is followed by heartbeats, and other incoming text goes out
 * through messageReadSig. Each ending sets exiting first, so that late timers and messages are
 * ignored, then runs finish to release the socket and timers, and then calls deleteLater. The
 * destructor, run by that deferred delete, stops the thread's event loop.
 */
#include "services/modalchannel/msghandlerclient.h"

#include "services/modalchannel/kmodallinecodec.h"
#include "services/modalchannel/kmodallog.h"
#include "services/modalchannel/kmodalsocketwrite.h"

#include <QLocalSocket>
#include <QThread>
#include <QTimer>

namespace {

constexpr int connectWaitMsec = 500;
constexpr int reconnectPauseMsec = 500;
constexpr int heartBeatDelayMsec = 1000;
// Time allowed for the answer to one heartbeat. The next one follows heartBeatDelayMsec after that
// answer, so a quiet link carries about one a second.
constexpr int heartBeatWatchMsec = 3000;
constexpr int windowCheckMsec = 10000;
constexpr int closeWriteWaitMsec = 10000;

} // namespace

MsgHandlerClient::MsgHandlerClient(const QString &name, int timeoutMsec, WId wid, QObject *parent)
    : QObject(parent)
    , name(name)
    , timeoutMsec(timeoutMsec)
    , wid(wid)
{ }

MsgHandlerClient::~MsgHandlerClient()
{
    // A delete from another thread leaves the loop running.
    if (QThread *own = thread(); own && own == QThread::currentThread())
        own->quit();
}

void MsgHandlerClient::start()
{
    KModalLog::write(QStringLiteral("MsgHandlerClient::start"));
    // Created here and not in the constructor, so that the socket belongs to the thread that runs
    // start.
    socket = new QLocalSocket(this);
    connect(socket, &QLocalSocket::connected, this, &MsgHandlerClient::onSockectReadyRead);
    connect(socket, &QLocalSocket::readyRead, this, &MsgHandlerClient::onSockectReadyRead);
    connect(socket, &QLocalSocket::connected, this, &MsgHandlerClient::onSocketConnected);
    // One try, plus one for each full 500 ms: a timeout of 3000 gives 7 tries, whose 6 pauses add
    // up to 3 seconds when each try fails at once. A timeout of 0 still gives one try.
    connectRemainTimes = timeoutMsec / 500 + 1;
    KModalLog::write(QStringLiteral("MsgHandlerClient::start timeoutMsec:%1, calc connect times %2")
                         .arg(timeoutMsec)
                         .arg(connectRemainTimes));
    connectToServer();
}

void MsgHandlerClient::connectToServer()
{
    // A pending retry can fire after an ending has begun, while the object waits for its deferred
    // delete.
    if (exiting || finished || !socket)
        return;
    KModalLog::write(QStringLiteral("MsgHandlerClient::connectToServer connectToServer %1 in %2")
                         .arg(name)
                         .arg(connectRemainTimes));
    --connectRemainTimes;
    // The connected signal can be emitted inside this call or the wait below, so onSocketConnected
    // may run while connectSuccess is still false.
    socket->connectToServer(name, QIODevice::ReadWrite);
    if (socket->waitForConnected(connectWaitMsec)) {
        KModalLog::write(
            QStringLiteral("MsgHandlerClient::connectToServer connectToServer %1 success")
                .arg(name));
        connectSuccess = true;
    } else {
        const QLocalSocket::LocalSocketError error = socket->error();
        KModalLog::write(
            QStringLiteral("MsgHandlerClient::start connectToServer connectToServer %1 error:%2")
                .arg(name)
                .arg(int(error)));
        // These two errors end the tries at once. Others, such as a name nobody listens on yet,
        // cost one try and wait for the next.
        if (error == QLocalSocket::PeerClosedError || error == QLocalSocket::SocketTimeoutError) {
            giveUp();
            return;
        }
        if (connectRemainTimes > 0) {
            QTimer::singleShot(reconnectPauseMsec, this, &MsgHandlerClient::onReconnectToServer);
        } else {
            KModalLog::write(
                QStringLiteral("MsgHandlerClient::connectToServer connectToServer %1 failed")
                    .arg(name));
            giveUp();
            return;
        }
    }
    KModalLog::write(
        QStringLiteral("MsgHandlerClient::connectToServer connectToServer %1 in %2 end")
            .arg(name)
            .arg(connectRemainTimes));
}

void MsgHandlerClient::onReconnectToServer()
{
    connectToServer();
}

// Ends the client from its own side: listeners get timeoutNeedExitClient, and no WIN_CLOSED
// message is sent.
void MsgHandlerClient::giveUp()
{
    exiting = true;
    emit timeoutNeedExitClient();
    finish();
    deleteLater();
}

void MsgHandlerClient::onSocketConnected()
{
    if (exiting)
        return;
    KModalLog::write(QStringLiteral(
        "MsgHandlerClient:onSocketConnected bExitAfterConnected:%1 bConnectSuccess:%2")
                         .arg(exitAfterConnected ? 1 : 0)
                         .arg(connectSuccess ? 1 : 0));
    if (exitAfterConnected) {
        // With connectSuccess still false, this runs inside connectToServer. Closing then waits
        // for the next turn of the event loop, when that method has returned and no longer uses
        // the socket.
        if (connectSuccess)
            notifyServerToCloseAndExitMsgThread();
        else
            QTimer::singleShot(0, this, &MsgHandlerClient::onNextLoopContinueClose);
        return;
    }
    QMap<QString, QString> pairs;
    pairs.insert(QStringLiteral("msgType"), QString::number(KModalLineCodec::CONN_INIT));
    pairs.insert(QStringLiteral("wid"), KModalLineCodec::widText(wid));
    writeLine(KModalLineCodec::buildMessage(pairs));
    // The watch must exist before the first heartbeat, because sendHeartBeatMsg starts it only if
    // it is there.
    if (!heartBeatWatch) {
        heartBeatWatch = new QTimer(this);
        connect(heartBeatWatch, &QTimer::timeout, this, &MsgHandlerClient::onHeartBeatTimeout);
    }
    sendHeartBeatMsg();
    if (!windowCheckTimer) {
        windowCheckTimer = new QTimer(this);
        connect(
            windowCheckTimer, &QTimer::timeout, this, &MsgHandlerClient::checkClientWidgetExist);
        windowCheckTimer->start(windowCheckMsec);
    }
}

void MsgHandlerClient::onNextLoopContinueClose()
{
    KModalLog::write(QStringLiteral("MsgHandlerClient:onNextLoopContinueClose"));
    notifyServerToCloseAndExitMsgThread();
}

void MsgHandlerClient::onSockectReadyRead()
{
    if (exiting || !socket)
        return;
    // A read may end in the middle of a line, so the incomplete rest stays in lineBuffer for the
    // next call.
    lineBuffer += socket->readAll();
    QList<QByteArray> lines;
    const bool bounded = KModalLineCodec::takeLines(&lineBuffer, &lines);
    for (const QByteArray &line : qAsConst(lines)) {
        QString text;
        if (!KModalLineCodec::decodeLine(line, &text)) {
            KModalLog::write(
                QStringLiteral("MsgHandlerClient::onSockectReadyRead malformed line ignored"));
            continue;
        }
        if (KModalLineCodec::isHeartbeat(text)) {
            // The answer stops the watch, and sending the next heartbeat starts it again for
            // another 3 seconds.
            if (heartBeatWatch)
                heartBeatWatch->stop();
            QTimer::singleShot(heartBeatDelayMsec, this, &MsgHandlerClient::sendHeartBeatMsg);
        } else if (!text.isEmpty()) {
            emit messageReadSig(text);
        }
    }
    // exiting is tested again because a slot run by messageReadSig may already have ended the
    // client.
    if (!bounded && !exiting) {
        KModalLog::write(
            QStringLiteral("MsgHandlerClient::onSockectReadyRead line too long, server dropped"));
        giveUp();
    }
}

void MsgHandlerClient::sendHeartBeatMsg()
{
    if (exiting)
        return;
    writeLine(KModalLineCodec::heartbeatText(heartBeatCounter++));
    if (heartBeatWatch)
        heartBeatWatch->start(heartBeatWatchMsec);
}

void MsgHandlerClient::onHeartBeatTimeout()
{
    if (exiting)
        return;
    KModalLog::write(QStringLiteral("MsgHandlerClient:heartBeatTimeout"));
    if (heartBeatWatch)
        heartBeatWatch->stop();
    giveUp();
}

void MsgHandlerClient::onNotifyServerToCloseAndExitMsgThread(QString result)
{
    KModalLog::write(
        QStringLiteral("MsgHandlerClient::onNotifyServerToCloseAndExitMsgThread connectsucc:%1 "
                       "connectServerRemainTimes:%2 result:%3")
            .arg(connectSuccess ? 1 : 0)
            .arg(connectRemainTimes)
            .arg(result));
    // Stored before the branch, since a close asked for between two tries is carried out by
    // onSocketConnected later and still needs the result.
    pendingResult = result;
    if (connectSuccess)
        notifyServerToCloseAndExitMsgThread();
    else if (connectRemainTimes > 0)
        exitAfterConnected = true;
}

void MsgHandlerClient::notifyServerToCloseAndExitMsgThread()
{
    if (exiting)
        return;
    exiting = true;
    KModalLog::write(QStringLiteral("MsgHandlerClient::notifyServerToCloseAndExitMsgThread"));
    QMap<QString, QString> pairs;
    pairs.insert(QStringLiteral("msgType"), QString::number(KModalLineCodec::WIN_CLOSED));
    pairs.insert(QStringLiteral("result"), pendingResult);
    pairs.insert(QStringLiteral("wid"), KModalLineCodec::widText(wid));
    writeLine(KModalLineCodec::buildMessage(pairs));
    // The closing line has to leave before finish disconnects, so this blocks the thread for up to
    // 10 seconds.
    if (socket && socket->state() == QLocalSocket::ConnectedState)
        socket->waitForBytesWritten(closeWriteWaitMsec);
    finish();
    deleteLater();
}

void MsgHandlerClient::onSendMsgMap(QMap<QString, QString> pairs)
{
    if (exiting)
        return;
    writeLine(KModalLineCodec::buildMessage(pairs));
}

void MsgHandlerClient::onWIdChanged(WId newWid)
{
    // Goes into messages built from now on; an introduction already sent is not repeated.
    wid = newWid;
}

// Ends quietly: neither the listeners nor the owner side are told.
void MsgHandlerClient::onMsgThreadNeedAutoExit()
{
    if (exiting)
        return;
    exiting = true;
    KModalLog::write(QStringLiteral("MsgHandlerClient::onMsgThreadNeedAutoExitt"));
    finish();
    deleteLater();
}

void MsgHandlerClient::writeLine(const QString &text)
{
    if (!text.isEmpty())
        KModalSocketWrite::writeLine(socket, KModalLineCodec::encodeLine(text));
}

void MsgHandlerClient::finish()
{
    KModalLog::write(QStringLiteral("MsgHandlerClient::finish"));
    if (finished)
        return;
    finished = true;
    // deleteLater and not delete, because finish can run inside heartBeatWatch's own timeout, by
    // way of onHeartBeatTimeout and giveUp.
    for (QTimer *timer : { heartBeatWatch, windowCheckTimer }) {
        if (timer) {
            timer->stop();
            timer->deleteLater();
        }
    }
    heartBeatWatch = nullptr;
    windowCheckTimer = nullptr;
    if (socket) {
        socket->disconnectFromServer();
        if (socket->state() != QLocalSocket::UnconnectedState)
            socket->waitForDisconnected(timeoutMsec);
        socket->deleteLater();
    }
}
