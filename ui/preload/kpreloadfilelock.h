#pragma once

#include "win/namedlock.h"

#include <QString>

// Guard of the cross-process lock around the preload statistics file. Opening does not wait;
// wait() does, and a failed wait gives the lock up. The destructor releases what is held.
class KPreloadFileLock
{
public:
    static const QString defaultName;
    static constexpr int waitMs = 1000;

    explicit KPreloadFileLock(const QString &name = defaultName);
    ~KPreloadFileLock();
    KPreloadFileLock(const KPreloadFileLock &) = delete;
    KPreloadFileLock &operator=(const KPreloadFileLock &) = delete;

    bool wait(int timeoutMs = waitMs);
    bool isHeld() const { return held; }

private:
    win::NamedLock lock;
    QString name;
    bool held = false;
};
