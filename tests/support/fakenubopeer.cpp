/*
 * Requests come in through onRequest, which appends each to seen and then runs the handler
 * registered for its IPC method, if there is one; without a handler, a test finds the request
 * through the wait functions and replies itself. Replies and events go out through the library's
 * deliver calls, each followed by markHandedOver, which raises handedOver at once and delivered
 * from a queued call. waitForDelivery compares these two counters.
 */
#include "support/fakenubopeer.h"

#include "nuboipc/nuboipc.h"
#include "nuboipc/nuboipcstructs.h"

#include "nubo_types.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QTest>

QString FakeNuboPeer::Request::ipcMethod() const
{
    return nuboipc::remoteMethod(method, structName, payload);
}

FakeNuboPeer::FakeNuboPeer()
{
    NuboIpcInit(false);
    NuboIpcSetPeer(this);
}

FakeNuboPeer::~FakeNuboPeer()
{
    // Takes the peer out of the library before its members are destroyed.
    NuboIpcSetPeer(nullptr);
}

bool FakeNuboPeer::waitForRequests(int count, int timeoutMs)
{
    QDeadlineTimer deadline(timeoutMs);
    while (seen.size() < count && !deadline.hasExpired()) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        // processEvents returns as soon as nothing is pending, so the short sleep keeps this loop
        // from taking a whole core.
        QTest::qSleep(1);
    }
    // Counted once more, as the last round may bring the request just as the time runs out.
    return seen.size() >= count;
}

QList<FakeNuboPeer::Request> FakeNuboPeer::requestsOf(const QString &ipcMethod) const
{
    QList<Request> found;
    for (const Request &request : seen) {
        if (request.ipcMethod() == ipcMethod)
            found.append(request);
    }
    return found;
}

bool FakeNuboPeer::waitForMethod(const QString &ipcMethod, int count, int timeoutMs)
{
    QDeadlineTimer deadline(timeoutMs);
    while (requestsOf(ipcMethod).size() < count && !deadline.hasExpired())
        QTest::qWait(10);
    return requestsOf(ipcMethod).size() >= count;
}

bool FakeNuboPeer::waitForDelivery(int timeoutMs)
{
    // After three hand-overs the wait ends once three markers have run; with none it is true at
    // once.
    return QTest::qWaitFor([this] { return *delivered >= handedOver; }, timeoutMs);
}

void FakeNuboPeer::markHandedOver()
{
    ++handedOver;
    // A posted call runs before the library's delivery timer of the same turn; the wait still
    // sees the delivery, as each of its rounds runs every event already due before it looks.
    QMetaObject::invokeMethod(
        QCoreApplication::instance(), [count = delivered] { ++*count; }, Qt::QueuedConnection);
}

void FakeNuboPeer::replyRpc(const Request &r, bool ok, const QMap<QString, QString> &values)
{
    replyBytes(r, ok, nuboipc::encodeStringMap(values));
}

void FakeNuboPeer::replyBytes(const Request &r, bool ok, const QByteArray &record)
{
    NuboIpcDeliverReply(r.callId, ok, record);
    markHandedOver();
}

void FakeNuboPeer::onMethod(const QString &ipcMethod, Handler handler)
{
    // Replaces the handler the method had before, if any.
    handlers.insert(ipcMethod, std::move(handler));
}

void FakeNuboPeer::emitEvent(const char *signalName)
{
    NuboIpcDeliverEvent(QString::fromLatin1(signalName));
    markHandedOver();
}

void FakeNuboPeer::emitEvent(const char *signalName, const QMap<QString, QString> &values)
{
    NuboIpcDeliverEvent(QString::fromLatin1(signalName), nuboipc::encodeStringMap(values));
    markHandedOver();
}

bool FakeNuboPeer::answersAgain(int timeoutMs)
{
    emitEvent("SocketConnected");
    return waitForDelivery(timeoutMs);
}

void FakeNuboPeer::onRequest(const NuboIpcRequest &request)
{
    Request r;
    r.callId = request.callId;
    r.method = request.method;
    r.structName = request.structName;
    r.replySlot = request.replySlot;
    r.payload = request.payload;
    r.args = request.args;
    // Recorded before the handler runs, so that a handler looking through the requests finds this
    // one too. The handler gets the local copy, which stays valid even if it clears the list.
    seen.append(r);
    const auto it = handlers.constFind(r.ipcMethod());
    if (it != handlers.constEnd())
        it.value()(*this, r);
}
