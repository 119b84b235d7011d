/*
 * Fills all six places in one arg() pass, so a "%2" inside a path survives.
 */
#include "ipc/kfilesavetaskinfo.h"

QString KFileSaveTaskInfo::taskText() const
{
    return QStringLiteral("%1:%2:%3:%4:%5:%6")
        .arg(savePath, fileId, QString::number(parentId), fileName, groupId, QString::number(size));
}
