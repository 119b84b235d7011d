/*
 * Wraps a named lock in a guard object: the constructor opens it, wait() acquires it and the
 * destructor gives it back.
 */
#include "ui/preload/kpreloadfilelock.h"

#include "ui/preload/preloadlog.h"
#include "zeqlite/kxloggerlite.h"

namespace { } // namespace

const QString KPreloadFileLock::defaultName = QStringLiteral("preLoadInfo");

KPreloadFileLock::KPreloadFileLock(const QString &lockName)
    : name(lockName)
{
    bool existed = false;
    // A failed open is not reported here; wait() then returns false at once.
    if (!lock.open(name, &existed))
        return;
    if (existed) {
        KxLoggerLite::writeInfo(preload::logTag,
            QStringLiteral("KPreloadStrategy lock: %1 handle:%2 exist")
                .arg(name)
                .arg(lock.handle()));
    } else {
        KxLoggerLite::writeInfo(preload::logTag,
            QStringLiteral("KPreloadStrategy create lock: %1,handle:%2")
                .arg(name)
                .arg(lock.handle()));
    }
}

KPreloadFileLock::~KPreloadFileLock()
{
    // Release only what this guard acquired, and do so while the handle is still open.
    if (held)
        lock.release();
    lock.close();
}

bool KPreloadFileLock::wait(int timeoutMs)
{
    // A second call does not acquire again, so the single release in the destructor stays
    // balanced.
    if (held)
        return true;
    if (!lock.isOpen())
        return false;
    held = lock.wait(timeoutMs);
    // Closing makes the failure final: later calls stop at the isOpen() check without waiting.
    if (!held)
        lock.close();
    return held;
}
