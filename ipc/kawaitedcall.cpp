/*
 * Carries a request to the cloud process from sending to a single end. A start registers the call
 * with a process-wide hub, arms the timer, runs the send function and keeps the returned id. A
 * matching reply, the timer, a lost connection or a queued failure then leads to the one function
 * that closes the wait and tells the listeners. The hub holds plain pointers to waiting calls, so
 * each way out of a wait must remove the call there. Nothing is locked, so the calls and the hub
 * have to be used from one thread.
 */
#include "ipc/kawaitedcall.h"

#include "ipc/ipclog.h"
#include "nuboipc/nuboipc.h"
#include "nuboipc/nuboipcevents.h"
#include "zeqlite/kxloggerlite.h"

#include <QDeadlineTimer>
#include <QMetaEnum>
#include <QPointer>
#include <QSet>

namespace { } // namespace

// The process-wide side of the waits: which calls wait, whether the cloud process is taken as
// not answering, and the library's connection events that end or clear them.
class KAwaitedCallHub : public QObject
{
public:
    static KAwaitedCallHub *instance()
    {
        // Never deleted, so that a call destroyed late in the process can still remove itself.
        static KAwaitedCallHub *hub = new KAwaitedCallHub();
        return hub;
    }

    void add(KAwaitedCall *call)
    {
        waitingCalls.insert(call);
        watchLibraryEvents();
    }
    void remove(KAwaitedCall *call) { waitingCalls.remove(call); }

    void markNotAnswering(int timeoutMs)
    {
        // A window that is already running is not extended, so several calls timing out one after
        // another do not keep requests blocked for longer than the first time-out set.
        if (!notAnswering.isForever() && !notAnswering.hasExpired())
            return;
        notAnswering.setRemainingTime(timeoutMs);
        KxLoggerLite::writeInfo(ipc::awaitedCallLogTag,
            QStringLiteral("the cloud process does not answer; timed requests fail at once "
                           "for %1 ms or until it answers")
                .arg(timeoutMs));
    }
    void markAnswering()
    {
        // Runs for each good reply, so the line is written only when a window was really open.
        if (!notAnswering.isForever() && !notAnswering.hasExpired())
            KxLoggerLite::writeInfo(
                ipc::awaitedCallLogTag, QStringLiteral("the cloud process answers again"));
        notAnswering = QDeadlineTimer(0);
    }
    bool isNotAnswering() const { return !notAnswering.isForever() && !notAnswering.hasExpired(); }

private:
    KAwaitedCallHub() = default;

    void watchLibraryEvents()
    {
        // Tried again on each add until the library has its event object. The early return
        // prevents double connections, and since the pointer is guarded, a destroyed object lets
        // the next add connect to its successor.
        if (eventObject)
            return;
        eventObject = qobject_cast<NuboIpcEvents *>(NuboIpcEventObject());
        if (!eventObject)
            return;
        connect(eventObject, &NuboIpcEvents::SocketDisconnected, this,
            &KAwaitedCallHub::onSocketDisconnected);
        connect(eventObject, &NuboIpcEvents::SocketConnected, this, [this] { markAnswering(); });
    }

    void onSocketDisconnected()
    {
        // A copy: each end may start or delete calls.
        const QSet<KAwaitedCall *> calls = waitingCalls;
        for (KAwaitedCall *call : calls) {
            // An earlier handler may have ended or deleted this call. The lookup compares the
            // pointer without following it, so it must come before the call is touched.
            if (waitingCalls.contains(call))
                call->onCloudGone();
        }
    }
    QSet<KAwaitedCall *> waitingCalls;
    QPointer<NuboIpcEvents> eventObject;
    QDeadlineTimer notAnswering { 0 };
};

KAwaitedCall::KAwaitedCall(const QString &name, QObject *parent)
    : QObject(parent)
    , callName(name)
{
    timer.setSingleShot(true);
    // Precise: the wait must end before the library's own time-out of the same length, which
    // starts later, so that a call without a reply ends as timed out.
    timer.setTimerType(Qt::PreciseTimer);
    connect(&timer, &QTimer::timeout, this, &KAwaitedCall::onTimedOut);
}

