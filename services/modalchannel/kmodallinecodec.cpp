/*
 * Converts between messages and the lines of a text channel. Outgoing text is built from pairs and
 * encoded as a Base64 line; incoming bytes are cut by takeLines, decoded one by one and split back
 * into pairs. Heartbeats have their own text form and are answered with a raised counter. The
 * class keeps no state, so the caller holds the receive buffer.
 */
#include "services/modalchannel/kmodallinecodec.h"

#include <QDateTime>
#include <QRandomGenerator>
#include <QStringList>

namespace {

const QString heartbeatPrefix = QStringLiteral("heartBeatMsg");

} // namespace

QByteArray KModalLineCodec::encodeLine(const QString &text)
{
    if (text.isEmpty())
        return QByteArray();
    return text.toUtf8().toBase64() + '\n';
}

bool KModalLineCodec::decodeLine(const QByteArray &line, QString *text)
{
    // Accepts a line with or without its ending, "\r\n" included, since the strict decoding below
    // would fail on either character.
    QByteArray trimmed = line;
    if (trimmed.endsWith('\n'))
        trimmed.chop(1);
    if (trimmed.endsWith('\r'))
        trimmed.chop(1);
    // Without the abort option Qt skips invalid characters and would return a wrong text. On
    // failure *text is left unchanged.
    const QByteArray::FromBase64Result decoded
        = QByteArray::fromBase64Encoding(trimmed, QByteArray::AbortOnBase64DecodingErrors);
    if (!decoded)
        return false;
    *text = QString::fromUtf8(decoded.decoded);
    return true;
}

bool KModalLineCodec::takeLines(QByteArray *buffer, QList<QByteArray> *lines)
{
    int start = 0;
    for (int end = buffer->indexOf('\n'); end >= 0; end = buffer->indexOf('\n', start)) {
        // The limit also holds for a finished line. Lines taken before the long one stay in the
        // list, even though the result is false.
        if (end - start > maxLineLength) {
            buffer->clear();
            return false;
        }
        const QByteArray line = buffer->mid(start, end - start);
        if (!line.isEmpty() && line != "\r")
            lines->append(line);
        start = end + 1;
    }
    // For "QQ==\nQg", one line is taken and "Qg" waits for the rest.
    buffer->remove(0, start);
    if (buffer->size() > maxLineLength) {
        buffer->clear();
        return false;
    }
    return true;
}

QString KModalLineCodec::buildMessage(const QMap<QString, QString> &pairs)
{
    return buildMessage(pairs, QDateTime::currentSecsSinceEpoch());
}

QString KModalLineCodec::buildMessage(const QMap<QString, QString> &pairs, qint64 secondsSinceEpoch)
{
    QString text;
    // The map is sorted by key, so b=2 and a=1 come out as "a=1&b=2&" and msgId always stands
    // last.
    for (auto it = pairs.constBegin(); it != pairs.constEnd(); ++it)
        text += QStringLiteral("%1=%2&").arg(it.key(), it.value());
    // Seeded per second, so messages of one second share their id as the peers expect.
    QRandomGenerator generator(static_cast<quint32>(secondsSinceEpoch));
    // The upper bound is excluded, hence the plus one; adding it as unsigned avoids a signed
    // overflow where RAND_MAX is the largest int.
    const quint32 msgId = generator.bounded(quint32(RAND_MAX) + 1u);
    text += QStringLiteral("msgId=%1").arg(msgId);
    return text;
}

QMap<QString, QString> KModalLineCodec::parseMessage(const QString &text)
{
    QMap<QString, QString> pairs;
    const QStringList pieces = text.split(QLatin1Char('&'));
    for (const QString &piece : pieces) {
        const QStringList parts = piece.split(QLatin1Char('='));
        // A piece without "=" is skipped, and a repeated key keeps its last value.
        if (parts.size() < 2)
            continue;
        pairs.insert(parts.at(0), parts.at(1));
    }
    return pairs;
}

int KModalLineCodec::msgType(const QMap<QString, QString> &pairs)
{
    // A missing or unreadable type gives 0, which is none of the MsgType values.
    return pairs.value(QStringLiteral("msgType")).toInt();
}

bool KModalLineCodec::isHeartbeat(const QString &text)
{
    return text.startsWith(heartbeatPrefix);
}

QString KModalLineCodec::heartbeatText(qlonglong counter)
{
    return heartbeatPrefix + QStringLiteral("=%1\n").arg(counter);
}

QString KModalLineCodec::heartbeatAnswer(const QString &heartbeat)
{
    const int separator = heartbeat.indexOf(QLatin1Char('='));
    // "heartBeatMsg=41" is answered with 42; a missing or unreadable number counts as 0 and is
    // answered with 1.
    qlonglong counter = 0;
    if (separator >= 0) {
        bool ok = false;
        counter = heartbeat.mid(separator + 1).trimmed().toLongLong(&ok);
        if (!ok)
            counter = 0;
    }
    // Added as unsigned, because a signed overflow at the largest counter would be undefined.
    return heartbeatText(static_cast<qlonglong>(static_cast<quint64>(counter) + 1u));
}

QString KModalLineCodec::widText(quint64 wid)
{
    // Only the low 32 bits are written: 0xFFFFFFFF gives "4294967295" here and "-1" from
    // signedWidText, and readWid turns both into the same id.
    return QString::number(static_cast<quint32>(wid));
}

QString KModalLineCodec::signedWidText(quint64 wid)
{
    return QString::number(static_cast<qint32>(static_cast<quint32>(wid)));
}

quint32 KModalLineCodec::readWid(const QString &text)
{
    bool ok = false;
    const quint32 wid = text.toUInt(&ok);
    if (ok)
        return wid;
    // The owner side writes its activation id signed; keep the same 32 bits.
    const qint32 signedWid = text.toInt(&ok);
    // Text that is no number in either form gives 0.
    return ok ? static_cast<quint32>(signedWid) : 0;
}
