/*
 * Blocks an owner window with a tiny dialog of its own while clients are open, and hands their
 * result to the caller. A MsgHandlerServer on a separate thread carries the messages over queued
 * signals. Clients are listed as they announce themselves, and the pair ends when the last one
 * leaves, the blocker dies, a time-out strikes or the caller cancels. The closed flag shuts out
 * late events on these paths, and deliverResult() lets a single answer through. The object deletes
 * itself at the end, so it has to be created with new.
 */
#include "services/modalchannel/kwindowcommunicatorserver.h"

#include "services/modalchannel/kmodallinecodec.h"
#include "services/modalchannel/kmodallog.h"
#include "services/modalchannel/kmodqthread.h"
#include "services/modalchannel/kmodwidget.h"
#include "services/modalchannel/msghandlerserver.h"

#include "win/windowops.h"

#include <QEvent>
#include <QVariant>

namespace {

const char showAfterClientConnectProperty[] = "showModelAfterClientConnect";

} // namespace

KWindowCommunicatorServer::KWindowCommunicatorServer(QObject *parent)
    : QObject(parent)
{ }

KWindowCommunicatorServer::~KWindowCommunicatorServer()
{
    // A pair that ended in the usual way has already signalled its handler; this covers a server
    // deleted while still running.
    if (!closed)
        emit msgThreadNeedAutoExit();
    // Callers wait for the result, so a server that ends any other way still answers once.
    deliverResult(QString());
}

// Returns false, with nothing started, for a null owner or an empty name. The receiver and its
// method play no part when waitEventLoop is set.
bool KWindowCommunicatorServer::startServer(QWidget *ownerWidget, const QString &name,
    int timeoutMsec, QObject *resultReceiver, const QString &resultMethod, bool waitEventLoop,
    bool modal)
{
    if (!ownerWidget || name.isEmpty())
        return false;
    receiver = resultReceiver;
    method = resultMethod;
    waitLoop = waitEventLoop;
    owner = ownerWidget;
    windowModal = modal;
    ownerWId = ownerWidget->winId();

    handlerThread = new KModQThread;
    // Has no parent, because moveToThread() refuses an object that has one. The connections are
    // made before the thread starts, so that its first signals find their receivers.
    auto *serverHandler = new MsgHandlerServer(name, timeoutMsec);
    handler = serverHandler;
    connect(this, &KWindowCommunicatorServer::sendMsgMap, serverHandler,
        &MsgHandlerServer::onSendMsgMap, Qt::QueuedConnection);
    connect(this, &KWindowCommunicatorServer::modalWIdChanged, serverHandler,
        &MsgHandlerServer::onServerWIdChange, Qt::QueuedConnection);
    connect(this, &KWindowCommunicatorServer::msgThreadNeedAutoExit, serverHandler,
        &MsgHandlerServer::onMsgThreadNeedAutoExit, Qt::QueuedConnection);
    connect(this, &KWindowCommunicatorServer::notifyClientToCloseAndExitMsgThread, serverHandler,
        &MsgHandlerServer::onNotifyClientToCloseAndExitMsgThread, Qt::QueuedConnection);
    connect(serverHandler, &MsgHandlerServer::messageReadSig, this,
        &KWindowCommunicatorServer::handleMsg, Qt::QueuedConnection);
    connect(serverHandler, &MsgHandlerServer::timeoutNeedExitServer, this,
        &KWindowCommunicatorServer::onTimeoutExitServer, Qt::QueuedConnection);
    connect(serverHandler, &MsgHandlerServer::checkModalWidgetExist, this,
        &KWindowCommunicatorServer::onCheckModalWidgetExist, Qt::QueuedConnection);
    connect(serverHandler, &MsgHandlerServer::clientConnected, this,
        &KWindowCommunicatorServer::onClientConnected, Qt::QueuedConnection);
    connect(handlerThread, &QThread::started, serverHandler, &MsgHandlerServer::start);
    serverHandler->moveToThread(handlerThread);
    handlerThread->start(QThread::InheritPriority);

    // With the property set, the owner stays usable until a client connects. onClientConnected()
    // reads the property again, so it must keep its value until then or no blocker is made.
    if (!ownerWidget->property(showAfterClientConnectProperty).toBool())
        ensureModalWidget();
    // arg() fills the lowest-numbered marker left, so the fifth value lands in %6 although there
    // is no %5. The second value is 0 while the blocker is deferred.
    KModalLog::write(QStringLiteral(
        "Server::startServer parentWId:%1 WId:%2 socketName:%3 timeoutMsec:%4 waitLoop:%6")
                         .arg(ownerWId)
                         .arg(modalWId)
                         .arg(name)
                         .arg(timeoutMsec)
                         .arg(waitLoop ? 1 : 0));
    return true;
}

