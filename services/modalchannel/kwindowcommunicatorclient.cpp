/*
 * Runs the dialog's end of a pair beside the dialog, while a MsgHandlerClient on its own thread
 * does the talking; queued signals join the two. Dialog events caught by the event filter turn
 * into messages or a shutdown, and the server's messages raise or close the dialog. These paths
 * share the exiting flag: once it is set, later dialog events, messages and time-outs are ignored.
 * Shutdown ends in deleteLater(), so the object has to be created with new.
 */
#include "services/modalchannel/kwindowcommunicatorclient.h"

#include "services/modalchannel/kmodallinecodec.h"
#include "services/modalchannel/kmodallog.h"
#include "services/modalchannel/kmodqthread.h"
#include "services/modalchannel/msghandlerclient.h"

#include "win/windowops.h"

#include <QDialog>
#include <QEvent>
#include <QTimer>

namespace {

constexpr int focusDelayMsec = 100;

} // namespace

KWindowCommunicatorClient::KWindowCommunicatorClient(QObject *parent)
    : QObject(parent)
{ }

// Returns false, with nothing set up, for a null dialog or an empty name. True says that the
// handler's thread was started, not that a server was reached.
bool KWindowCommunicatorClient::startClient(
    QWidget *dialogWidget, const QString &name, int timeoutMsec, std::function<QString()> callback)
{
    if (!dialogWidget || name.isEmpty())
        return false;
    resultCallback = std::move(callback);
    dialog = dialogWidget;
    dialogWidget->installEventFilter(this);
    // winId() creates the native window if there is none yet. The filter may see that as a
    // WinIdChange, but the handler is not connected at this point and gets the id through its
    // constructor instead.
    clientWId = dialogWidget->winId();

    handlerThread = new KModQThread;
    // Has no parent, because moveToThread() refuses an object that has one.
    auto *clientHandler = new MsgHandlerClient(name, timeoutMsec, clientWId);
    handler = clientHandler;
    connect(this, &KWindowCommunicatorClient::sendMsgMap, clientHandler,
        &MsgHandlerClient::onSendMsgMap, Qt::QueuedConnection);
    connect(this, &KWindowCommunicatorClient::winIdChanged, clientHandler,
        &MsgHandlerClient::onWIdChanged, Qt::QueuedConnection);
    connect(this, &KWindowCommunicatorClient::msgThreadNeedAutoExit, clientHandler,
        &MsgHandlerClient::onMsgThreadNeedAutoExit, Qt::QueuedConnection);
    connect(this, &KWindowCommunicatorClient::notifyServerToCloseAndExitMsgThread, clientHandler,
        &MsgHandlerClient::onNotifyServerToCloseAndExitMsgThread, Qt::QueuedConnection);
    connect(clientHandler, &MsgHandlerClient::messageReadSig, this,
        &KWindowCommunicatorClient::handleMsg, Qt::QueuedConnection);
    connect(clientHandler, &MsgHandlerClient::timeoutNeedExitClient, this,
        &KWindowCommunicatorClient::onTimeoutExitClient, Qt::QueuedConnection);
    connect(clientHandler, &MsgHandlerClient::checkClientWidgetExist, this,
        &KWindowCommunicatorClient::onCheckClientWidgetExist, Qt::QueuedConnection);
    // The thread is chosen when started() is emitted; the handler has moved by then, so start()
    // runs in the new thread.
    connect(handlerThread, &QThread::started, clientHandler, &MsgHandlerClient::start);
    clientHandler->moveToThread(handlerThread);
    handlerThread->start(QThread::InheritPriority);
    KModalLog::write(
        QStringLiteral("Client::startClient m_clientWId WId:%1 socketName:%2 timeoutMsec:%3")
            .arg(clientWId)
            .arg(name)
            .arg(timeoutMsec));
    return true;
}

void KWindowCommunicatorClient::setRaiseOnServerActivate(bool raise)
{
    raiseOnServerActivate = raise;
}

void KWindowCommunicatorClient::cancelClientFromOutside()
{
    KModalLog::write(QStringLiteral("Client::cancelClientFromOutside"));
    if (exiting)
        return;
    // Ends the link only: the dialog stays open and its result callback is not run.
    safeCloseClient();
}

bool KWindowCommunicatorClient::eventFilter(QObject *watched, QEvent *event)
{
    if (!exiting && dialog && watched == dialog) {
        switch (event->type()) {
        case QEvent::Destroy:
            // Set at once rather than in the queued slot, so that a message handled in between
            // cannot touch the dying dialog. The slot itself does not test the flag and still
            // runs.
            exiting = true;
            QMetaObject::invokeMethod(this, "clientWindowDestroy", Qt::QueuedConnection);
            break;
        case QEvent::WindowActivate:
        case QEvent::MouseButtonRelease:
            // The slot is looked up by its name at run time, so renaming it would still compile
            // but break the call.
            QMetaObject::invokeMethod(this, "sendMsg", Qt::QueuedConnection,
                Q_ARG(int, KModalLineCodec::WIN_ACTIVED), Q_ARG(QString, QString()));
            break;
        case QEvent::Close:
            KModalLog::write(QStringLiteral("Client::eventFilter QEvent::Close"));
            // A Destroy that follows this Close is ignored, which keeps the shutdown to a single
            // run.
            exiting = true;
            QMetaObject::invokeMethod(this, "clientWindowClose", Qt::QueuedConnection);
            break;
        case QEvent::WinIdChange:
            KModalLog::write(QStringLiteral("Client::eventFilter QEvent::WinIdChange"));
            clientWId = dialog->internalWinId();
            emit winIdChanged(clientWId);
            break;
        default:
            break;
        }
    }
    return QObject::eventFilter(watched, event);
}

