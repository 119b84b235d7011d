#pragma once

#include <QString>
#include <QtGlobal>

// Where the cloud process listens, who may be on the other end, and how long a call waits.
namespace nuboipc {

// One per user and host home: a socket file in the host home folder, or, when that path is too
// long for a local socket, a name with the user id and a hash of the folder.
QString serverName();

// True when the process on the other end of a connected local socket runs as this user.
bool peerIsSameUser(qintptr socketDescriptor);

// The stand-in cloud process's program: beside the running executable, or in MARLO_BIN_DIR.
QString nuboProgramPath();

// How long a call waits for its reply before it fails: the host setting
// "nuboipc/callTimeoutMs" of "hostconfig.ini"; 10 s when unset, 0 or less, or not a number.
[[nodiscard]] int callTimeoutMs();

// A call's wait for its reply when the host sets none.
constexpr int defaultCallTimeoutMs = 10000;

struct HostSettings
{
    // MARLO_NUBOIPC_ABSENT=1 or the host setting "nuboipc/absent".
    bool absent = false;
    int callTimeoutMs = defaultCallTimeoutMs;
};

// The library's settings for one call, read once per call: a change to the environment or to
// "hostconfig.ini" is seen by the next call.
[[nodiscard]] HostSettings hostSettings();

// Requests that the cloud process answers only when a window of its own has closed (its login,
// its save-to-cloud dialog, its membership page): they wait as long as the user does.
[[nodiscard]] bool waitsOnCloudWindow(const QString &remoteMethod);

// Starts the cloud process's program with the command line (none when empty); returns once it
// can be reached or has ended, at most 5 s; false when it could not be started.
bool startCloudProcess(const QString &commandLine);

} // namespace nuboipc
