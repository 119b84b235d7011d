/*
 * Converts frames between their fields and the bytes on the wire. The factory functions fill the
 * fields their kind uses; encode() writes the length header and the body, while decodeBody() takes
 * a body whose header the caller has already removed and walks it with a bounds-checked cursor.
 * Fields are told apart by their position alone, so encode() and decodeBody() must keep the same
 * order for each kind.
 */
#include "nuboipc/nuboipcframe.h"

#include <QtEndian>

#include <utility>

namespace {

void putU32(QByteArray &out, quint32 value)
{
    char bytes[4];
    qToBigEndian(value, bytes);
    out.append(bytes, 4);
}

void putBytes(QByteArray &out, const QByteArray &bytes)
{
    putU32(out, quint32(bytes.size()));
    out.append(bytes);
}

// The texts of a frame are nearly always ASCII (call ids, method and struct names), which is
// its own UTF-8: those are written as they are, without a converted copy made first.
void putText(QByteArray &out, const QString &text)
{
    const int size = text.size();
    const QChar *chars = text.constData();
    for (int i = 0; i < size; ++i) {
        if (chars[i].unicode() >= 0x80) {
            // Beyond ASCII the byte count differs from the character count ("é" is one character
            // but two bytes), so the length has to come from the converted text.
            putBytes(out, text.toUtf8());
            return;
        }
    }
    putU32(out, quint32(size));
    // Grown once and filled in place, one byte per character, which holds because the loop above
    // found nothing from 0x80 up: "abc" becomes 00 00 00 03 61 62 63.
    const int at = out.size();
    out.resize(at + size);
    char *to = out.data() + at;
    for (int i = 0; i < size; ++i)
        to[i] = char(chars[i].unicode());
}

// A cursor over bytes it does not own, which must outlive it. Each read checks what is left before
// moving, so pos stays between 0 and size. A failed bytes() or text() may already have consumed
// the length, so the caller has to give up rather than try another read.
class BodyReader
{
public:
    BodyReader(const char *body, int size)
        : data(body)
        , size(size)
    { }

    bool u8(quint8 *value)
    {
        if (size - pos < 1)
            return false;
        *value = quint8(data[pos++]);
        return true;
    }

    bool u32(quint32 *value)
    {
        if (size - pos < 4)
            return false;
        *value = qFromBigEndian<quint32>(data + pos);
        pos += 4;
        return true;
    }

    // Copies the bytes out, so the decoded frame stays valid when the buffer behind data is
    // reused.
    bool bytes(QByteArray *value)
    {
        quint32 length = 0;
        // Compared as 64-bit unsigned values, so that a length such as 0xFFFFFFFF is refused here
        // instead of becoming -1 in the conversions to int below.
        if (!u32(&length) || quint64(length) > quint64(size - pos))
            return false;
        *value = QByteArray(data + pos, int(length));
        pos += int(length);
        return true;
    }

    // The length counts UTF-8 bytes, not characters. Invalid UTF-8 does not fail the read:
    // fromUtf8() puts replacement characters in its place.
    bool text(QString *value)
    {
        quint32 length = 0;
        if (!u32(&length) || quint64(length) > quint64(size - pos))
            return false;
        *value = QString::fromUtf8(data + pos, int(length));
        pos += int(length);
        return true;
    }

    bool atEnd() const { return pos == size; }

private:
    const char *data;
    const int size;
    int pos = 0;
};

} // namespace

NuboIpcFrame NuboIpcFrame::request(const QString &callId, const QString &method,
    const QString &structName, const QByteArray &payload)
{
    NuboIpcFrame frame;
    frame.kind = Request;
    frame.callId = callId;
    frame.method = method;
    frame.structName = structName;
    frame.payload = payload;
    return frame;
}

// The stringList flag makes encode() write args in place of structName and payload.
NuboIpcFrame NuboIpcFrame::listRequest(
    const QString &callId, const QString &method, const QStringList &args)
{
    NuboIpcFrame frame;
    frame.kind = Request;
    frame.callId = callId;
    frame.method = method;
    frame.stringList = true;
    frame.args = args;
    return frame;
}

