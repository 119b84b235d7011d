#pragma once

#include <QMetaType>
#include <QString>

// The document or folder that a share dialog, the uploader and the page bridges work on.
class KShareFileInfo
{
public:
    KShareFileInfo();
    KShareFileInfo(const KShareFileInfo &other);
    KShareFileInfo &operator=(const KShareFileInfo &other);
    ~KShareFileInfo();

    QString fileName;
    qint64 fileSize;
    qint64 lastModifyTime;
    QString fileId;
    QString groupId;
    QString linkGroupId;
    QString appName;
    QString filePath;
    QString source;
    bool isLocalFile;
    QString tabId;
    bool manualUpload;
    QString extData;
    QString sharePageType;
    bool extraFlag;
};

Q_DECLARE_METATYPE(KShareFileInfo)
