#pragma once

#include <QString>

// One file of a request to send files into a share folder.
class KSendFileItem
{
public:
    KSendFileItem();
    KSendFileItem(const KSendFileItem &other);
    KSendFileItem &operator=(const KSendFileItem &other);
    ~KSendFileItem();

    QString filePath;
    QString fileId;
    QString groupId;
    QString fileName;
    quint64 fileSize;
};
