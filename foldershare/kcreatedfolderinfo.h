#pragma once

#include <QMetaType>
#include <QString>

// The share folder that a page has just created, as its "createLinkFolder" reply describes it.
struct KCreatedFolderInfo
{
    QString folderId;
    QString linkGroupId;
    QString groupId;
    QString name;
};

Q_DECLARE_METATYPE(KCreatedFolderInfo)