void KWindowCommunicatorServer::setFollowActivation(bool follow)
{
    // Copied into the blocker when that is created, so a later call does not reach an existing
    // one. Call it before startServer(), which may create the blocker straight away.
    followActivation = follow;
}

void KWindowCommunicatorServer::cancelServerFromOutside()
{
    KModalLog::write(QStringLiteral("Server::cancelServerFromOutside"));
    if (closed)
        return;
    // Set before the blocker is closed, so that its end is not handled as a second reason to shut
    // down.
    closed = true;
    closeModalWidget();
    notifyClientAndSafeCloseServere(QString());
}

bool KWindowCommunicatorServer::hasClientConnected() const
{
    return clientConnected;
}

void KWindowCommunicatorServer::ensureModalWidget()
{
    // Makes repeated calls harmless: one blocker at most, and none before startServer() has made a
    // handler or after the pair has closed.
    if (closed || !handler || modalWidget)
        return;
    if (!owner) {
        cancelServerFromOutside();
        return;
    }
    auto *blocker = new KModWidget(owner);
    blocker->hide();
    blocker->setWindowFlags(Qt::Dialog | Qt::FramelessWindowHint);
    if (windowModal)
        blocker->setWindowModality(Qt::WindowModal);
    // Closing the blocker also deletes it, so closeModalWidget() needs no delete of its own.
    blocker->setAttribute(Qt::WA_DeleteOnClose);
    blocker->installEventFilter(this);
    blocker->setWindowTitle(QStringLiteral("server widget"));
    blocker->resize(1, 1);
    blocker->move(-1, -1);
    blocker->setFollowActivation(followActivation);
    blocker->setProperty("NuboModalWidgetHost", true);
    blocker->setClientConnected(clientConnected);
    connect(
        blocker, &KModWidget::modWidgetActive, this, &KWindowCommunicatorServer::onModWidgetActive);
    connect(this, &KWindowCommunicatorServer::exitModWidget, blocker, &KModWidget::onExitWidget);
    // The filter is installed above but ignores events until watchedModalWidget is set here, ahead
    // of winId(), which creates the native window and can raise a WinIdChange.
    modalWidget = blocker;
    watchedModalWidget = blocker;
    modalWId = blocker->winId();
    emit modalWIdChanged(modalWId);
    blocker->show();
    KModalLog::write(QStringLiteral("Server::ensureModalWidget modalWidget->show"));
}

void KWindowCommunicatorServer::onClientConnected()
{
    // Set first, so that a blocker created just below starts out knowing about the client. One
    // that already exists is told separately.
    clientConnected = true;
    if (owner && owner->property(showAfterClientConnectProperty).toBool())
        ensureModalWidget();
    if (modalWidget)
        modalWidget->setClientConnected(true);
}

