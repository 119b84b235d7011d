#include "nuboipc/nuboipcframereader.h"

#include <QtEndian>

bool NuboIpcFrameReader::feed(const QByteArray &bytes)
{
    if (hasError())
        return false;
    buffer.append(bytes);
    if (buffer.size() >= NuboIpcFrame::headerSize) {
        const quint32 size = qFromBigEndian<quint32>(buffer.constData());
        if (size > NuboIpcFrame::maxBodySize) {
            errorText = QStringLiteral("frame of %1 bytes exceeds the limit").arg(size);
            buffer.clear();
            return false;
        }
    }
    return true;
}

bool NuboIpcFrameReader::takeFrame(NuboIpcFrame *frame)
{
    if (hasError() || buffer.size() < NuboIpcFrame::headerSize)
        return false;
    const quint32 size = qFromBigEndian<quint32>(buffer.constData());
    if (size > NuboIpcFrame::maxBodySize) {
        errorText = QStringLiteral("frame of %1 bytes exceeds the limit").arg(size);
        buffer.clear();
        return false;
    }
    if (quint64(buffer.size()) < quint64(NuboIpcFrame::headerSize) + size)
        return false;
    const QByteArray body = buffer.mid(NuboIpcFrame::headerSize, int(size));
    buffer.remove(0, NuboIpcFrame::headerSize + int(size));
    QString why;
    if (!NuboIpcFrame::decodeBody(body, frame, &why)) {
        errorText = why;
        buffer.clear();
        return false;
    }
    return true;
}

void NuboIpcFrameReader::reset()
{
    buffer.clear();
    errorText.clear();
}
