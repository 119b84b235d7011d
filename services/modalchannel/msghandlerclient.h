/*
 * Declares a socket worker that takes orders through slots and reports through signals, so that
 * another thread can use it without touching its socket or timers.
 */
#pragma once

#include <QByteArray>
#include <QMap>
#include <QObject>
#include <QPointer>
#include <QString>
#include <qwindowdefs.h>

class QLocalSocket;
class QTimer;

// The dialog side's socket work of one modal pair, on a thread of its own.
class MsgHandlerClient : public QObject
{
    Q_OBJECT
public:
    MsgHandlerClient(const QString &name, int timeoutMsec, WId wid, QObject *parent = nullptr);
    ~MsgHandlerClient() override;

signals:
    void messageReadSig(QString text);
    // Emitted when the client gives up by itself, after failed connection tries, an unanswered
    // heartbeat or an overlong line, and not when a close was asked for.
    void timeoutNeedExitClient();
    // Raised every 10 seconds once connected; the receiver has to do the check itself.
    void checkClientWidgetExist();

public slots:
    void start();
    void finish();
    void onSockectReadyRead();
    void onHeartBeatTimeout();
    void onSocketConnected();
    void sendHeartBeatMsg();
    void onMsgThreadNeedAutoExit();
    void onNotifyServerToCloseAndExitMsgThread(QString result);
    void onSendMsgMap(QMap<QString, QString> pairs);
    void onWIdChanged(WId wid);
    void onReconnectToServer();
    void onNextLoopContinueClose();

private:
    void connectToServer();
    void giveUp();
    void notifyServerToCloseAndExitMsgThread();
    void writeLine(const QString &text);

    QString name;
    int timeoutMsec = 0;
    qlonglong heartBeatCounter = 0;
    QTimer *heartBeatWatch = nullptr;
    QTimer *windowCheckTimer = nullptr;
    QPointer<QLocalSocket> socket;
    WId wid = 0;
    int connectRemainTimes = 0;
    // exiting turns new work away once an ending starts, while finished makes finish release
    // things just once.
    bool exiting = false;
    bool finished = false;
    bool connectSuccess = false;
    bool exitAfterConnected = false;
    QString pendingResult;
    QByteArray lineBuffer;
};
