/*
 * Declares the listening counterpart of the client worker: slots take the orders, and signals
 * report peers, their text and an end that was not asked for.
 */
#pragma once

#include <QMap>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QVector>
#include <qwindowdefs.h>

class QLocalServer;
class QLocalSocket;
class QTimer;

// The owner side's socket work of one modal pair, on a thread of its own.
class MsgHandlerServer : public QObject
{
    Q_OBJECT
public:
    MsgHandlerServer(const QString &name, int timeoutMsec, QObject *parent = nullptr);
    ~MsgHandlerServer() override;

signals:
    void messageReadSig(QString text);
    // Emitted when the name cannot be listened on, when no client comes in time, or when the last
    // socket is gone.
    void timeoutNeedExitServer();
    void checkModalWidgetExist();
    // Emitted for each accepted peer, not just the first.
    void clientConnected();

public slots:
    void start();
    void finish();
    void onCheckFirstClientConnect();
    void onNewConnection();
    void onSockectReadyRead();
    void onHeartBeatTimeout();
    void sendHeartBeatMsg(qlonglong descriptor, QString text);
    void onMsgThreadNeedAutoExit();
    void onNotifyClientToCloseAndExitMsgThread();
    void onSendMsgMap(QMap<QString, QString> pairs);
    void onServerWIdChange(WId wid);

private:
    void giveUp();
    bool isPeerOfThisUser(QLocalSocket *socket) const;
    void dropSocket(QLocalSocket *socket);
    static void writeLine(QLocalSocket *socket, const QString &text);

    QString name;
    int timeoutMsec = 0;
    bool exiting = false;
    bool finished = false;
    bool firstConnected = false;
    QPointer<QLocalServer> localServer;
    // The entries do not own the sockets; one deleted elsewhere reads as null and is skipped or
    // dropped by the heartbeat check.
    QVector<QPointer<QLocalSocket>> sockets;
    QTimer *heartBeatTimer = nullptr;
    QTimer *windowCheckTimer = nullptr;
    QTimer *firstClientTimer = nullptr;
    WId serverWId = 0;
};
