/*
 * Holds what the preload events share: a name, the common fields and the posting. A subclass sets
 * eventName, then calls beginFields(), adds its own fields and ends with post().
 */
#include "ui/preload/kpreloadeventbase.h"

#include "zeqlite/kcoreapplication.h"
#include "zeqlite/kdcinfoc.h"

#include <QCoreApplication>

KPreLoadEventBase::KPreLoadEventBase(const QString &pageKey)
    : appName(QCoreApplication::applicationName())
    , key(pageKey)
{ }

KPreLoadEventBase::~KPreLoadEventBase() = default;

const QString &KPreLoadEventBase::getEventName() const
{
    return eventName;
}

void KPreLoadEventBase::beginFields()
{
    params.clear();
    params.insert(QStringLiteral("appname"), appName);
    params.insert(QStringLiteral("key"), key);
}

bool KPreLoadEventBase::post() const
{
    KCoreApplication *application = KCoreApplication::instance();
    KDcInfoC *dcInfo = application ? application->getDcInfo() : nullptr;
    // Covers both a missing application object and one without a data-collection object.
    if (!dcInfo)
        return false;
    dcInfo->postGeneralEvent(eventName, params, 0, 0, 1, true);
    return true;
}
