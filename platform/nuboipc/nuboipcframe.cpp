#include "nuboipc/nuboipcframe.h"

#include <QtEndian>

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

class BodyReader
{
public:
    explicit BodyReader(const QByteArray &body)
        : data(body)
    { }

    bool u8(quint8 *value)
    {
        if (data.size() - pos < 1)
            return false;
        *value = quint8(data.at(pos++));
        return true;
    }

    bool u32(quint32 *value)
    {
        if (data.size() - pos < 4)
            return false;
        *value = qFromBigEndian<quint32>(data.constData() + pos);
        pos += 4;
        return true;
    }

    bool bytes(QByteArray *value)
    {
        quint32 size = 0;
        if (!u32(&size) || quint64(size) > quint64(data.size() - pos))
            return false;
        *value = data.mid(pos, int(size));
        pos += int(size);
        return true;
    }

    bool text(QString *value)
    {
        QByteArray raw;
        if (!bytes(&raw))
            return false;
        *value = QString::fromUtf8(raw);
        return true;
    }

    bool atEnd() const { return pos == data.size(); }

private:
    const QByteArray &data;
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
    QByteArray body;
    body.append(char(kind));
    switch (kind) {
    case Request:
        putBytes(body, callId.toUtf8());
        putBytes(body, method.toUtf8());
        body.append(char(stringList ? 1 : 0));
        if (stringList) {
            putU32(body, quint32(args.size()));
            for (const QString &arg : args)
                putBytes(body, arg.toUtf8());
        } else {
            putBytes(body, structName.toUtf8());
            putBytes(body, payload);
        }
        break;
    case Reply:
        putBytes(body, callId.toUtf8());
        body.append(char(ok ? 1 : 0));
        putBytes(body, payload);
        break;
    case Event:
        putBytes(body, method.toUtf8());
        putBytes(body, payload);
        break;
    }
    if (quint64(body.size()) > maxBodySize)
        return QByteArray();
    QByteArray out;
    out.reserve(headerSize + body.size());
    putU32(out, quint32(body.size()));
    out.append(body);
    return out;
}

bool NuboIpcFrame::decodeBody(const QByteArray &body, NuboIpcFrame *frame, QString *error)
{
    auto fail = [error](const char *why) {
        if (error)
            *error = QString::fromLatin1(why);
        return false;
    };
    if (quint64(body.size()) > maxBodySize)
        return fail("frame too large");
    BodyReader reader(body);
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
            if (quint64(count) * 4 > quint64(body.size()))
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
    if (!reader.atEnd())
        return fail("trailing bytes after frame");
    *frame = result;
    return true;
}
