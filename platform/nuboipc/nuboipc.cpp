#include "nuboipc/nuboipc.h"

bool NuboIpcInit(bool)
{
    return false;
}

QString NuboIpcAsynCallEx(const QString &, const QGenericArgument &, QObject *, const QString &)
{
    return QString();
}

QString NuboIpcAsynCall(const QString &, const QStringList &, QObject *, const QString &)
{
    return QString();
}

QObject *NuboIpcEventObject()
{
    return nullptr;
}

bool NuboIpcStartNuboProcess(const QString &, bool)
{
    return false;
}
