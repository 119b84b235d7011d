/*
 * Cuts a byte stream into lines, decodes each one and either answers it as a heartbeat or parses
 * it into pairs and builds a message from them again; the results are discarded, so only a crash
 * or a sanitizer report fails a run.
 */
#include "services/modalchannel/kmodallinecodec.h"

#include <cstddef>
#include <cstdint>

// Bytes as a peer of the modal-window channel could send them, in two reads.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray input(reinterpret_cast<const char *>(data), static_cast<int>(size));
    // The modulus is size + 1, so the cut may also fall at either end and leave one chunk empty:
    // with 10 bytes and a first byte of 25, 25 % 11 cuts after 3 bytes.
    const int split = size ? data[0] % (static_cast<int>(size) + 1) : 0;
    QByteArray buffer;
    QList<QByteArray> lines;
    for (const QByteArray &chunk : { input.left(split), input.mid(split) }) {
        buffer += chunk;
        // A refusal ends the feeding, yet lines taken before it are still decoded below.
        if (!KModalLineCodec::takeLines(&buffer, &lines))
            break;
    }
    for (const QByteArray &line : qAsConst(lines)) {
        QString text;
        if (!KModalLineCodec::decodeLine(line, &text))
            continue;
        if (KModalLineCodec::isHeartbeat(text)) {
            KModalLineCodec::heartbeatAnswer(text);
            continue;
        }
        const QMap<QString, QString> pairs = KModalLineCodec::parseMessage(text);
        KModalLineCodec::msgType(pairs);
        KModalLineCodec::readWid(pairs.value(QStringLiteral("wid")));
        KModalLineCodec::buildMessage(pairs, 0);
    }
    return 0;
}
