#pragma once

#include "nuboipc/nuboipcpeer.h"
#include "nuboipc/nuboipcrecords.h"
#include "nuboipc/nuboipcthrift.h"

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>

// Stands in for the cloud process inside a test: installed as the IPC library's peer for its
// lifetime, it records every request and answers through the library's own reply road, so
// replies reach the named slots exactly as socket replies do.
class FakeNuboPeer : public NuboIpcPeer
{
public:
    struct Request
    {
        QString callId, method, structName, replySlot;
        QByteArray payload;
        QStringList args;
        // NuboIpcArg.method for "nuboIpcCall", else method.
        QString ipcMethod() const;
    };

    using Handler = std::function<void(FakeNuboPeer &, const Request &)>;

    FakeNuboPeer();
    ~FakeNuboPeer() override;
    FakeNuboPeer(const FakeNuboPeer &) = delete;
    FakeNuboPeer &operator=(const FakeNuboPeer &) = delete;

    const QList<Request> &requests() const { return seen; }
    void clear() { seen.clear(); }
    // Spins the event loop until at least count requests were seen.
    bool waitForRequests(int count, int timeoutMs = 2000);
    // The requests seen so far whose IPC method (see Request::ipcMethod) is the given one.
    QList<Request> requestsOf(const QString &ipcMethod) const;
    // Spins the event loop until at least count requests of that IPC method were seen.
    bool waitForMethod(const QString &ipcMethod, int count = 1, int timeoutMs = 2000);
    // Spins the event loop until every reply and event handed over so far has reached its
    // receiver: the library queues each to a later turn.
    bool waitForDelivery(int timeoutMs = 2000);

    // The request's argument struct read back with its own read; a default one when unreadable.
    template <class T> T decode(const Request &r) const
    {
        T value;
        nuboipc::fromBytes(r.payload, &value);
        return value;
    }

    template <class R> void reply(const Request &r, bool ok, const R &record)
    {
        replyBytes(r, ok, nuboipc::toBytes(record));
    }

    void replyRpc(const Request &r, bool ok, const QMap<QString, QString> &values);
    // Hands raw bytes over as the reply record (e.g. undecodable ones).
    void replyBytes(const Request &r, bool ok, const QByteArray &record);

    // Answers every later request of that IPC method (see Request::ipcMethod) with the handler.
    void onMethod(const QString &ipcMethod, Handler handler);

    // Emits the event object's signal, e.g. "LoginStatusChange".
    void emitEvent(const char *signalName);
    // The action-map signals carry a map.
    void emitEvent(const char *signalName, const QMap<QString, QString> &values);
    // After a time-out the cloud process counts as not answering for a while; a connection event
    // lifts that, so that a case starts with a cloud process that answers.
    bool answersAgain(int timeoutMs = 2000);

    void onRequest(const NuboIpcRequest &request) override;

private:
    void markHandedOver();

    QList<Request> seen;
    int handedOver = 0;
    // Shared with the queued markers, which may run after the peer is gone.
    std::shared_ptr<int> delivered = std::make_shared<int>(0);
    QHash<QString, Handler> handlers;
};
