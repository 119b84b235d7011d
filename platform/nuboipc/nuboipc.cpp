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
#include <QSettings>
#include <QThread>

namespace {

bool configuredAbsent()
{
    if (qEnvironmentVariable("MARLO_NUBOIPC_ABSENT") == QLatin1String("1"))
        return true;
    // The host configuration store, the host home's "hostconfig.ini".
    QSettings settings(win::hostHomeFile(QStringLiteral("hostconfig.ini")), QSettings::IniFormat);
    return settings.value(QStringLiteral("nuboipc/absent"), false).toBool();
}

bool &initialised()
{
    static bool value = false;
    return value;
}

} // namespace

bool NuboIpcInit(bool)
{
    if (configuredAbsent())
        return false;
    nuboipc::registerRecordTypes();
    NuboIpcChannel::instance();
    initialised() = true;
    return true;
}

QString NuboIpcAsynCallEx(const QString &method, const QGenericArgument &arg, QObject *receiver,
                          const QString &replySlot)
{
    if (configuredAbsent())
        return QString();
    const QString structName = QString::fromLatin1(arg.name());
    NuboIpcRequest request;
    if (!nuboipc::serializeArg(structName, arg.data(), &request.payload)) {
        qWarning("[nuboipc] %s: unknown argument struct \"%s\", nothing sent",
                 qPrintable(method), qPrintable(structName));
        return QString();
    }
    request.method = method;
    request.structName = structName;
    request.replySlot = replySlot;
    return NuboIpcChannel::instance()->send(request, receiver);
}

QString NuboIpcAsynCall(const QString &method, const QStringList &args, QObject *receiver,
                        const QString &replySlot)
{
    if (configuredAbsent())
        return QString();
    NuboIpcRequest request;
    request.method = method;
    request.args = args;
    request.stringList = true;
    request.replySlot = replySlot;
    return NuboIpcChannel::instance()->send(request, receiver);
}

QObject *NuboIpcEventObject()
{
    if (!initialised())
        return nullptr;
    return NuboIpcChannel::instance()->events();
}

bool NuboIpcStartNuboProcess(const QString &commandLine, bool wait)
{
    const QString program = nuboipc::nuboProgramPath();
    if (program.isEmpty()) {
        qWarning("[nuboipc] the cloud process program was not found");
        return false;
    }
    QProcess process;
    process.setProgram(program);
    process.setArguments({QStringLiteral("--command"), commandLine});
    // Its own log file: inherited output channels would keep the caller's pipes open.
    const QString log = win::hostHomeFile(QStringLiteral("logs/nubo-sim.log"));
    process.setStandardInputFile(QProcess::nullDevice());
    process.setStandardOutputFile(log, QIODevice::Append);
    process.setStandardErrorFile(log, QIODevice::Append);
    if (!process.startDetached()) {
        qWarning("[nuboipc] could not start %s", qPrintable(program));
        return false;
    }
    if (wait) {
        QDeadlineTimer deadline(5000);
        while (!NuboIpcChannel::instance()->ensureConnected(200) && !deadline.hasExpired())
            QThread::msleep(50);
    }
    return true;
}

void NuboIpcSetPeer(NuboIpcPeer *peer)
{
    NuboIpcChannel::instance()->setPeer(peer);
}

bool NuboIpcDeliverReply(const QString &callId, bool ok, const QByteArray &record)
{
    return NuboIpcChannel::instance()->deliverReply(callId, ok, record);
}

void NuboIpcDeliverEvent(const QString &name, const QByteArray &payload)
{
    NuboIpcChannel::instance()->deliverEvent(name, payload);
}

void NuboIpcFeedSocketBytes(const QByteArray &bytes)
{
    NuboIpcChannel::instance()->feedBytes(bytes);
}