void KWindowCommunicatorClient::clientWindowClose()
{
    // Without a callback lastResult is still empty, and an empty result goes to the handler.
    if (resultCallback)
        lastResult = resultCallback();
    KModalLog::write(QStringLiteral("Client::clientWindowClose %1").arg(lastResult));
    notifyServerAndSafeCloseClient(lastResult);
}

void KWindowCommunicatorClient::clientWindowDestroy()
{
    KModalLog::write(QStringLiteral("Client::clientWindowDestro"));
    safeCloseClient();
}

void KWindowCommunicatorClient::handleMsg(QString text)
{
    if (exiting)
        return;
    const QMap<QString, QString> pairs = KModalLineCodec::parseMessage(text);
    switch (KModalLineCodec::msgType(pairs)) {
    case KModalLineCodec::WIN_CLOSED:
        // Set before the dialog is closed, so that the filter does not take this Close for the
        // user's and report a result back.
        exiting = true;
        KModalLog::write(QStringLiteral("Client::handleMsg WIN_CLOSED"));
        closeClientWidget();
        safeCloseClient();
        break;
    case KModalLineCodec::WIN_ACTIVED:
        // By default an activated owner window dismisses the dialog; with raising switched on the
        // dialog comes to the front instead.
        if (!raiseOnServerActivate) {
            exiting = true;
            KModalLog::write(QStringLiteral("Client::handleMsg WIN_ACTIVED to Close"));
            closeClientWidget();
            safeCloseClient();
        } else if (dialog) {
            raiseAboveServer(WId(KModalLineCodec::readWid(pairs.value(QStringLiteral("wid")))));
            QTimer::singleShot(focusDelayMsec, this, &KWindowCommunicatorClient::delaySetFocus);
        }
        break;
    default:
        break;
    }
}

// Puts the dialog directly above the server's window. With X, server, client from top to bottom,
// the window above the server is X, so the client goes below X and the order becomes X, client,
// server.
void KWindowCommunicatorClient::raiseAboveServer(WId serverWId)
{
    if (win::windowBelow(clientWId) == serverWId)
        return;
    const WId above = win::windowAbove(serverWId);
    if (above == clientWId)
        return;
    if (above)
        win::placeWindowBelow(clientWId, above);
    else
        win::setWindowTopmost(clientWId, true);
    win::setWindowTopmost(clientWId, false);
}

void KWindowCommunicatorClient::delaySetFocus()
{
    // The dialog can go away during the 100 ms between the raise and this call.
    if (!dialog)
        return;
    win::setForegroundWindow(clientWId);
    if (!win::setFocusWindow(clientWId))
        KModalLog::write(
            QStringLiteral("Client::delaySetFocus error code:%1").arg(win::lastWindowError()));
}

void KWindowCommunicatorClient::sendMsg(int type, QString text)
{
    QMap<QString, QString> pairs;
    pairs.insert(QStringLiteral("msgType"), QString::number(type));
    pairs.insert(QStringLiteral("wid"), KModalLineCodec::widText(clientWId));
    // An empty text leaves the "result" pair out altogether, so an activation carries just the
    // type and the window id.
    if (!text.isEmpty())
        pairs.insert(QStringLiteral("result"), text);
    emit sendMsgMap(pairs);
}

void KWindowCommunicatorClient::sendMsg(int type)
{
    sendMsg(type, QString());
}

void KWindowCommunicatorClient::onTimeoutExitClient()
{
    if (exiting)
        return;
    KModalLog::write(QStringLiteral("Client::onTimeoutExitClient"));
    // The time-out came from the handler, so no exit signal is sent back to it. The dialog is left
    // open.
    exiting = true;
    deleteLater();
}

void KWindowCommunicatorClient::onCheckClientWidgetExist()
{
    if (exiting || !dialog)
        return;
    // Catches a native window that vanished without a Close or Destroy event reaching the filter.
    if (!win::isWindow(clientWId)) {
        KModalLog::write(
            QStringLiteral("Client::onCheckModalWidgetExist %1 not a window").arg(clientWId));
        notifyServerAndSafeCloseClient(QString());
    }
}

void KWindowCommunicatorClient::closeClientWidget()
{
    KModalLog::write(QStringLiteral("Client::closeClientWidge"));
    QWidget *widget = dialog;
    // Cleared before closing, so that events raised by the close fail the filter's test and a
    // second call does nothing.
    dialog = nullptr;
    if (!widget)
        return;
    if (auto *asDialog = qobject_cast<QDialog *>(widget))
        asDialog->done(0);
    else
        widget->close();
}

void KWindowCommunicatorClient::safeCloseClient()
{
    KModalLog::write(QStringLiteral("Client::safeCloseClient"));
    exiting = true;
    // The queued call is already posted to the handler when this object is deleted, so the
    // deletion does not lose it.
    emit msgThreadNeedAutoExit();
    deleteLater();
}

void KWindowCommunicatorClient::notifyServerAndSafeCloseClient(const QString &result)
{
    KModalLog::write(QStringLiteral("Client::notifyServerAndSafeCloseClient %1").arg(result));
    exiting = true;
    emit notifyServerToCloseAndExitMsgThread(result);
    deleteLater();
}
