#include "nuboipc/nuboipcchannel.h"

#include "nuboipc/nuboipcendpoint.h"
#include "nuboipc/nuboipcevents.h"
#include "nuboipc/nuboipcrecords.h"
#include "nuboipc/nuboipcstructs.h"

#include "win/namedlock.h"

#include <QCoreApplication>
#include <QLocalSocket>
#include <QMetaObject>
#include <QTimer>
#include <QVariant>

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
        call.deadline = deadlines.end();
        const QString remote
            = nuboipc::remoteMethod(request.method, request.structName, request.payload);
        if (!nuboipc::waitsOnCloudWindow(remote))
            addDeadline(call, request.callId, timeoutMs);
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
        nuboipc::writeFrame(socket, bytes);
    }
    return request.callId;
}

bool NuboIpcChannel::ensureConnected(int timeoutMs)
{
    if (socket && socket->state() == QLocalSocket::ConnectedState)
        return true;
    if (!socket) {
        socket = new QLocalSocket(this);
        connect(socket, &QLocalSocket::readyRead, this, &NuboIpcChannel::onReadyRead);
        connect(socket, &QLocalSocket::disconnected, this, &NuboIpcChannel::onDisconnected);
    }
    socket->abort();
    reader.reset();
    socket->connectToServer(nuboipc::serverName());
    if (!socket->waitForConnected(timeoutMs)) {
        socket->abort();
        return false;
    }
    if (!nuboipc::peerIsSameUser(socket->socketDescriptor())) {
        qWarning("[nuboipc] cloud process socket belongs to another user; not used");
        socket->abort();
        return false;
    }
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

void NuboIpcChannel::onReadyRead()
{
    feedBytes(socket->readAll());
}

void NuboIpcChannel::feedBytes(const QByteArray &bytes)
{
    reader.feed(bytes);
    NuboIpcFrame frame;
    while (reader.takeFrame(&frame)) {
        if (frame.kind == NuboIpcFrame::Reply)
            complete(frame.callId, frame.ok, frame.payload);
        else if (frame.kind == NuboIpcFrame::Event)
            deliverEvent(frame.method, frame.payload);
    }
    if (reader.hasError())
        dropConnection(reader.error());
}

void NuboIpcChannel::onDisconnected()
{
    if (!pending.isEmpty())
        qWarning("[nuboipc] cloud process disconnected; %d waiting calls fail", pending.size());
    reader.reset();
    announceDisconnected();
    failAll();
}

void NuboIpcChannel::announceDisconnected()
{
    // Queued like every event, and so before the failed replies of the calls that waited.
    QMetaObject::invokeMethod(
        eventObject, [events = eventObject] { emit events->SocketDisconnected(); },
        Qt::QueuedConnection);
}

void NuboIpcChannel::dropConnection(const QString &reason)
{
    qWarning("[nuboipc] dropping the connection to the cloud process: %s", qPrintable(reason));
    reader.reset();
    if (socket) {
        // abort() emits disconnected only for a connected socket; failAll covers both.
        QSignalBlocker block(socket);
        socket->abort();
    }
    announceDisconnected();
    failAll();
}

void NuboIpcChannel::failAll()
{
    const QStringList ids = pending.keys();
    for (const QString &id : ids)
        complete(id, false, QByteArray());
}

void NuboIpcChannel::addDeadline(PendingCall &call, const QString &callId, int timeoutMs)
{
    const bool earliest
        = deadlines.empty() || clock.elapsed() + timeoutMs < deadlines.begin()->first;
    call.deadline = deadlines.emplace(clock.elapsed() + timeoutMs, callId);
    if (earliest)
        armDeadlineTimer();
}

void NuboIpcChannel::armDeadlineTimer()
{
    if (deadlines.empty()) {
        deadlineTimer->stop();
        return;
    }
    deadlineTimer->start(int(qMax<qint64>(0, deadlines.begin()->first - clock.elapsed())));
}

void NuboIpcChannel::onDeadlineReached()
{
    const qint64 now = clock.elapsed();
    while (!deadlines.empty() && deadlines.begin()->first <= now) {
        const QString callId = deadlines.begin()->second;
        deadlines.erase(deadlines.begin());
        const auto it = pending.find(callId);
        if (it == pending.end())
            continue;
        it->deadline = deadlines.end();
        // A reply that comes later finds no waiting call and is dropped.
        qWarning("[nuboipc] call %s got no reply in time; it fails", qPrintable(callId));
        complete(callId, false, QByteArray());
    }
    armDeadlineTimer();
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
    QMetaObject::invokeMethod(
        eventObject,
        [events = eventObject, name, payload] {
            if (!events->dispatch(name, payload))
                qWarning(
                    "[nuboipc] event %s not delivered (unknown or undecodable)", qPrintable(name));
        },
        Qt::QueuedConnection);
}

void NuboIpcChannel::complete(const QString &callId, bool ok, const QByteArray &record)
{
    const auto it = pending.find(callId);
    if (it == pending.end())
        return;
    const PendingCall call = it.value();
    pending.erase(it);
    if (call.deadline != deadlines.end())
        deadlines.erase(call.deadline);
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
    const QByteArray slot = call.replySlot.toLatin1();
    const QByteArray typeName = call.recordType.toLatin1();
    const bool invoked = QMetaObject::invokeMethod(call.receiver.data(), slot.constData(),
        Qt::QueuedConnection, Q_ARG(bool, ok), Q_ARG(QString, callId),
        QGenericArgument(typeName.constData(), value.constData()));
    if (!invoked)
        qWarning("[nuboipc] receiver has no slot %s(bool,QString,%s)", slot.constData(),
            typeName.constData());
}
