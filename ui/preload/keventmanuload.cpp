/*
 * Posts the telemetry event for a container request, with its signed distance in ms to the armed
 * timer.
 */
#include "ui/preload/keventmanuload.h"

KEventManuLoad::KEventManuLoad(const QString &pageKey, int preloadTimeMs)
    : KPreLoadEventBase(pageKey)
    , preloadTime(preloadTimeMs)
{
    eventName = QStringLiteral("cloud_cefpreload_manualload");
}

bool KEventManuLoad::send()
{
    beginFields();
    params.insert(QStringLiteral("preloadtime"), QString::number(preloadTime));
    return post();
}
