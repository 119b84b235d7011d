#pragma once

#include <QByteArray>
#include <QThread>
#include <QVector>

// Cuts the pushed byte stream into frames: a 10-byte header (version 1 as little-endian 16 bits,
// the magic "nubo", the payload length as little-endian signed 32 bits) and the payload. The
// thread is never started; feed runs on the caller's thread.
class KLocalPushFrame : public QThread
{
    Q_OBJECT
public:
    KLocalPushFrame(bool dropDuplicates, int maxFrames, QObject *parent = nullptr);
    ~KLocalPushFrame() override;

    // Takes newly received bytes; the payloads completed by them go out as one signal_frame.
    // False for a bad header (version, magic, or a length below 0 or above maxPayloadBytes):
    // everything buffered is dropped.
    [[nodiscard]] bool feed(const QByteArray &bytes);
    int bufferedBytes() const { return int(buffer.size()); }

    static const int headerBytes = 10;
    static const int maxPayloadBytes = 16 * 1024 * 1024;

    // One frame with the payload, for senders.
    static QByteArray encode(const QByteArray &payload);

signals:
    void signal_frame(QVector<QByteArray> frames);

private:
    QByteArray buffer;
    bool stopping = false;
    bool dropDuplicates = false;
    int maxFrames = 0;
};
