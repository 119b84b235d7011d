#include "nuboipc/nuboipcconnection.h"

#include <QDir>
#include <QFile>
#include <QPointer>
#include <QSocketNotifier>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

namespace {

// What one receive asks the kernel for; a shorter answer means the socket is drained.
const int readChunkBytes = 64 * 1024;
// Sent bytes are cut from the front of the waiting ones only past this, not on every send.
const int compactAfterBytes = 64 * 1024;

} // namespace

NuboIpcConnection::NuboIpcConnection(int descriptor, QObject *parent)
    : QObject(parent)
    , fd(descriptor)
{
    if (fd < 0)
        return;
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) | O_NONBLOCK);
    ::fcntl(fd, F_SETFD, FD_CLOEXEC);
    readNotifier = new QSocketNotifier(fd, QSocketNotifier::Read, this);
    connect(readNotifier, &QSocketNotifier::activated, this, &NuboIpcConnection::onReadable);
    writeNotifier = new QSocketNotifier(fd, QSocketNotifier::Write, this);
    writeNotifier->setEnabled(false);
    connect(writeNotifier, &QSocketNotifier::activated, this, &NuboIpcConnection::onWritable);
}

NuboIpcConnection::~NuboIpcConnection()
{
    close();
}

int NuboIpcConnection::connectToServer(const QString &name, int timeoutMs)
{
    const QString path = name.startsWith(QLatin1Char('/'))
        ? name
        : QDir::cleanPath(QDir::tempPath()) + QLatin1Char('/') + name;
    const QByteArray encoded = QFile::encodeName(path);
    sockaddr_un address = {};
    if (encoded.isEmpty() || size_t(encoded.size()) >= sizeof(address.sun_path))
        return -1;
    address.sun_family = AF_UNIX;
    std::memcpy(address.sun_path, encoded.constData(), size_t(encoded.size()));
    const int socket = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (socket < 0)
        return -1;
    // A server whose queue of new connections is full keeps a blocking connect waiting; the
    // send time-out bounds that wait.
    timeval limit = {};
    limit.tv_sec = timeoutMs / 1000;
    limit.tv_usec = (timeoutMs % 1000) * 1000;
    ::setsockopt(socket, SOL_SOCKET, SO_SNDTIMEO, &limit, sizeof(limit));
    int result = -1;
    do {
        result = ::connect(socket, reinterpret_cast<const sockaddr *>(&address), sizeof(address));
    } while (result != 0 && errno == EINTR);
    if (result != 0) {
        ::close(socket);
        return -1;
    }
    limit = {};
    ::setsockopt(socket, SOL_SOCKET, SO_SNDTIMEO, &limit, sizeof(limit));
    return socket;
}

void NuboIpcConnection::writeFrame(const QByteArray &bytes)
{
    if (fd < 0 || bytes.isEmpty())
        return;
    if (outgoing.isEmpty() && !handingOut) {
        ssize_t sent = -1;
        do {
            sent = ::send(fd, bytes.constData(), size_t(bytes.size()), MSG_DONTWAIT | MSG_NOSIGNAL);
        } while (sent < 0 && errno == EINTR);
        if (sent == bytes.size())
            return;
        if (sent < 0 && errno != EAGAIN && errno != EWOULDBLOCK) {
            // The read side sees the broken stream too and ends the connection there, on a
            // later turn, rather than inside the caller's send.
            return;
        }
        outgoing = sent > 0 ? bytes.mid(int(sent)) : bytes;
        outgoingSent = 0;
        writeNotifier->setEnabled(true);
        return;
    }
    outgoing.append(bytes);
    if (!handingOut)
        writeNotifier->setEnabled(true);
}

void NuboIpcConnection::flush()
{
    while (fd >= 0 && outgoingSent < outgoing.size()) {
        const ssize_t sent = ::send(fd, outgoing.constData() + outgoingSent,
            size_t(outgoing.size() - outgoingSent), MSG_DONTWAIT | MSG_NOSIGNAL);
        if (sent > 0) {
            outgoingSent += int(sent);
            continue;
        }
        if (sent < 0 && errno == EINTR)
            continue;
        if (sent < 0 && (errno == EAGAIN || errno == EWOULDBLOCK))
            break;
        // Broken: the read side ends the connection.
        outgoing.clear();
        outgoingSent = 0;
        writeNotifier->setEnabled(false);
        return;
    }
    if (outgoingSent == outgoing.size()) {
        outgoing.resize(0);
        outgoingSent = 0;
        writeNotifier->setEnabled(false);
        return;
    }
    if (outgoingSent > compactAfterBytes) {
        outgoing.remove(0, outgoingSent);
        outgoingSent = 0;
    }
    writeNotifier->setEnabled(true);
}

void NuboIpcConnection::onWritable()
{
    flush();
}

void NuboIpcConnection::onReadable()
{
    // Handlers run no nested event loop; should one do, the frames wait for it to return.
    if (handingOut)
        return;
    bool ended = false;
    QString reason;
    while (true) {
        char *space = reader.space(readChunkBytes);
        const ssize_t got = ::recv(fd, space, size_t(readChunkBytes), MSG_DONTWAIT);
        reader.commit(got > 0 ? int(got) : 0);
        if (got > 0) {
            if (got < readChunkBytes)
                break;
            continue;
        }
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0 && (errno == EAGAIN || errno == EWOULDBLOCK))
            break;
        ended = true;
        if (got < 0)
            reason = QString::fromLocal8Bit(std::strerror(errno));
        break;
    }
    // The frames that came before the end are still handed out.
    const QPointer<NuboIpcConnection> alive(this);
    handingOut = true;
    while (reader.takeFrame(&frame)) {
        if (onFrame)
            onFrame(frame);
        if (!alive)
            return;
        if (fd < 0)
            break;
    }
    handingOut = false;
    if (fd < 0)
        return;
    if (reader.hasError()) {
        fail(reader.error());
        return;
    }
    if (ended) {
        fail(reason);
        return;
    }
    if (!outgoing.isEmpty())
        flush();
    if (onHandedOut)
        onHandedOut();
}

void NuboIpcConnection::fail(const QString &error)
{
    close();
    if (onClosed)
        onClosed(error);
}

void NuboIpcConnection::close()
{
    if (fd < 0)
        return;
    delete readNotifier;
    readNotifier = nullptr;
    delete writeNotifier;
    writeNotifier = nullptr;
    ::close(fd);
    fd = -1;
    reader.reset();
    outgoing = QByteArray();
    outgoingSent = 0;
    handingOut = false;
}
