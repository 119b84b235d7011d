#pragma once

#include <QByteArray>

class QLocalSocket;

// Writes one line to the other side of a modal pair without losing what that side sent before
// it left. A write the kernel refuses because the peer has gone would make the socket drop its
// unread input, the peer's last lines among it; this write leaves the socket to read them and
// to see the end of the stream itself.
namespace KModalSocketWrite {

// Drops the line when the socket is not connected or the peer has gone.
void writeLine(QLocalSocket *socket, const QByteArray &line);

} // namespace KModalSocketWrite
