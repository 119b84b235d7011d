#pragma once

#include <QMetaType>
#include <QString>

// The document or folder that a share dialog, the uploader and the page bridges work on.
class KShareFileInfo
{
public:
    QString fileName;
    qint64 fileSize = 0;
    qint64 lastModifyTime = 0;
    QString fileId;
    QString groupId;
    QString linkGroupId;
    QString appName;
    QString filePath;
    QString source;
    bool isLocalFile = false;
    QString tabId;
    bool manualUpload = false;
    QString extData;
    QString sharePageType;
    bool extraFlag = false;
};

Q_DECLARE_METATYPE(KShareFileInfo)
