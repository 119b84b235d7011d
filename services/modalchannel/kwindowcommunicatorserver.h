#pragma once

#include <QList>
#include <QMap>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QWidget>

class KModQThread;
class KModWidget;
class MsgHandlerServer;

// The owner side of one modal pair: blocks the owner window and reports the pair's result.
class KWindowCommunicatorServer : public QObject
{
    Q_OBJECT
public:
    explicit KWindowCommunicatorServer(QObject *parent = nullptr);
    ~KWindowCommunicatorServer() override;

    // With waitLoop the pair's result goes out as exitWaitEventLoop for a caller's
    // KModalWindowEventLoop, not to the receiver's method.
    bool startServer(QWidget *owner, const QString &name, int timeoutMsec, QObject *receiver,
        const QString &method, bool waitLoop, bool windowModal);
    void setFollowActivation(bool follow);
    void cancelServerFromOutside();
    bool hasClientConnected() const;

signals:
    void sendMsgMap(QMap<QString, QString> pairs);
    void modalWIdChanged(WId wid);
    void msgThreadNeedAutoExit();
    void notifyClientToCloseAndExitMsgThread();
    void exitWaitEventLoop(QString result);
    void exitModWidget();

public slots:
    void handleMsg(QString text);
    void sendMsg(int type, QString text);
    void sendMsg(int type);
    void onClientConnected();
    void onTimeoutExitServer();
    void onModWidgetActive();
    void onCheckModalWidgetExist();
    void onEventLoopTimeoutExitServer();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void ensureModalWidget();
    void closeModalWidget();
    void notifyClientAndSafeCloseServere(const QString &result);
    void notifyClientAndSafeCloseServer();
    void deliverResult(const QString &result);
    void queueActivationMessage();

    KModQThread *handlerThread = nullptr;
    QPointer<MsgHandlerServer> handler;
    QPointer<QWidget> owner;
    WId ownerWId = 0;
    QPointer<KModWidget> modalWidget;
    // The event filter sees the widget while it is being destroyed, when it is no longer a
    // KModWidget: it compares against this untyped copy only.
    QPointer<QObject> watchedModalWidget;
    WId modalWId = 0;
    QList<quint32> clientWIds;
    QPointer<QObject> receiver;
    QString method;
    bool waitLoop = false;
    bool followActivation = false;
    bool closed = false;
    bool clientConnected = false;
    bool modalWidgetClosed = false;
    bool windowModal = false;
    bool resultDelivered = false;
};
