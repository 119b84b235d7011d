#include "services/modalchannel/kmodalsocketwrite.h"

#include <QLocalSocket>

#include <cerrno>
#include <sys/socket.h>
#include <sys/types.h>

namespace KModalSocketWrite {

void writeLine(QLocalSocket *socket, const QByteArray &line)
{
    if (!socket || socket->state() != QLocalSocket::ConnectedState || line.isEmpty())
        return;
    qint64 sent = 0;
    // Only while nothing waits in the socket's own buffer, so that lines keep their order.
    if (socket->bytesToWrite() == 0) {
        const int descriptor = static_cast<int>(socket->socketDescriptor());
        ssize_t written;
        do {
            written = ::send(
                descriptor, line.constData(), size_t(line.size()), MSG_NOSIGNAL | MSG_DONTWAIT);
        } while (written < 0 && errno == EINTR);
        if (written < 0) {
            if (errno != EAGAIN && errno != EWOULDBLOCK)
                return; // The peer has gone; the socket reads what it left.
            written = 0;
        }
        sent = written;
    }
    if (sent < line.size()) {
        // The kernel's buffer is full: the socket keeps the rest and writes it when it can.
        socket->write(line.constData() + sent, line.size() - sent);
        socket->flush();
    }
}

} // namespace KModalSocketWrite