void KWindowCommunicatorServer::handleMsg(QString text)
{
    if (closed)
        return;
    const QMap<QString, QString> pairs = KModalLineCodec::parseMessage(text);
    const QString widText = pairs.value(QStringLiteral("wid"));
    const quint32 clientWId = KModalLineCodec::readWid(widText);
    switch (KModalLineCodec::msgType(pairs)) {
    case KModalLineCodec::CONN_INIT:
        KModalLog::write(QStringLiteral("Server::handleMsg CONN_INIT client:%1").arg(clientWId));
        // With clients 10 and 20 listed, a close from 10 leaves 20 and the owner stays blocked;
        // the close from 20 then empties the list and its result is the one delivered. What 10
        // returned is dropped.
        clientWIds.append(clientWId);
        break;
    case KModalLineCodec::WIN_CLOSED:
        KModalLog::write(QStringLiteral("Server::handleMsg WIN_CLOSED client:%1").arg(clientWId));
        clientWIds.removeOne(clientWId);
        // An id that was not listed removes nothing, yet with an empty list the pair still ends
        // here.
        if (clientWIds.isEmpty()) {
            closed = true;
            closeModalWidget();
            notifyClientAndSafeCloseServere(pairs.value(QStringLiteral("result")));
        }
        break;
    case KModalLineCodec::WIN_DESTROYED:
        KModalLog::write(
            QStringLiteral("Server::handleMsg WIN_DESTROYED client:%1").arg(clientWId));
        clientWIds.removeOne(clientWId);
        // A destroyed dialog has no result to give, so the caller gets an empty one.
        if (clientWIds.isEmpty()) {
            closed = true;
            closeModalWidget();
            notifyClientAndSafeCloseServere(QString());
        }
        break;
    case KModalLineCodec::WIN_ACTIVED:
        if (modalWidget) {
            // Keeps the blocker right behind the dialog in the window order, so that it does not
            // cover the dialog.
            win::placeWindowBelow(modalWId, WId(clientWId));
            if (KModalLog::activationLogEnabled())
                KModalLog::write(QStringLiteral("Server::activeWidget %1 follow %2")
                                     .arg(modalWId)
                                     .arg(clientWId));
        }
        break;
    default:
        break;
    }
}

void KWindowCommunicatorServer::sendMsg(int type, QString text)
{
    QMap<QString, QString> pairs;
    pairs.insert(QStringLiteral("msgType"), QString::number(type));
    // Until the blocker exists there is no window id to send, and the "wid" pair is left out.
    if (modalWId) {
        pairs.insert(QStringLiteral("wid"),
            type == KModalLineCodec::WIN_ACTIVED ? KModalLineCodec::signedWidText(modalWId)
                                                 : KModalLineCodec::widText(modalWId));
    }
    if (!text.isEmpty())
        pairs.insert(QStringLiteral("result"), text);
    emit sendMsgMap(pairs);
}

void KWindowCommunicatorServer::sendMsg(int type)
{
    sendMsg(type, QString());
}

void KWindowCommunicatorServer::queueActivationMessage()
{
    // Queued, so that the message goes out after the current window event has been dealt with. The
    // two arguments select the two-parameter sendMsg, which is found by name at run time.
    QMetaObject::invokeMethod(this, "sendMsg", Qt::QueuedConnection,
        Q_ARG(int, KModalLineCodec::WIN_ACTIVED), Q_ARG(QString, QString()));
}

void KWindowCommunicatorServer::onModWidgetActive()
{
    if (clientConnected)
        queueActivationMessage();
}

bool KWindowCommunicatorServer::eventFilter(QObject *watched, QEvent *event)
{
    if (!closed && watchedModalWidget && watched == watchedModalWidget) {
        switch (event->type()) {
        // closeModalWidget() removes the filter first, so a Destroy seen here has another cause,
        // such as Escape closing the blocker or the owner taking its child down with it.
        case QEvent::Destroy:
            KModalLog::write(QStringLiteral("Server::eventFilter QEvent::Destroy"));
            notifyClientAndSafeCloseServer();
            break;
        case QEvent::WinIdChange:
            KModalLog::write(QStringLiteral("Server::eventFilter QEvent::WinIdChange"));
            modalWId = static_cast<QWidget *>(watched)->internalWinId();
            emit modalWIdChanged(modalWId);
            break;
        case QEvent::WindowActivate:
            queueActivationMessage();
            break;
        default:
            break;
        }
    }
    return QObject::eventFilter(watched, event);
}

