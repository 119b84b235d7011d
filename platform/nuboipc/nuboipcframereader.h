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
    // Takes the next complete frame; false when none is complete yet or the stream is in error.
    bool takeFrame(NuboIpcFrame *frame);

    bool hasError() const { return !errorText.isEmpty(); }
    QString error() const { return errorText; }
    // Bytes of a frame that has begun but is not complete.
    bool hasPartialFrame() const { return !buffer.isEmpty(); }
    void reset();

private:
    QByteArray buffer;
    QString errorText;
};
