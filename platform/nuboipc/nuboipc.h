#pragma once

#include <QGenericArgument>
#include <QObject>
#include <QString>
#include <QStringList>

// The cloud IPC library. Requests go to the cloud-document process; each reply is delivered later,
// queued on the GUI thread, by invoking the named slot of the receiver with
// (bool ok, QString callId, <reply record>). An empty call id means nothing was sent.

// Initialises the library; false when it is absent (MARLO_NUBOIPC_ABSENT=1 or the host setting
// "nuboipc/absent") or cannot start.
bool NuboIpcInit(bool reserved);

// Typed request: arg's type name is the argument struct's unqualified name ("GetLinkInfoArg",
// "NuboIpcArg"); the struct is serialised through its own write before the call returns.
QString NuboIpcAsynCallEx(const QString &method, const QGenericArgument &arg, QObject *receiver,
    const QString &replySlot);

// String-list request; the reply record is KRpcResponse.
QString NuboIpcAsynCall(
    const QString &method, const QStringList &args, QObject *receiver, const QString &replySlot);

// How long a call waits for its reply before it fails (requests answered when a window of the
// cloud process closes wait as long as the user does).
int NuboIpcCallTimeoutMs();

// The object through which the cloud process pushes events; null before NuboIpcInit succeeded.
// Events reach its receivers on a later turn of the event loop, never from inside a read.
QObject *NuboIpcEventObject();

// Starts the cloud-document process with the given command line; returns once it can be reached
// or has ended, at most 5 s. A second process hands the command to the running one and ends.
bool NuboIpcStartNuboProcess(const QString &commandLine, bool wait);