NuboIpcFrame NuboIpcFrame::reply(const QString &callId, bool ok, const QByteArray &payload)
{
    NuboIpcFrame frame;
    frame.kind = Reply;
    frame.callId = callId;
    frame.ok = ok;
    frame.payload = payload;
    return frame;
}

// The event's name travels in method; callId stays empty, as encode() writes none for this kind.
NuboIpcFrame NuboIpcFrame::event(const QString &name, const QByteArray &payload)
{
    NuboIpcFrame frame;
    frame.kind = Event;
    frame.method = name;
    frame.payload = payload;
    return frame;
}

QByteArray NuboIpcFrame::encode() const
{
    QByteArray out;
    // Header, kind, flag and the length fields, and room for the short texts of a frame.
    out.reserve(headerSize + 64 + payload.size());
    // Holds the place of the length, which is known only once the body is complete.
    out.resize(headerSize);
    out.append(char(kind));
    switch (kind) {
    case Request:
        putText(out, callId);
        putText(out, method);
        out.append(char(stringList ? 1 : 0));
        if (stringList) {
            putU32(out, quint32(args.size()));
            for (const QString &arg : args)
                putText(out, arg);
        } else {
            putText(out, structName);
            putBytes(out, payload);
        }
        break;
    case Reply:
        putText(out, callId);
        out.append(char(ok ? 1 : 0));
        putBytes(out, payload);
        break;
    case Event:
        putText(out, method);
        putBytes(out, payload);
        break;
    }
    // The header counts the body alone: an event with a 3-byte name and no payload has 1 + 4 + 3 +
    // 4 = 12 body bytes and makes a 16-byte frame.
    const qint64 bodySize = out.size() - headerSize;
    if (quint64(bodySize) > maxBodySize)
        return QByteArray();
    qToBigEndian(quint32(bodySize), out.data());
    return out;
}

bool NuboIpcFrame::decodeBody(const QByteArray &body, NuboIpcFrame *frame, QString *error)
{
    return decodeBody(body.constData(), body.size(), frame, error);
}

// Reads into a local frame that replaces *frame only after the last check, so a failure leaves the
// caller's frame as it was. error may be null and is written on failure only.
bool NuboIpcFrame::decodeBody(const char *body, int size, NuboIpcFrame *frame, QString *error)
{
    auto fail = [error](const char *why) {
        if (error)
            *error = QString::fromLatin1(why);
        return false;
    };
    if (size < 0 || quint64(size) > maxBodySize)
        return fail("frame too large");
    BodyReader reader(body, size);
    NuboIpcFrame result;
    quint8 kind = 0;
    if (!reader.u8(&kind))
        return fail("empty frame");
    quint8 flag = 0;
    switch (kind) {
    case Request:
        result.kind = Request;
        if (!reader.text(&result.callId) || !reader.text(&result.method) || !reader.u8(&flag))
            return fail("truncated request");
        if (flag > 1)
            return fail("bad request form");
        result.stringList = flag == 1;
        if (result.stringList) {
            quint32 count = 0;
            if (!reader.u32(&count))
                return fail("truncated request");
            // Each entry takes at least its four length bytes.
            if (quint64(count) * 4 > quint64(size))
                return fail("bad argument count");
            for (quint32 i = 0; i < count; ++i) {
                QString arg;
                if (!reader.text(&arg))
                    return fail("truncated request");
                result.args.append(arg);
            }
        } else if (!reader.text(&result.structName) || !reader.bytes(&result.payload)) {
            return fail("truncated request");
        }
        break;
    case Reply:
        result.kind = Reply;
        if (!reader.text(&result.callId) || !reader.u8(&flag) || !reader.bytes(&result.payload))
            return fail("truncated reply");
        if (flag > 1)
            return fail("bad reply flag");
        result.ok = flag == 1;
        break;
    case Event:
        result.kind = Event;
        if (!reader.text(&result.method) || !reader.bytes(&result.payload))
            return fail("truncated event");
        break;
    default:
        return fail("unknown frame kind");
    }
    // Bytes left over mean that the header's length and the fields disagree, so the whole frame is
    // refused.
    if (!reader.atEnd())
        return fail("trailing bytes after frame");
    *frame = std::move(result);
    return true;
}
