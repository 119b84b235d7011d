/*
 * Blocks a caller in a nested event loop until the outcome of a pair is known. The server's signal
 * and a repeating timer compete to leave the loop; whichever gets there first stops the timer, and
 * the exit code tells the caller whether result() holds an answer.
 */
#include "services/modalchannel/kmodalwindoweventloop.h"

#include "services/modalchannel/kwindowcommunicatorserver.h"

KModalWindowEventLoop::KModalWindowEventLoop(
    KWindowCommunicatorServer *pairServer, int timeoutMsec, QObject *parent)
    : QEventLoop(parent)
    , server(pairServer)
{
    checkTimer.setInterval(timeoutMsec);
    connect(&checkTimer, &QTimer::timeout, this, &KModalWindowEventLoop::onCheckTimeout);
    if (!pairServer)
        return;
    connect(pairServer, &KWindowCommunicatorServer::exitWaitEventLoop, this,
        &KModalWindowEventLoop::exitLoop);
    connect(this, &KModalWindowEventLoop::eventLoopTimeoutExitServer, pairServer,
        &KWindowCommunicatorServer::onEventLoopTimeoutExitServer);
}

int KModalWindowEventLoop::waitForResult()
{
    if (!server)
        return NoPair;
    // The timer repeats, so after a client has connected, later ticks still notice a server that
    // has gone.
    checkTimer.start();
    return exec();
}

QString KModalWindowEventLoop::result() const
{
    return loopResult;
}

void KModalWindowEventLoop::exitLoop(QString result)
{
    if (!isRunning())
        return;
    // Stored before exit(), so that result() is ready when waitForResult() returns.
    loopResult = result;
    checkTimer.stop();
    exit(PairEnded);
}

void KModalWindowEventLoop::onCheckTimeout()
{
    if (!isRunning())
        return;
    if (!server) {
        checkTimer.stop();
        exit(NoPair);
        return;
    }
    if (server->hasClientConnected())
        return;
    checkTimer.stop();
    // The server's own end, which follows, must not turn this into an ended pair.
    disconnect(server, &KWindowCommunicatorServer::exitWaitEventLoop, this,
        &KModalWindowEventLoop::exitLoop);
    emit eventLoopTimeoutExitServer();
    // The exit waits for a fresh pass of the event loop, after this timer callback has returned.
    QTimer::singleShot(0, this, &KModalWindowEventLoop::onDelayExit);
}

void KModalWindowEventLoop::onDelayExit()
{
    if (isRunning())
        exit(NoPair);
}
