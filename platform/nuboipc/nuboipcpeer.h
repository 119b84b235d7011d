#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

// One request as the library sends it.
struct NuboIpcRequest
{
    QString callId;
    QString method;
    // Empty for a string-list request.
    QString structName;
    QString replySlot;
    QByteArray payload;
    QStringList args;
    bool stringList = false;
};

// An in-process stand-in for the cloud process: while installed, requests go to it instead of
// the socket, and it answers through NuboIpcDeliverReply as the socket would.
class NuboIpcPeer
{
public:
    virtual ~NuboIpcPeer() = default;
    virtual void onRequest(const NuboIpcRequest &request) = 0;
};

// Installs the peer (null: back to the socket). Calls still waiting are not answered by the
// new road; they are failed at once.
void NuboIpcSetPeer(NuboIpcPeer *peer);

// Hands over the reply record's Thrift bytes for a call; false when no call waits under that id.
bool NuboIpcDeliverReply(const QString &callId, bool ok, const QByteArray &record);

// Emits an event of the event object by signal name, payload as an event frame carries it.
void NuboIpcDeliverEvent(const QString &name, const QByteArray &payload = QByteArray());

// Feeds raw bytes to the reply side of the channel as if the socket had received them.
void NuboIpcFeedSocketBytes(const QByteArray &bytes);
