/*
 * Creates collectors on demand and owns them until the process ends. Each gets the manager itself
 * as its control, and the mutex guards both the lookup and the creation.
 */
#include "services/telemetry/kinfocollectmanager.h"

#include "services/telemetry/ksharefiledlginfocollector.h"

#include <QMutexLocker>

KInfoCollectManager::KInfoCollectManager() = default;

KInfoCollectManager::~KInfoCollectManager()
{
    QMutexLocker locker(&registryMutex);
    qDeleteAll(registry);
    registry.clear();
}

KInfoCollectManager *KInfoCollectManager::instance()
{
    static KInfoCollectManager manager;
    return &manager;
}

KShareFileDlgInfoCollector *KInfoCollectManager::shareFileDlgCollector()
{
    static const QString key = QStringLiteral("KShareFileDlgInfoCollector");
    QMutexLocker locker(&registryMutex);
    // operator[] inserts a null entry for a new key, and the reference lets the assignment below
    // fill that entry directly.
    KInfoCollectBase *&collector = registry[key];
    if (!collector)
        collector = new KShareFileDlgInfoCollector(this);
    return static_cast<KShareFileDlgInfoCollector *>(collector);
}