void KWindowCommunicatorServer::onCheckModalWidgetExist()
{
    if (closed || !modalWidget)
        return;
    // The widget object can outlive its native window; without a window nothing blocks the owner,
    // so the pair is ended.
    if (!win::isWindow(modalWId)) {
        KModalLog::write(
            QStringLiteral("Server::onCheckModalWidgetExist %1 not a window").arg(modalWId));
        notifyClientAndSafeCloseServer();
    }
}

void KWindowCommunicatorServer::onTimeoutExitServer()
{
    if (closed)
        return;
    KModalLog::write(QStringLiteral("Server::onTimeoutExitServer"));
    // The time-out came from the handler, and with closed set the destructor does not send it an
    // exit signal either.
    closed = true;
    closeModalWidget();
    deliverResult(QString());
    deleteLater();
}

void KWindowCommunicatorServer::onEventLoopTimeoutExitServer()
{
    KModalLog::write(QStringLiteral("Server::onEventLoopTimeoutExitServer"));
    if (closed)
        return;
    closed = true;
    closeModalWidget();
    // No result is delivered here. The destructor supplies the empty one, and by then the wait
    // loop has cut its connection and leaves with NoPair.
    emit notifyClientToCloseAndExitMsgThread();
    deleteLater();
}

void KWindowCommunicatorServer::closeModalWidget()
{
    KModalLog::write(QStringLiteral("Server::closeModalWidget"));
    if (!modalWidget || modalWidgetClosed)
        return;
    KModalLog::write(QStringLiteral("Server::closeModalWidget deal close"));
    // The order matters: the activation signal is cut, the blocker is told to stop reading native
    // messages, and the filter comes off. Only then is it closed, so that the messages and events
    // of closing cannot start a new activation or a second shutdown.
    modalWidgetClosed = true;
    disconnect(modalWidget, &KModWidget::modWidgetActive, this,
        &KWindowCommunicatorServer::onModWidgetActive);
    emit exitModWidget();
    modalWidget->removeEventFilter(this);
    modalWidget->close();
}

// Gives the handler the plain exit signal, unlike notifyClientAndSafeCloseServer(), whose signal
// asks for the client to be closed as well. Callers set closed beforehand; otherwise the
// destructor would send the exit signal again.
void KWindowCommunicatorServer::notifyClientAndSafeCloseServere(const QString &result)
{
    emit msgThreadNeedAutoExit();
    KModalLog::write(waitLoop
            ? QStringLiteral("Server::notifyClientAndSafeCloseServere exitWaitEventLoop")
            : QStringLiteral("Server::notifyClientAndSafeCloseServere !m_bNeedWaittingEventLoop"));
    deliverResult(result);
    deleteLater();
}

void KWindowCommunicatorServer::notifyClientAndSafeCloseServer()
{
    closed = true;
    emit notifyClientToCloseAndExitMsgThread();
    deliverResult(QString());
    deleteLater();
}

void KWindowCommunicatorServer::deliverResult(const QString &result)
{
    // The first answer wins: after a result of "ok", the destructor's empty one stops here.
    if (resultDelivered)
        return;
    // Set before the signal goes out, since a direct receiver runs inside the emit and could lead
    // back here.
    resultDelivered = true;
    if (waitLoop) {
        emit exitWaitEventLoop(result);
        return;
    }
    // A receiver that has been deleted, or an empty method name, means that nobody is told.
    if (!receiver || method.isEmpty())
        return;
    // The method must be a slot or an invokable taking one QString. The call is queued, so it
    // reaches the receiver from its event loop and does not depend on this object still being
    // there.
    QMetaObject::invokeMethod(
        receiver, method.toLatin1().constData(), Qt::QueuedConnection, Q_ARG(QString, result));
}
