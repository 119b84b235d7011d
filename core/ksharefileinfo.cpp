/*
 * Gives a new record zero sizes and times and cleared flags, and copies records field by field.
 * Both copy operations list the fields by hand, so they have to stay in step with each other and
 * with the class.
 */
#include "core/ksharefileinfo.h"

KShareFileInfo::KShareFileInfo()
    : fileSize(0)
    , lastModifyTime(0)
    , isLocalFile(false)
    , manualUpload(false)
    , extraFlag(false)
{ }

// A field added to the class must be added here and in the assignment; one left out here would
// start at its default in the copy.
KShareFileInfo::KShareFileInfo(const KShareFileInfo &other)
    : fileName(other.fileName)
    , fileSize(other.fileSize)
    , lastModifyTime(other.lastModifyTime)
    , fileId(other.fileId)
    , groupId(other.groupId)
    , linkGroupId(other.linkGroupId)
    , appName(other.appName)
    , filePath(other.filePath)
    , source(other.source)
    , isLocalFile(other.isLocalFile)
    , tabId(other.tabId)
    , manualUpload(other.manualUpload)
    , extData(other.extData)
    , sharePageType(other.sharePageType)
    , extraFlag(other.extraFlag)
{ }

KShareFileInfo &KShareFileInfo::operator=(const KShareFileInfo &other)
{
    if (this == &other)
        return *this;
    // A field left out of this list would keep the target's old value after an assignment.
    fileName = other.fileName;
    fileSize = other.fileSize;
    lastModifyTime = other.lastModifyTime;
    fileId = other.fileId;
    groupId = other.groupId;
    linkGroupId = other.linkGroupId;
    appName = other.appName;
    filePath = other.filePath;
    source = other.source;
    isLocalFile = other.isLocalFile;
    tabId = other.tabId;
    manualUpload = other.manualUpload;
    extData = other.extData;
    sharePageType = other.sharePageType;
    extraFlag = other.extraFlag;
    return *this;
}

KShareFileInfo::~KShareFileInfo() = default;