KAwaitedCall::~KAwaitedCall()
{
    // The hub would otherwise keep a dangling pointer. Destruction emits no end.
    KAwaitedCallHub::instance()->remove(this);
}

void KAwaitedCall::setWaitsOnUser(bool waitsOnUser)
{
    waitsOnUserFlag = waitsOnUser;
}

void KAwaitedCall::setTimeoutMs(int timeoutMs)
{
    timeoutOverrideMs = timeoutMs > 0 ? timeoutMs : 0;
}

int KAwaitedCall::effectiveTimeoutMs() const
{
    // Zero means no time-out: start() then arms no timer and sends even while the cloud process is
    // taken as not answering.
    if (waitsOnUserFlag)
        return 0;
    // The library fails a call itself after its own time-out, so a longer wait of the road
    // could only end with that failure; the call then ends as timed out at that moment.
    const int library = libraryTimeoutMs();
    // With a library time-out of 30000 ms, an override of 5000 gives 5000 and one of 60000 gives
    // 30000.
    return timeoutOverrideMs > 0 ? qMin(timeoutOverrideMs, library) : library;
}

int KAwaitedCall::libraryTimeoutMs()
{
    return NuboIpcCallTimeoutMs();
}

QString KAwaitedCall::start(const Send &send)
{
    abandon();
    // Counted up here as well as in abandon(), which does nothing for a call that has already
    // ended. Each start thus has its own number, and a queued end of an earlier start no longer
    // matches.
    const quint64 startGeneration = ++generation;
    waiting = true;
    // Until the new id is known, a reply to the previous request must not match; take() never
    // accepts an empty id.
    currentId.clear();
    KAwaitedCallHub *hub = KAwaitedCallHub::instance();
    hub->add(this);
    const int timeoutMs = effectiveTimeoutMs();
    if (timeoutMs > 0 && hub->isNotAnswering()) {
        KxLoggerLite::writeInfo(ipc::awaitedCallLogTag,
            QStringLiteral("%1 not sent: the cloud process does not answer").arg(callName));
        // Queued with this as context, so the end is dropped if the call is deleted first, and the
        // check inside drops it after an abandon or a restart.
        QMetaObject::invokeMethod(
            this,
            [this, startGeneration] {
                if (waiting && generation == startGeneration)
                    finish(TimedOut);
            },
            Qt::QueuedConnection);
        return QString();
    }
    // Armed before the request goes out, so it runs out before the library's own wait.
    if (timeoutMs > 0)
        timer.start(timeoutMs);
    clock.start();
    const QString id = send ? send() : QString();
    // The send may have restarted or abandoned the call.
    if (generation != startGeneration)
        return id;
    currentId = id;
    if (id.isEmpty()) {
        // Without the stop, the timer could end the call as timed out before the queued NotSent
        // runs. The call still counts as waiting until then.
        timer.stop();
        KxLoggerLite::writeInfo(
            ipc::awaitedCallLogTag, QStringLiteral("%1 could not be sent").arg(callName));
        QMetaObject::invokeMethod(
            this,
            [this, startGeneration] {
                if (waiting && generation == startGeneration)
                    finish(NotSent);
            },
            Qt::QueuedConnection);
    }
    return id;
}

bool KAwaitedCall::take(bool ok, const QString &callId)
{
    // Whoever it was for, a good reply shows that the cloud process answers.
    if (ok)
        KAwaitedCallHub::instance()->markAnswering();
    if (waiting && !callId.isEmpty() && callId == currentId) {
        finish(ok ? Replied : FailedReply);
        return true;
    }
    // Only the last dropped id is remembered: the same reply arriving twice in a row is logged
    // once, while ids A, B, A give three lines.
    if (!callId.isEmpty() && callId != droppedId) {
        droppedId = callId;
        KxLoggerLite::writeInfo(ipc::awaitedCallLogTag,
            QStringLiteral("%1: reply of call %2 dropped, it is not the awaited one")
                .arg(callName, callId));
    }
    return false;
}

