/*
 * Chooses a share record's file name from two host texts, and tests whether a path is an existing
 * file outside the cloud folders.
 */
#include "core/sharerecords.h"

#include "core/hostapphelpers.h"

#include <QFileInfo>

QString repairShareFileName(const QString &name, const QString &path)
{
    if (name.isEmpty())
        return QFileInfo(path).fileName();
    const QString pathSuffix = fileSuffix(path);
    // A path without a suffix cannot contradict the name, so the name is kept.
    if (!pathSuffix.isEmpty() && pathSuffix != fileSuffix(name))
        return QFileInfo(path).fileName();
    return QFileInfo(name).fileName();
}

bool isLocalShareFile(const QString &path)
{
    return !path.isEmpty() && QFileInfo(path).exists() && !isInCloudRoot(path);
}
