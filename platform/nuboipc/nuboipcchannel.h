#pragma once

#include "nuboipc/nuboipcframereader.h"
#include "nuboipc/nuboipcpeer.h"

#include <QElapsedTimer>
#include <QHash>
#include <QObject>
#include <QPointer>
#include <QString>

#include <map>

class NuboIpcEvents;
class QLocalSocket;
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
    // within timeoutMs fails the call.
    QString send(NuboIpcRequest request, QObject *receiver, int timeoutMs);

    void setPeer(NuboIpcPeer *peer);
    bool deliverReply(const QString &callId, bool ok, const QByteArray &record);
    void deliverEvent(const QString &name, const QByteArray &payload);
    void feedBytes(const QByteArray &bytes);

    // Connects to the cloud process when not yet connected; true when connected.
    bool ensureConnected(int timeoutMs);

private:
    // Deadlines in ms of the channel's clock, earliest first.
    using Deadlines = std::multimap<qint64, QString>;

    struct PendingCall
    {
        QPointer<QObject> receiver;
        QString replySlot;
        QString recordType;
        // Its entry in the deadlines; end() for a call that waits as long as the user does.
        Deadlines::iterator deadline;
    };

    explicit NuboIpcChannel(QObject *parent = nullptr);

    void onReadyRead();
    void onDisconnected();
    void announceDisconnected();
    // Starts the cloud process when nothing listens; true once connected to it.
    bool startCloudProcess();
    void dropConnection(const QString &reason);
    void failAll();
    void addDeadline(PendingCall &call, const QString &callId, int timeoutMs);
    void armDeadlineTimer();
    void onDeadlineReached();
    void complete(const QString &callId, bool ok, const QByteArray &record);
    static void invokeSlot(
        const PendingCall &call, const QString &callId, bool ok, const QByteArray &record);

    NuboIpcEvents *eventObject = nullptr;
    QLocalSocket *socket = nullptr;
    NuboIpcFrameReader reader;
    QHash<QString, PendingCall> pending;
    // One timer for the earliest deadline, rather than one per call that outlives its reply.
    Deadlines deadlines;
    QElapsedTimer clock;
    QTimer *deadlineTimer = nullptr;
    NuboIpcPeer *peer = nullptr;
    quint64 nextId = 0;
    const QString callIdPrefix;
};