void KAwaitedCall::abandon()
{
    if (!waiting)
        return;
    // Makes a queued end of this start stale, even if the call is started again before it runs.
    ++generation;
    waiting = false;
    timer.stop();
    KAwaitedCallHub::instance()->remove(this);
}

void KAwaitedCall::finish(End end)
{
    if (!waiting)
        return;
    // The wait is closed completely before anyone is told, so a listener may start the call again
    // and a second end for the same wait does nothing.
    waiting = false;
    timer.stop();
    KAwaitedCallHub::instance()->remove(this);
    if (end != Replied)
        KxLoggerLite::writeInfo(ipc::awaitedCallLogTag,
            QStringLiteral("%1 (call %2) ended: %3 after %4 ms")
                .arg(callName, currentId.isEmpty() ? QStringLiteral("-") : currentId, endText(end))
                .arg(clock.isValid() ? clock.elapsed() : 0));
    // A guard: a handler may delete the call.
    QPointer<KAwaitedCall> self(this);
    // Copied while the call surely exists, since a listener of the signals below may delete it.
    // The order is ended, then lost, then the handler.
    const Handler handler = onEndHandler;
    emit ended(end);
    if (self && isLost(end))
        emit lost(end);
    if (self && handler)
        handler(end);
}

void KAwaitedCall::onTimedOut()
{
    if (!waiting)
        return;
    // Marked before the end is announced, so a request started by a listener already fails fast.
    // Requests refused at once go straight to finish() and do not renew the window.
    KAwaitedCallHub::instance()->markNotAnswering(effectiveTimeoutMs());
    finish(TimedOut);
}

void KAwaitedCall::onCloudGone()
{
    finish(CloudGone);
}

QString KAwaitedCall::endText(End end)
{
    return QString::fromLatin1(QMetaEnum::fromType<End>().valueToKey(end));
}

KAwaitedCall *KAwaitedCall::launch(QObject *owner, const QString &name, const Send &send,
    const Handler &onLost, const QVariant &context)
{
    auto *call = new KAwaitedCall(name, owner);
    call->setContext(context);
    // Set before the start so that no end can miss it. Deletion is deferred because finish() is
    // still running on the call, and because taking() hands the ended call to a caller who reads
    // its context.
    call->onEndHandler = [call, onLost](End end) {
        if (onLost && isLost(end))
            onLost(end);
        call->deleteLater();
    };
    call->start(send);
    return call;
}

KAwaitedCall *KAwaitedCall::taking(QObject *owner, bool ok, const QString &callId)
{
    if (!owner)
        return nullptr;
    // Only direct children are searched, so a call is found only through the very owner it was
    // created with.
    const QList<KAwaitedCall *> calls
        = owner->findChildren<KAwaitedCall *>(QString(), Qt::FindDirectChildrenOnly);
    for (KAwaitedCall *call : calls) {
        if (call->isWaiting() && !callId.isEmpty() && call->callId() == callId) {
            // The condition above already established the match, so the answer is not needed. For
            // a launched call this also schedules its deletion: the caller must use the returned
            // pointer before control goes back to the event loop.
            Q_UNUSED(call->take(ok, callId));
            return call;
        }
    }
    // No call's take() ran for this reply, so the sign that the cloud process answers is recorded
    // here.
    if (ok)
        KAwaitedCallHub::instance()->markAnswering();
    KxLoggerLite::writeInfo(ipc::awaitedCallLogTag,
        QStringLiteral("reply of call %1 dropped, no call of %2 awaits it")
            .arg(callId.isEmpty() ? QStringLiteral("-") : callId,
                QString::fromLatin1(owner->metaObject()->className())));
    return nullptr;
}
