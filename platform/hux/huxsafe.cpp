/*
 * Keeps explore requests in a list in memory, in the order they came. Each public function holds
 * the one mutex while it touches the list.
 */
#include "hux/huxsafe.h"

#include <QMutex>
#include <QMutexLocker>

namespace hux {
namespace ksafe {

namespace {

QMutex &recordMutex()
{
    static QMutex mutex;
    return mutex;
}

QList<ExploreRecord> &records()
{
    static QList<ExploreRecord> list;
    return list;
}

} // namespace

bool exploreTo(const QString &path, bool select)
{
    QMutexLocker lock(&recordMutex());
    records().append(ExploreRecord { path, select });
    return true;
}

QList<ExploreRecord> exploredPaths()
{
    QMutexLocker lock(&recordMutex());
    // The copy is made before the lock is released.
    return records();
}

void clearExploredPaths()
{
    QMutexLocker lock(&recordMutex());
    records().clear();
}

} // namespace ksafe
} // namespace hux
