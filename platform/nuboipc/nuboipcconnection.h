#pragma once

#include "nuboipc/nuboipcframereader.h"

#include <QByteArray>
#include <QObject>
#include <QString>

#include <functional>

class QSocketNotifier;

// One connected local stream socket carrying frames, on a plain descriptor and two notifiers
// rather than a socket class's buffers and signals. A wake-up takes every whole frame the
// kernel holds; a frame is sent at once when nothing waits before it, and what the kernel
// cannot take waits, in order, until the socket is writable again, so a peer that stops
// reading neither blocks the thread nor loses frames. Frames written while received ones are
// being handed out leave together after the last of them.
// Not to be deleted from inside its handlers: close() there, and deleteLater().
class NuboIpcConnection : public QObject
{
    Q_OBJECT

public:
    using FrameHandler = std::function<void(const NuboIpcFrame &frame)>;
    // The error is empty when the peer closed the connection in order.
    using ClosedHandler = std::function<void(const QString &error)>;
    using HandedOutHandler = std::function<void()>;

    // Takes over a connected stream socket and makes it non-blocking.
    explicit NuboIpcConnection(int descriptor, QObject *parent = nullptr);
    ~NuboIpcConnection() override;

    // A connected socket to the local server of that name (a path, or a name in the temporary
    // folder as local servers take it), or -1; waits at most timeoutMs for a busy server.
    [[nodiscard]] static int connectToServer(const QString &name, int timeoutMs);

    void setFrameHandler(FrameHandler handler) { onFrame = std::move(handler); }
    // Called once when the peer closes, the stream breaks or a frame is malformed.
    void setClosedHandler(ClosedHandler handler) { onClosed = std::move(handler); }
    // Called once the frames of a wake-up have been handed out and what they caused to be
    // written has gone to the kernel (or waits for it): work that no reply needs goes there.
    void setHandedOutHandler(HandedOutHandler handler) { onHandedOut = std::move(handler); }

    bool isOpen() const { return fd >= 0; }
    int descriptor() const { return fd; }
    // Bytes of written frames the kernel has not taken yet.
    qint64 bytesToWrite() const { return outgoing.size() - outgoingSent; }

    void writeFrame(const QByteArray &bytes);
    // Closes the socket without calling the closed handler.
    void close();

private:
    void onReadable();
    void onWritable();
    void flush();
    void fail(const QString &error);

    int fd = -1;
    QSocketNotifier *readNotifier = nullptr;
    QSocketNotifier *writeNotifier = nullptr;
    NuboIpcFrameReader reader;
    NuboIpcFrame frame;
    QByteArray outgoing;
    int outgoingSent = 0;
    bool handingOut = false;
    FrameHandler onFrame;
    ClosedHandler onClosed;
    HandedOutHandler onHandedOut;
};
