#pragma once

#include <QByteArray>

class QLocalSocket;

// Writes one line to the other side of a modal pair without losing what that side sent before
// it left. A write the kernel refuses because the peer has gone would make the socket drop its
// unread input, the peer's last lines among it; this write leaves the socket to read them and
// to see the end of the stream itself.
namespace KModalSocketWrite {

// Returns false when the peer has gone and the line was dropped.
bool writeLine(QLocalSocket *socket, const QByteArray &line);

} // namespace KModalSocketWrite
