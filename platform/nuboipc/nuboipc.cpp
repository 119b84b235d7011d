/*
 * Free functions that form the library's entry points and pass their work to the one
 * NuboIpcChannel. A request is packed into a NuboIpcRequest and handed to the channel's send,
 * which returns the call id; the reply comes back later through the receiver's slot. Requests
 * re-read the host settings for each call and work without NuboIpcInit, since the channel is
 * created on first use, whereas the event object is withheld until NuboIpcInit has succeeded. The
 * channel in turn calls nuboipc::startCloudProcess here when it cannot connect.
 */
#include "nuboipc/nuboipc.h"

#include "nuboipc/nuboipcchannel.h"
#include "nuboipc/nuboipcendpoint.h"
#include "nuboipc/nuboipcevents.h"
#include "nuboipc/nuboipcpeer.h"
#include "nuboipc/nuboipcrecords.h"
#include "nuboipc/nuboipcstructs.h"

#include "win/hosthome.h"

#include <QDeadlineTimer>
#include <QProcess>
#include <QThread>

#include <csignal>

namespace {

// How long a start waits for the started cloud process to listen, and how often it looks.
const int startReachableMs = 5000;
const int startPollMs = 50;

bool &initialised()
{
    static bool value = false;
    return value;
}

} // namespace

bool NuboIpcInit(bool)
{
    if (nuboipc::hostSettings().absent)
        return false;
    nuboipc::registerRecordTypes();
    // Creates the channel now, so that its timers belong to the calling thread.
    NuboIpcChannel::instance();
    initialised() = true;
    return true;
}

QString NuboIpcAsynCallEx(
    const QString &method, const QGenericArgument &arg, QObject *receiver, const QString &replySlot)
{
    const nuboipc::HostSettings settings = nuboipc::hostSettings();
    if (settings.absent)
        return QString();
    const QString structName = QString::fromLatin1(arg.name());
    NuboIpcRequest request;
    // Serialising here means that the caller's struct need not outlive this call.
    if (!nuboipc::serializeArg(structName, arg.data(), &request.payload)) {
        qWarning("[nuboipc] %s: unknown argument struct \"%s\", nothing sent", qPrintable(method),
            qPrintable(structName));
        return QString();
    }
    request.method = method;
    request.structName = structName;
    request.replySlot = replySlot;
    const QString remote = nuboipc::remoteMethodOfStruct(method, structName, arg.data());
    // A timeout of -1 gives the call no deadline, because its answer depends on when the user
    // closes a window.
    return NuboIpcChannel::instance()->send(
        request, receiver, nuboipc::waitsOnCloudWindow(remote) ? -1 : settings.callTimeoutMs);
}

QString NuboIpcAsynCall(
    const QString &method, const QStringList &args, QObject *receiver, const QString &replySlot)
{
    const nuboipc::HostSettings settings = nuboipc::hostSettings();
    if (settings.absent)
        return QString();
    NuboIpcRequest request;
    request.method = method;
    request.args = args;
    request.stringList = true;
    request.replySlot = replySlot;
    return NuboIpcChannel::instance()->send(
        request, receiver, nuboipc::waitsOnCloudWindow(method) ? -1 : settings.callTimeoutMs);
}

int NuboIpcCallTimeoutMs()
{
    return nuboipc::callTimeoutMs();
}

QObject *NuboIpcEventObject()
{
    if (!initialised())
        return nullptr;
    return NuboIpcChannel::instance()->events();
}

bool NuboIpcStartNuboProcess(const QString &commandLine, bool wait)
{
    // Whatever wait says, the start returns once the process can be reached (or has ended), so
    // that a command sent right after it finds the process listening.
    Q_UNUSED(wait);
    return nuboipc::startCloudProcess(commandLine);
}

// True means only that the program was launched: it may have ended or still be unreachable after
// the wait, so the channel connects once more before it sends.
bool nuboipc::startCloudProcess(const QString &commandLine)
{
    const QString program = nuboipc::nuboProgramPath();
    if (program.isEmpty()) {
        qWarning("[nuboipc] the cloud process program was not found");
        return false;
    }
    QProcess process;
    process.setProgram(program);
    if (!commandLine.isEmpty())
        process.setArguments({ QStringLiteral("--command"), commandLine });
    // Its own log file: inherited output channels would keep the caller's pipes open.
    const QString log = win::hostHomeFile(QStringLiteral("logs/nubo-sim.log"));
    process.setStandardInputFile(QProcess::nullDevice());
    process.setStandardOutputFile(log, QIODevice::Append);
    process.setStandardErrorFile(log, QIODevice::Append);
    qint64 pid = 0;
    if (!process.startDetached(&pid)) {
        qWarning("[nuboipc] could not start %s", qPrintable(program));
        return false;
    }
    QDeadlineTimer deadline(startReachableMs);
    // Signal 0 only tests that the process exists. Each failed round sleeps 50 ms, so 5000 ms
    // allow at most about 100 rounds.
    while (!NuboIpcChannel::instance()->ensureConnected(startPollMs) && !deadline.hasExpired()
        && ::kill(pid_t(pid), 0) == 0)
        QThread::msleep(startPollMs);
    return true;
}

// Changing the peer first fails the calls still waiting; null returns to the socket.
void NuboIpcSetPeer(NuboIpcPeer *peer)
{
    NuboIpcChannel::instance()->setPeer(peer);
}

// False when no call waits under this id, as after its deadline or a first reply.
bool NuboIpcDeliverReply(const QString &callId, bool ok, const QByteArray &record)
{
    return NuboIpcChannel::instance()->deliverReply(callId, ok, record);
}

void NuboIpcDeliverEvent(const QString &name, const QByteArray &payload)
{
    NuboIpcChannel::instance()->deliverEvent(name, payload);
}

// Incomplete frames are kept until later bytes complete them.
void NuboIpcFeedSocketBytes(const QByteArray &bytes)
{
    NuboIpcChannel::instance()->feedBytes(bytes);
}
