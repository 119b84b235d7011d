/*
 * Declares the dialog's side as signals that go out to a handler on another thread and slots that
 * its answers come back to. One object serves one pair and deletes itself when that pair ends, so
 * callers should not keep a bare pointer to it.
 */
#pragma once

#include <QMap>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QWidget>

#include <functional>

class KModQThread;
class MsgHandlerClient;

// The dialog side of one modal pair: follows the owner window and reports the dialog's close.
class KWindowCommunicatorClient : public QObject
{
    Q_OBJECT
public:
    explicit KWindowCommunicatorClient(QObject *parent = nullptr);

    bool startClient(
        QWidget *dialog, const QString &name, int timeoutMsec, std::function<QString()> callback);
    void setRaiseOnServerActivate(bool raise);
    void cancelClientFromOutside();

signals:
    void sendMsgMap(QMap<QString, QString> pairs);
    void winIdChanged(WId wid);
    void msgThreadNeedAutoExit();
    void notifyServerToCloseAndExitMsgThread(QString result);

public slots:
    void handleMsg(QString text);
    void sendMsg(int type, QString text);
    void sendMsg(int type);
    void clientWindowClose();
    void clientWindowDestroy();
    void onTimeoutExitClient();
    void onCheckClientWidgetExist();
    void delaySetFocus();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void closeClientWidget();
    void safeCloseClient();
    void notifyServerAndSafeCloseClient(const QString &result);
    void raiseAboveServer(WId serverWId);

    KModQThread *handlerThread = nullptr;
    QPointer<MsgHandlerClient> handler;
    QPointer<QWidget> dialog;
    QString lastResult;
    // Asked for the result when the dialog itself gets a Close event, not when the server orders
    // the close.
    std::function<QString()> resultCallback;
    // Goes from false to true once and is not reset.
    bool exiting = false;
    // While false, an activation message from the server closes the dialog.
    bool raiseOnServerActivate = false;
    WId clientWId = 0;
};
