/*
 * Turns a byte stream into whole payloads, and a payload into a frame. feed keeps an unfinished
 * frame in the buffer between calls and emits the payloads completed by one call as a single
 * batch, on the caller's thread.
 */
#include "services/localpush/klocalpushframe.h"

#include <QtEndian>

namespace {

const quint16 frameVersion = 1;
const char frameMagic[] = "nubo";
const int magicBytes = 4;
const int magicOffset = 2;
// Bytes 0-1 hold the version, 2-5 the magic and 6-9 the length.
const int lengthOffset = 6;

} // namespace

KLocalPushFrame::KLocalPushFrame(bool drop, int max, QObject *parent)
    : QThread(parent)
    , dropDuplicates(drop)
    , maxFrames(max)
{
    // Queued connections can carry the vector only once its type is registered; the static does
    // this once per process.
    static const int registered = qRegisterMetaType<QVector<QByteArray>>("QVector<QByteArray>");
    Q_UNUSED(registered);
}

KLocalPushFrame::~KLocalPushFrame()
{
    stopping = true;
}

QByteArray KLocalPushFrame::encode(const QByteArray &payload)
{
    // The payload "hi" gives 12 bytes: 01 00, "nubo", 02 00 00 00, then "hi".
    QByteArray frame(headerBytes, '\0');
    qToLittleEndian<quint16>(frameVersion, frame.data());
    memcpy(frame.data() + magicOffset, frameMagic, magicBytes);
    qToLittleEndian<qint32>(qint32(payload.size()), frame.data() + lengthOffset);
    return frame + payload;
}

bool KLocalPushFrame::feed(const QByteArray &bytes)
{
    buffer.append(bytes);
    QVector<QByteArray> batch;
    bool ok = true;
    // Frames are taken at an offset and the buffer is cut once, so a read of many frames costs
    // one pass.
    int taken = 0;
    while (!stopping && buffer.size() - taken >= headerBytes) {
        const char *header = buffer.constData() + taken;
        const quint16 version = qFromLittleEndian<quint16>(header);
        const qint32 length = qFromLittleEndian<qint32>(header + lengthOffset);
        // The header is judged as soon as it is complete, so a bad one never waits for bytes.
        if (version != frameVersion || memcmp(header + magicOffset, frameMagic, magicBytes) != 0
            || length < 0 || length > maxPayloadBytes) {
            buffer.clear();
            taken = 0;
            ok = false;
            break;
        }
        // An incomplete frame stays in the buffer from its header on, and the next feed reads that
        // header again.
        if (buffer.size() - taken - headerBytes < length)
            break;
        const QByteArray payload = buffer.mid(taken + headerBytes, length);
        taken += headerBytes + length;
        // Duplicates are looked for within this batch only. The offset has already moved, so a
        // skipped payload is still consumed.
        if (dropDuplicates && batch.contains(payload))
            continue;
        batch.append(payload);
        if (maxFrames > 0) {
            // The oldest give way: with a limit of 2, the payloads a, b, c leave b and c. A limit
            // of 0 keeps all.
            while (batch.size() > maxFrames)
                batch.removeFirst();
        }
    }
    // Cut before the signal, so a receiver that feeds again finds a consistent buffer. Good frames
    // ahead of a bad header are still emitted, although the result is false.
    buffer.remove(0, taken);
    if (!batch.isEmpty())
        emit signal_frame(batch);
    return ok;
}
