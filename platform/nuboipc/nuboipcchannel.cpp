#include "nuboipc/nuboipcchannel.h"

#include "nuboipc/nuboipcconnection.h"
#include "nuboipc/nuboipcendpoint.h"
#include "nuboipc/nuboipcevents.h"
#include "nuboipc/nuboipcrecords.h"
#include "nuboipc/nuboipcstructs.h"

#include "win/namedlock.h"

#include <QCoreApplication>
#include <QMetaObject>
#include <QThread>
#include <QTimer>
#include <QVariant>

#include <unistd.h>

namespace {

// Held by the host that checks for the cloud process and starts it, until it can be reached.
const char cloudProcessStartLock[] = "__#_NUBO_START_KEY_#__";
// Longer than a start of the cloud process takes; a host waits at most this long for another.
const int cloudProcessStartLockWaitMs = 10000;
// A connection attempt to a listening process succeeds at once; a refused one fails at once.
const int connectWaitMs = 1000;

} // namespace

NuboIpcChannel *NuboIpcChannel::instance()
{
    static NuboIpcChannel *channel = new NuboIpcChannel();
    return channel;
}

NuboIpcChannel::NuboIpcChannel(QObject *parent)
    : QObject(parent)
    , callIdPrefix(QStringLiteral("nubo-%1-").arg(QCoreApplication::applicationPid()))
{
    nuboipc::registerRecordTypes();
    eventObject = new NuboIpcEvents(this);
    clock.start();
    deadlineTimer = new QTimer(this);
    deadlineTimer->setSingleShot(true);
    deadlineTimer->setTimerType(Qt::PreciseTimer);
    connect(deadlineTimer, &QTimer::timeout, this, &NuboIpcChannel::onDeadlineReached);
    // A timer due at once rather than a posted event: it needs no wake-up of the event loop.
    deliveryTimer = new QTimer(this);
    deliveryTimer->setSingleShot(true);
    deliveryTimer->setInterval(0);
    connect(deliveryTimer, &QTimer::timeout, this, &NuboIpcChannel::onDeliveriesDue);
}

QString NuboIpcChannel::send(NuboIpcRequest request, QObject *receiver, int timeoutMs)
{
    request.callId = callIdPrefix + QString::number(++nextId);
    const bool wantsReply = receiver && !request.replySlot.isEmpty();
    if (wantsReply) {
        PendingCall call;
        call.receiver = receiver;
        call.replySlot = request.replySlot;
        call.recordType = nuboipc::replyRecordForMethod(request.method, request.stringList);
        if (timeoutMs >= 0)
            addDeadline(call, timeoutMs);
        pending.insert(request.callId, call);
    }
    if (peer) {
        peer->onRequest(request);
        return request.callId;
    }
    const NuboIpcFrame frame = request.stringList
        ? NuboIpcFrame::listRequest(request.callId, request.method, request.args)
        : NuboIpcFrame::request(
            request.callId, request.method, request.structName, request.payload);
    const QByteArray bytes = frame.encode();
    if (bytes.isEmpty()) {
        qWarning("[nuboipc] request %s too large, not sent", qPrintable(request.method));
        complete(request.callId, false, QByteArray());
    } else if (!ensureConnected(connectWaitMs) && !startCloudProcess()) {
        qWarning("[nuboipc] cloud process not reachable, %s fails", qPrintable(request.method));
        complete(request.callId, false, QByteArray());
    } else {
        connection->writeFrame(bytes);
    }
    return request.callId;
}

bool NuboIpcChannel::ensureConnected(int timeoutMs)
{
    if (connection && connection->isOpen())
        return true;
    if (connection) {
        // It may be on the stack of its own handler.
        connection->deleteLater();
        connection = nullptr;
    }
    const int descriptor = NuboIpcConnection::connectToServer(nuboipc::serverName(), timeoutMs);
    if (descriptor < 0)
        return false;
    if (!nuboipc::peerIsSameUser(descriptor)) {
        qWarning("[nuboipc] cloud process socket belongs to another user; not used");
        ::close(descriptor);
        return false;
    }
    connection = new NuboIpcConnection(descriptor, this);
    connection->setFrameHandler([this](const NuboIpcFrame &frame) { onFrame(frame); });
    connection->setClosedHandler([this](const QString &reason) { onConnectionClosed(reason); });
    return true;
}

