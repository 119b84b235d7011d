/*
 * Posts the telemetry event for a container's first load. The constructor stores the measurements,
 * and send() turns them into text fields.
 */
#include "ui/preload/keventloadurl.h"

namespace {

QString flagText(bool value)
{
    return value ? QStringLiteral("true") : QStringLiteral("false");
}

} // namespace

// Three bools follow each other here, with preload before preloadContainer; swapped arguments
// would compile and report wrong flags.
KEventLoadUrl::KEventLoadUrl(const QString &pageKey, int loadTimeMs, bool succeeded, bool preload,
    bool preloadContainer, bool firstLoad, int totalTimeMs, int type)
    : KPreLoadEventBase(pageKey)
    , loadTime(loadTimeMs)
    , succeedFlag(succeeded)
    , firstLoadFlag(firstLoad)
    , preloadContainerFlag(preloadContainer)
    , preloadFlag(preload)
    , totalTime(totalTimeMs)
    , urlType(type)
{
    eventName = QStringLiteral("cloud_cefpreload_loadurl");
}

bool KEventLoadUrl::send()
{
    // Must come before the inserts, because it clears the map; a repeated send() therefore starts
    // from the two common fields again.
    beginFields();
    params.insert(QStringLiteral("loadtime"), QString::number(loadTime));
    params.insert(QStringLiteral("succeed"), flagText(succeedFlag));
    params.insert(QStringLiteral("preload"), flagText(preloadFlag));
    params.insert(QStringLiteral("preloadcontainer"), flagText(preloadContainerFlag));
    params.insert(QStringLiteral("firstload"), flagText(firstLoadFlag));
    params.insert(QStringLiteral("totaltime"), QString::number(totalTime));
    params.insert(QStringLiteral("urltype"), QString::number(urlType));
    return post();
}
