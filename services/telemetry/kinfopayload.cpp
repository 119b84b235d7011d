/*
 * Converts bytes to URL-safe text and back through a small bit buffer. Both directions add new
 * bits above the pending ones and take finished groups from the bottom, so they must keep the same
 * bit order.
 */
#include "services/telemetry/kinfopayload.h"

namespace {

// Value 0 is the first character.
const char payloadTable[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-_";
const int groupBits = 6;
const int byteBits = 8;
const quint32 groupMask = 0x3f;

int tableValue(QChar character)
{
    const ushort code = character.unicode();
    if (code >= 'A' && code <= 'Z')
        return code - 'A';
    if (code >= 'a' && code <= 'z')
        return code - 'a' + 26;
    if (code >= '0' && code <= '9')
        return code - '0' + 52;
    if (code == '-')
        return 62;
    if (code == '_')
        return 63;
    return -1;
}

} // namespace

QString encodeInfoPayload(const QByteArray &bytes)
{
    QString text;
    // One byte needs 2 characters, two need 3 and three need 4.
    text.reserve((4 * bytes.size() + 2) / 3);
    quint32 pending = 0;
    int pendingBits = 0;
    for (const char byte : bytes) {
        pending |= quint32(quint8(byte)) << pendingBits;
        pendingBits += byteBits;
        while (pendingBits >= groupBits) {
            // The byte 0x41 gives its low six bits, 1, as "B"; the remaining two bits, also 1,
            // give a second "B" after the loop.
            text.append(QLatin1Char(payloadTable[pending & groupMask]));
            pending >>= groupBits;
            pendingBits -= groupBits;
        }
    }
    if (pendingBits > 0)
        text.append(QLatin1Char(payloadTable[pending & groupMask]));
    return text;
}

bool decodeInfoPayload(const QString &text, QByteArray *bytes)
{
    // Recomputing the length exposes impossible ones: 5 characters would give 3 bytes, but 3 bytes
    // take 4 characters.
    const int byteCount = 3 * text.size() / 4;
    if ((4 * byteCount + 2) / 3 != text.size())
        return false;
    QByteArray decoded;
    decoded.reserve(byteCount);
    quint32 pending = 0;
    int pendingBits = 0;
    for (const QChar character : text) {
        const int value = tableValue(character);
        if (value < 0)
            return false;
        pending |= quint32(value) << pendingBits;
        pendingBits += groupBits;
        if (pendingBits >= byteBits) {
            decoded.append(char(pending & 0xff));
            pending >>= byteBits;
            pendingBits -= byteBits;
        }
    }
    // Bits left over must be zero, as the encoder leaves them: "BB" decodes to 0x41, while "BF"
    // leaves a 1 and is refused. The output is untouched on failure.
    if (pending != 0)
        return false;
    if (bytes)
        *bytes = decoded;
    return true;
}