bool NuboIpcChannel::startCloudProcess()
{
    // One step for all hosts of the host home, as the login's start: another host may have
    // started the process while this one waited for the lock.
    win::NamedLock startLock;
    const bool locked = startLock.open(QString::fromLatin1(cloudProcessStartLock))
        && startLock.wait(cloudProcessStartLockWaitMs);
    bool connected = ensureConnected(connectWaitMs);
    if (!connected) {
        qInfo("[nuboipc] nothing listens for the cloud process; starting it");
        connected = nuboipc::startCloudProcess(QString()) && ensureConnected(connectWaitMs);
    }
    if (locked)
        startLock.release();
    return connected;
}

void NuboIpcChannel::onFrame(const NuboIpcFrame &frame)
{
    if (frame.kind == NuboIpcFrame::Reply)
        complete(frame.callId, frame.ok, frame.payload);
    else if (frame.kind == NuboIpcFrame::Event)
        deliverEvent(frame.method, frame.payload);
}

void NuboIpcChannel::feedBytes(const QByteArray &bytes)
{
    // The reply side of the socket as a test drives it: bytes that break the stream end the
    // connection as a malformed frame from the cloud process does.
    fedBytes.feed(bytes);
    NuboIpcFrame frame;
    while (fedBytes.takeFrame(&frame))
        onFrame(frame);
    if (fedBytes.hasError()) {
        const QString reason = fedBytes.error();
        fedBytes.reset();
        if (connection)
            connection->close();
        onConnectionClosed(reason);
    }
}

void NuboIpcChannel::onConnectionClosed(const QString &error)
{
    if (!error.isEmpty())
        qWarning("[nuboipc] dropping the connection to the cloud process: %s", qPrintable(error));
    else if (!pending.isEmpty())
        qWarning("[nuboipc] cloud process disconnected; %d waiting calls fail", pending.size());
    announceDisconnected();
    failAll();
}

void NuboIpcChannel::announceDisconnected()
{
    // Queued like every event, and so before the failed replies of the calls that waited.
    later([events = eventObject] { emit events->SocketDisconnected(); });
}

void NuboIpcChannel::later(std::function<void()> delivery)
{
    deliveries.push_back(std::move(delivery));
    if (!deliveryTimer->isActive())
        deliveryTimer->start();
}

void NuboIpcChannel::onDeliveriesDue()
{
    // What came before this turn; what its receivers cause waits for the next one.
    size_t due = deliveries.size();
    while (due > 0 && !deliveries.empty()) {
        const std::function<void()> delivery = std::move(deliveries.front());
        deliveries.pop_front();
        --due;
        // Should a receiver run a nested event loop, the rest are delivered inside it.
        if (!deliveries.empty() && !deliveryTimer->isActive())
            deliveryTimer->start();
        delivery();
    }
    if (deliveries.empty())
        deliveryTimer->stop();
    else if (!deliveryTimer->isActive())
        deliveryTimer->start();
}

void NuboIpcChannel::failAll()
{
    const QStringList ids = pending.keys();
    for (const QString &id : ids)
        complete(id, false, QByteArray());
}

void NuboIpcChannel::addDeadline(PendingCall &call, int timeoutMs)
{
    call.deadlineMs = clock.elapsed() + timeoutMs;
    if (armedDeadlineMs >= 0 && armedDeadlineMs <= call.deadlineMs)
        return;
    armedDeadlineMs = call.deadlineMs;
    deadlineTimer->start(timeoutMs);
}

