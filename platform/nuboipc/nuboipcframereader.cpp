/*
 * Gathers received bytes in one buffer and cuts whole frames from it. Bytes enter through feed(),
 * or through space(), a write by the caller and commit(); takeFrame() is then repeated until it
 * returns false, since one read can bring several frames. Taking a frame moves start forward, and
 * that room is reclaimed by the next space() or once the buffer is drained.
 */
#include "nuboipc/nuboipcframereader.h"

#include <QtEndian>

#include <cstring>

namespace {

// A buffer grown past this by a large frame is given back once it is empty.
const int keptCapacityBytes = 64 * 1024;

} // namespace

bool NuboIpcFrameReader::feed(const QByteArray &bytes)
{
    return feed(bytes.constData(), bytes.size());
}

bool NuboIpcFrameReader::feed(const char *bytes, int size)
{
    if (hasError())
        return false;
    std::memcpy(space(size), bytes, size_t(size));
    return commit(size);
}

// The pointer holds until the buffer next changes. commit() must come before takeFrame(), which
// would otherwise count the unwritten room as received bytes.
char *NuboIpcFrameReader::space(int size)
{
    if (start > 0) {
        // Frames taken leave their room to the next bytes.
        const int kept = buffer.size() - start;
        std::memmove(buffer.data(), buffer.constData() + start, size_t(kept));
        buffer.resize(kept);
        start = 0;
    }
    const int used = buffer.size();
    // Doubled, so that a large frame read chunk by chunk is copied about once, not per chunk.
    if (buffer.capacity() < used + size)
        buffer.reserve(qMax(used + size, 2 * buffer.capacity()));
    buffer.resize(used + size);
    offered = size;
    return buffer.data() + used;
}

bool NuboIpcFrameReader::commit(int size)
{
    // Cuts off the room that was not filled: with 4096 bytes offered and 100 received, the last
    // 3996 go. A negative size counts as 0.
    buffer.resize(buffer.size() - offered + qBound(0, size, offered));
    offered = 0;
    return !hasError() && checkHeader();
}

bool NuboIpcFrameReader::checkHeader()
{
    if (buffer.size() - start < NuboIpcFrame::headerSize)
        return true;
    const quint32 size = qFromBigEndian<quint32>(buffer.constData() + start);
    if (size <= NuboIpcFrame::maxBodySize)
        return true;
    errorText = QStringLiteral("frame of %1 bytes exceeds the limit").arg(size);
    buffer.resize(0);
    start = 0;
    return false;
}

bool NuboIpcFrameReader::takeFrame(NuboIpcFrame *frame)
{
    // Checked again because commit() looked only at the first waiting frame's header, not at those
    // behind it.
    if (hasError() || !checkHeader() || buffer.size() - start < NuboIpcFrame::headerSize)
        return false;
    const quint32 size = qFromBigEndian<quint32>(buffer.constData() + start);
    if (quint64(buffer.size() - start) < quint64(NuboIpcFrame::headerSize) + size)
        return false;
    const char *body = buffer.constData() + start + NuboIpcFrame::headerSize;
    start += NuboIpcFrame::headerSize + int(size);
    QString why;
    if (!NuboIpcFrame::decodeBody(body, int(size), frame, &why)) {
        errorText = why;
        buffer.resize(0);
        start = 0;
        return false;
    }
    if (start == buffer.size()) {
        if (buffer.capacity() > keptCapacityBytes)
            buffer = QByteArray();
        else
            buffer.resize(0);
        start = 0;
    }
    return true;
}

void NuboIpcFrameReader::reset()
{
    buffer = QByteArray();
    start = 0;
    offered = 0;
    errorText.clear();
}
