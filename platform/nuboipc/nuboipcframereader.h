#pragma once

#include "nuboipc/nuboipcframe.h"

#include <QByteArray>
#include <QString>

// Cuts a byte stream into frames. Once a frame is oversized or malformed the reader stays in
// error: the stream cannot be trusted past that point and the connection is to be dropped.
class NuboIpcFrameReader
{
public:
    // Appends bytes; false once the stream is in error.
    bool feed(const QByteArray &bytes);
    bool feed(const char *bytes, int size);
    // Room for at least size more bytes, to be received into and then committed; the buffer is
    // reused, so a connection's reads allocate nothing once it has grown to its frames' size.
    char *space(int size);
    // Takes size bytes written into the last space; false once the stream is in error.
    bool commit(int size);
    // Takes the next complete frame; false when none is complete yet or the stream is in error.
    bool takeFrame(NuboIpcFrame *frame);

    bool hasError() const { return !errorText.isEmpty(); }
    QString error() const { return errorText; }
    // Bytes of a frame that has begun but is not complete.
    bool hasPartialFrame() const { return start < buffer.size(); }
    void reset();

private:
    bool checkHeader();

    QByteArray buffer;
    // Where the first frame not yet taken begins.
    int start = 0;
    // Bytes the last space() added that commit() has not settled yet.
    int offered = 0;
    QString errorText;
};
