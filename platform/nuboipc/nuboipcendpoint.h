#pragma once

#include <QString>
#include <QtGlobal>

// Where the cloud process listens, and who may be on the other end.
namespace nuboipc {

// One per user and host home: a socket file in the host home folder, or, when that path is too
// long for a local socket, a name with the user id and a hash of the folder.
QString serverName();

// True when the process on the other end of a connected local socket runs as this user.
bool peerIsSameUser(qintptr socketDescriptor);

// The stand-in cloud process's program: beside the running executable, or in MARLO_BIN_DIR.
QString nuboProgramPath();

} // namespace nuboipc
