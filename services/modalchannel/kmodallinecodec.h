#pragma once

#include <QByteArray>
#include <QList>
#include <QMap>
#include <QString>

#include <cstdint>

// The text format of the modal-window channel: one Base64 line per message, key=value pairs
// joined by "&", and heartbeat lines.
class KModalLineCodec
{
public:
    enum MsgType {
        WIN_DESTROYED = 16,
        WIN_CLOSED = 19,
        WIN_ACTIVED = 24,
        CONN_INIT = 1000,
    };

    // A peer that sends more than this without a line feed is dropped.
    static constexpr int maxLineLength = 64 * 1024;

    // Base64 of the UTF-8 text followed by "\n"; empty for an empty text.
    static QByteArray encodeLine(const QString &text);
    // The text of one line without its line feed; false for a line that is not Base64.
    static bool decodeLine(const QByteArray &line, QString *text);
    // Moves every complete line out of the buffer, skipping empty ones; false when the
    // unfinished rest has grown past maxLineLength.
    static bool takeLines(QByteArray *buffer, QList<QByteArray> *lines);

    static QString buildMessage(const QMap<QString, QString> &pairs);
    static QString buildMessage(const QMap<QString, QString> &pairs, qint64 secondsSinceEpoch);
    static QMap<QString, QString> parseMessage(const QString &text);
    static int msgType(const QMap<QString, QString> &pairs);

    static bool isHeartbeat(const QString &text);
    static QString heartbeatText(qlonglong counter);
    // The server's answer: the number after the first "=" plus one.
    static QString heartbeatAnswer(const QString &heartbeat);

    static QString widText(quint64 wid);
    static QString signedWidText(quint64 wid);
    static quint32 readWid(const QString &text);
};
