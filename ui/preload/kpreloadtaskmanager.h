#pragma once

#include <QList>
#include <QMap>
#include <QObject>
#include <QPointer>
#include <QRecursiveMutex>
#include <QString>

class KPreloadTaskBase;

// The tasks of a page key: queued ones, oldest first, and those handed out. It deletes every task
// it still reaches when released.
class KPreloadTaskManager : public QObject
{
    Q_OBJECT

public:
    explicit KPreloadTaskManager(QObject *parent = nullptr);
    ~KPreloadTaskManager() override;

    void addTask(const QString &pageKey, KPreloadTaskBase *task);
    // The oldest queued task, out of the queue; null when the queue is empty or missing.
    QPointer<KPreloadTaskBase> getTask(const QString &pageKey);
    void keepTask(const QPointer<KPreloadTaskBase> &task);
    // Once; later calls only log.
    void releaseAllTask();

    int queuedCount(const QString &pageKey) const;
    int keptCount() const;
    bool isReleased() const { return released; }

public slots:
    void onQuitRelease();

private:
    QMap<QString, QList<QPointer<KPreloadTaskBase>>> taskQueues;
    QList<QPointer<KPreloadTaskBase>> keptTasks;
    mutable QRecursiveMutex mutex;
    bool released = false;
};
