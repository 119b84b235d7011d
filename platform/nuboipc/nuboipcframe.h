#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

// One message on the channel to the cloud process. On the wire a frame is a 32-bit big-endian
// body length followed by the body: a kind byte, then the kind's fields (texts and byte strings
// each as a 32-bit big-endian length and the bytes).
struct NuboIpcFrame
{
    enum Kind : quint8 { Request = 1, Reply = 2, Event = 3 };

    static constexpr int headerSize = 4;
    static constexpr quint32 maxBodySize = 16 * 1024 * 1024;

    Kind kind = Request;
    QString callId;
    // The request's method, or the event's signal name.
    QString method;
    QString structName;
    bool stringList = false;
    QStringList args;
    bool ok = false;
    // Thrift bytes of the argument struct, the reply record or the event record.
    QByteArray payload;

    static NuboIpcFrame request(const QString &callId, const QString &method,
        const QString &structName, const QByteArray &payload);
    static NuboIpcFrame listRequest(
        const QString &callId, const QString &method, const QStringList &args);
    static NuboIpcFrame reply(const QString &callId, bool ok, const QByteArray &payload);
    static NuboIpcFrame event(const QString &name, const QByteArray &payload);

    // Header and body; empty when the body would exceed maxBodySize.
    QByteArray encode() const;
    // Reads one body (without its header); false with a reason for anything malformed.
    static bool decodeBody(const QByteArray &body, NuboIpcFrame *frame, QString *error);
    static bool decodeBody(const char *body, int size, NuboIpcFrame *frame, QString *error);
};
