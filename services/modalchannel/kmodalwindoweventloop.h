#pragma once

#include <QEventLoop>
#include <QPointer>
#include <QString>
#include <QTimer>

class KWindowCommunicatorServer;

// The wait-loop mode of a server: the caller's own event loop, which runs until the server ends
// the pair, or until a check after the time-out finds the server gone or still without a client.
// Runs nested: never start it inside a socket's or another event source's callback.
class KModalWindowEventLoop : public QEventLoop
{
    Q_OBJECT
public:
    // How the loop was left.
    enum ExitCode { PairEnded = 0, NoPair = 1 };

    KModalWindowEventLoop(
        KWindowCommunicatorServer *server, int timeoutMsec, QObject *parent = nullptr);

    // Runs the loop: PairEnded with the server's result, or NoPair.
    int waitForResult();
    QString result() const;

signals:
    void eventLoopTimeoutExitServer();

public slots:
    void exitLoop(QString result);
    void onCheckTimeout();
    void onDelayExit();

private:
    QPointer<KWindowCommunicatorServer> server;
    QTimer checkTimer;
    QString loopResult;
};
