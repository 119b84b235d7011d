#pragma once

#include "nuboipc/nuboipcframereader.h"
#include "nuboipc/nuboipcpeer.h"

#include <QElapsedTimer>
#include <QHash>
#include <QMetaMethod>
#include <QObject>
#include <QPointer>
#include <QString>

#include <deque>
#include <functional>

class NuboIpcConnection;
class NuboIpcEvents;
class QTimer;

// The library's one connection to the cloud process (or to an installed in-process peer) and
// the calls that wait for a reply on it. Lives on the thread of its first use, the GUI thread.
class NuboIpcChannel : public QObject
{
    Q_OBJECT

public:
    static NuboIpcChannel *instance();

    NuboIpcEvents *events() const { return eventObject; }

    // Sends the request (filling in its call id) and returns the id; a reply that does not come
    // within timeoutMs fails the call; with a negative timeoutMs it waits as long as it takes.
    QString send(NuboIpcRequest request, QObject *receiver, int timeoutMs);

    void setPeer(NuboIpcPeer *peer);
    bool deliverReply(const QString &callId, bool ok, const QByteArray &record);
    void deliverEvent(const QString &name, const QByteArray &payload);
    void feedBytes(const QByteArray &bytes);

    // Connects to the cloud process when not yet connected; true when connected.
    bool ensureConnected(int timeoutMs);

private:
    struct PendingCall
    {
        QPointer<QObject> receiver;
        QString replySlot;
        QString recordType;
        // In ms of the channel's clock; -1 for a call that waits as long as the user does.
        qint64 deadlineMs = -1;
    };

    // A reply slot as found on a receiver's class, looked up once per class, slot and record.
    struct SlotKey
    {
        const QMetaObject *metaObject;
        QString slot;
        QString recordType;
        bool operator==(const SlotKey &other) const
        {
            return metaObject == other.metaObject && slot == other.slot
                && recordType == other.recordType;
        }
    };
    friend uint qHash(const SlotKey &key, uint seed)
    {
        return qHash(key.metaObject, seed) ^ qHash(key.slot, seed) ^ qHash(key.recordType, seed);
    }

    explicit NuboIpcChannel(QObject *parent = nullptr);

    void onFrame(const NuboIpcFrame &frame);
    void onConnectionClosed(const QString &error);
    void announceDisconnected();
    // Replies and events reach their receivers on a later turn of the event loop, in the order
    // they came: a receiver may run a nested event loop (a dialog's exec), which inside the
    // read handler would keep every later frame unread.
    void later(std::function<void()> delivery);
    void onDeliveriesDue();
    // Starts the cloud process when nothing listens; true once connected to it.
    bool startCloudProcess();
    void failAll();
    void addDeadline(PendingCall &call, int timeoutMs);
    void onDeadlineReached();
    void complete(const QString &callId, bool ok, const QByteArray &record);
    void invokeSlot(
        const PendingCall &call, const QString &callId, bool ok, const QByteArray &record);
    QMetaMethod replySlotOf(const PendingCall &call);

    NuboIpcEvents *eventObject = nullptr;
    NuboIpcConnection *connection = nullptr;
    // The bytes a test feeds as if the socket had received them.
    NuboIpcFrameReader fedBytes;
    QHash<QString, PendingCall> pending;
    QHash<SlotKey, QMetaMethod> replySlots;
    // One timer, armed for the earliest deadline it knows of: a call answered in time leaves
    // it as it is, and when it fires the calls past their deadline fail and it is armed for
    // the earliest one left.
    QElapsedTimer clock;
    QTimer *deadlineTimer = nullptr;
    std::deque<std::function<void()>> deliveries;
    QTimer *deliveryTimer = nullptr;
    qint64 armedDeadlineMs = -1;
    NuboIpcPeer *peer = nullptr;
    quint64 nextId = 0;
    const QString callIdPrefix;
};
