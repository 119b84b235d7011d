/*
 * Combines flock between processes with a table of per-path states, guarded by stateMutex, between
 * threads. NamedLock::open finds or creates the state, wait takes ownership or sleeps, and release
 * undoes one wait, dropping the flock at depth zero and waking the waiting threads. Each handle
 * counts its own successful waits in heldCount, which limits what it can give back.
 */
#include "win/namedlock.h"

#include "win/namedmutex.h"

#include <QDeadlineTimer>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QMutex>
#include <QMutexLocker>
#include <QThread>
#include <QWaitCondition>

#include <atomic>
#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace win {

namespace {

// One flock per process and lock file; the threads of the process share it through this record.
struct LockState
{
    // Stays open for reuse once opened. The handles of one path share it, because a second
    // descriptor from its own ::open would conflict with the first under flock.
    int fd = -1;
    Qt::HANDLE owner = nullptr;
    int depth = 0;
};

QMutex stateMutex;
QWaitCondition stateChanged;
QHash<QString, LockState> states;
std::atomic<quint64> nextHandle { 1 };

// Another process holding the file lock is noticed by polling at this pace.
constexpr int pollMs = 10;

} // namespace

NamedLock::~NamedLock()
{
    close();
}

bool NamedLock::open(const QString &name, bool *existed)
{
    close();
    const QString lockPath = namedMutexPath(name);
    // Must come before ::open, which creates the file.
    const bool wasThere = QFileInfo::exists(lockPath);
    {
        QMutexLocker lock(&stateMutex);
        LockState &state = states[lockPath];
        if (state.fd < 0) {
            state.fd = ::open(
                QFile::encodeName(lockPath).constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
            if (state.fd < 0)
                return false;
        }
    }
    if (existed)
        *existed = wasThere;
    path = lockPath;
    handleNumber = nextHandle.fetch_add(1);
    return true;
}

bool NamedLock::wait(int timeoutMs)
{
    if (!isOpen())
        return false;
    const Qt::HANDLE self = QThread::currentThreadId();
    QDeadlineTimer deadline(qMax(0, timeoutMs));
    QMutexLocker lock(&stateMutex);
    for (;;) {
        // Looked up anew on each pass: the mutex is free during the sleep, and another thread's
        // open may insert into the hash and move its entries.
        LockState &state = states[path];
        if (state.owner == self) {
            ++state.depth;
            ++heldCount;
            return true;
        }
        if (!state.owner) {
            if (::flock(state.fd, LOCK_EX | LOCK_NB) == 0) {
                state.owner = self;
                state.depth = 1;
                ++heldCount;
                return true;
            }
            if (errno != EWOULDBLOCK && errno != EINTR)
                return false;
        }
        // Checked after the attempt, so a timeout of zero or less still tries once.
        if (deadline.hasExpired())
            return false;
        const qint64 remaining = deadline.remainingTime();
        // An owner in this process wakes the waiters itself; another process cannot, so its lock
        // is polled: 25 ms left means sleeps of about 10, 10 and 5 ms.
        stateChanged.wait(
            &stateMutex, QDeadlineTimer(state.owner ? remaining : qMin<qint64>(remaining, pollMs)));
    }
}

void NamedLock::release()
{
    if (!isOpen() || heldCount == 0)
        return;
    QMutexLocker lock(&stateMutex);
    LockState &state = states[path];
    if (state.owner != QThread::currentThreadId())
        return;
    --heldCount;
    if (--state.depth == 0) {
        ::flock(state.fd, LOCK_UN);
        state.owner = nullptr;
        stateChanged.wakeAll();
    }
}

void NamedLock::close()
{
    while (heldCount > 0) {
        const int before = heldCount;
        release();
        if (heldCount == before)
            break;
    }
    path.clear();
    handleNumber = 0;
    heldCount = 0;
}

} // namespace win
