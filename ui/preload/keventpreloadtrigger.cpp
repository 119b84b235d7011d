/*
 * Posts the telemetry event for a fired delay timer, with the ms it took as the only own field.
 */
#include "ui/preload/keventpreloadtrigger.h"

KEventPreloadTrigger::KEventPreloadTrigger(const QString &pageKey, int intervalMs)
    : KPreLoadEventBase(pageKey)
    , interval(intervalMs)
{
    eventName = QStringLiteral("cloud_cefpreload_trigger");
}

bool KEventPreloadTrigger::send()
{
    beginFields();
    params.insert(QStringLiteral("interval"), QString::number(interval));
    return post();
}