void NuboIpcChannel::onDeadlineReached()
{
    const qint64 now = clock.elapsed();
    armedDeadlineMs = -1;
    QStringList late;
    qint64 next = -1;
    for (auto it = pending.cbegin(); it != pending.cend(); ++it) {
        const qint64 deadline = it->deadlineMs;
        if (deadline < 0)
            continue;
        if (deadline <= now)
            late.append(it.key());
        else if (next < 0 || deadline < next)
            next = deadline;
    }
    for (const QString &callId : qAsConst(late)) {
        // A reply that comes later finds no waiting call and is dropped.
        qWarning("[nuboipc] call %s got no reply in time; it fails", qPrintable(callId));
        complete(callId, false, QByteArray());
    }
    if (next >= 0 && (armedDeadlineMs < 0 || next < armedDeadlineMs)) {
        armedDeadlineMs = next;
        deadlineTimer->start(int(next - now));
    }
}

void NuboIpcChannel::setPeer(NuboIpcPeer *newPeer)
{
    if (peer == newPeer)
        return;
    failAll();
    peer = newPeer;
}

bool NuboIpcChannel::deliverReply(const QString &callId, bool ok, const QByteArray &record)
{
    if (!pending.contains(callId))
        return false;
    complete(callId, ok, record);
    return true;
}

void NuboIpcChannel::deliverEvent(const QString &name, const QByteArray &payload)
{
    // A later turn: a receiver may run a nested event loop (a dialog's exec), and inside the
    // socket's read handler no further frame would be read until it returned.
    later([events = eventObject, name, payload] {
        if (!events->dispatch(name, payload))
            qWarning("[nuboipc] event %s not delivered (unknown or undecodable)", qPrintable(name));
    });
}

void NuboIpcChannel::complete(const QString &callId, bool ok, const QByteArray &record)
{
    const auto it = pending.find(callId);
    if (it == pending.end())
        return;
    const PendingCall call = it.value();
    pending.erase(it);
    invokeSlot(call, callId, ok, record);
}

void NuboIpcChannel::invokeSlot(
    const PendingCall &call, const QString &callId, bool ok, const QByteArray &record)
{
    if (!call.receiver || call.replySlot.isEmpty())
        return;
    QVariant value;
    if (ok && !nuboipc::decodeRecord(call.recordType, record, &value)) {
        qWarning("[nuboipc] reply %s of call %s undecodable", qPrintable(call.recordType),
            qPrintable(callId));
        ok = false;
    }
    if (!ok)
        value = nuboipc::defaultRecord(call.recordType);
    const QMetaMethod slot = replySlotOf(call);
    if (!slot.isValid()) {
        qWarning("[nuboipc] receiver has no slot %s(bool,QString,%s)", qPrintable(call.replySlot),
            qPrintable(call.recordType));
        return;
    }
    later([receiver = call.receiver, slot, ok, callId, value] {
        // A receiver gone meanwhile gets nothing.
        if (!receiver)
            return;
        const Qt::ConnectionType road = receiver->thread() == QThread::currentThread()
            ? Qt::DirectConnection
            : Qt::QueuedConnection;
        slot.invoke(receiver.data(), road, Q_ARG(bool, ok), Q_ARG(QString, callId),
            QGenericArgument(value.typeName(), value.constData()));
    });
}

QMetaMethod NuboIpcChannel::replySlotOf(const PendingCall &call)
{
    const SlotKey key { call.receiver->metaObject(), call.replySlot, call.recordType };
    const auto known = replySlots.constFind(key);
    if (known != replySlots.constEnd())
        return *known;
    const QByteArray signature = QMetaObject::normalizedSignature(
        qPrintable(QStringLiteral("%1(bool,QString,%2)").arg(call.replySlot, call.recordType)));
    const int index = key.metaObject->indexOfMethod(signature.constData());
    const QMetaMethod slot = index >= 0 ? key.metaObject->method(index) : QMetaMethod();
    replySlots.insert(key, slot);
    return slot;
}
