/*
 * Queues tasks by page key, hands them out in the order they were added and deletes them at the
 * end. getTask takes a task out of its queue, and the caller passes it to keepTask so that
 * releaseAllTask can still reach it. Both lists hold QPointers, so a task deleted elsewhere turns
 * null instead of dangling, and one mutex guards them.
 */
#include "ui/preload/kpreloadtaskmanager.h"

#include "ui/preload/kpreloadtaskbase.h"
#include "ui/preload/preloadlog.h"
#include "zeqlite/kxloggerlite.h"

#include <QMutexLocker>

namespace { } // namespace

KPreloadTaskManager::KPreloadTaskManager(QObject *parent)
    : QObject(parent)
{ }

KPreloadTaskManager::~KPreloadTaskManager() = default;

void KPreloadTaskManager::addTask(const QString &pageKey, KPreloadTaskBase *task)
{
    if (!task || pageKey.isEmpty())
        KxLoggerLite::writeError(
            preload::logTag, QStringLiteral("[addTask] add task invalid param"));
    QMutexLocker locker(&mutex);
    taskQueues[pageKey].append(task);
}

QPointer<KPreloadTaskBase> KPreloadTaskManager::getTask(const QString &pageKey)
{
    if (pageKey.isEmpty())
        KxLoggerLite::writeError(preload::logTag, QStringLiteral("[getTask] invalid param"));
    QMutexLocker locker(&mutex);
    auto queue = taskQueues.find(pageKey);
    if (queue == taskQueues.end()) {
        KxLoggerLite::writeInfo(preload::logTag,
            QStringLiteral("[getTask] page key:%1 task quene is not exist").arg(pageKey));
        return nullptr;
    }
    // A queue stays in the map after its last task is taken, so a known key can have nothing to
    // give.
    if (queue->isEmpty())
        return nullptr;
    // The pointer may be null if the task was deleted while queued, so callers test the result.
    return queue->takeFirst();
}

void KPreloadTaskManager::keepTask(const QPointer<KPreloadTaskBase> &task)
{
    if (!task)
        return;
    QMutexLocker locker(&mutex);
    keptTasks.append(task);
}

void KPreloadTaskManager::releaseAllTask()
{
    KxLoggerLite::writeInfo(
        preload::logTag, QStringLiteral("KPreloadTaskManager::releaseAllTask begin"));
    QMutexLocker locker(&mutex);
    if (released) {
        KxLoggerLite::writeInfo(
            preload::logTag, QStringLiteral("KPreloadTaskManager::releaseAllTask has clled"));
        return;
    }
    // Set before the deletions: the mutex is recursive, so a call coming back from a task's
    // destructor gets in and must return early.
    released = true;
    for (auto queue = taskQueues.begin(); queue != taskQueues.end(); ++queue) {
        // Each entry leaves the list before its task is deleted; for a dead entry data() is null
        // and delete does nothing.
        while (!queue->isEmpty())
            delete queue->takeFirst().data();
    }
    taskQueues.clear();
    while (!keptTasks.isEmpty())
        delete keptTasks.takeFirst().data();
    KxLoggerLite::writeInfo(
        preload::logTag, QStringLiteral("KPreloadTaskManager::releaseAllTask end"));
}

int KPreloadTaskManager::queuedCount(const QString &pageKey) const
{
    QMutexLocker locker(&mutex);
    // value() gives an empty list for an unknown key without adding one to the map.
    return taskQueues.value(pageKey).size();
}

int KPreloadTaskManager::keptCount() const
{
    QMutexLocker locker(&mutex);
    return keptTasks.size();
}

void KPreloadTaskManager::onQuitRelease()
{
    KxLoggerLite::writeInfo(
        preload::logTag, QStringLiteral("KPreloadTaskManager recv app quit signal"));
    releaseAllTask();
}
