/*
 * Holds a named lock file with flock for as long as the owner object keeps its descriptor, and
 * lets others probe it. Acquiring does not wait for a holder, and the probe tries a shared lock
 * through its own descriptor, so it also notices a holder in this process.
 */
#include "win/namedmutex.h"

#include "win/hosthome.h"

#include <QFile>

#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace win {

QString namedMutexPath(const QString &name)
{
    QString safe = name;
    // A slash would point into a subfolder; a backslash is treated alike, so "Global\App" becomes
    // "Global_App.lock".
    safe.replace(QLatin1Char('/'), QLatin1Char('_')).replace(QLatin1Char('\\'), QLatin1Char('_'));
    return hostHomeFile(QStringLiteral("locks/") + safe + QStringLiteral(".lock"));
}

NamedMutexOwner::~NamedMutexOwner()
{
    release();
}

bool NamedMutexOwner::acquire(const QString &name)
{
    // An earlier hold is given up first, so a failed acquire leaves nothing held.
    release();
    const QByteArray path = QFile::encodeName(namedMutexPath(name));
    const int handle = ::open(path.constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    if (handle < 0)
        return false;
    if (::flock(handle, LOCK_EX | LOCK_NB) != 0) {
        ::close(handle);
        return false;
    }
    fd = handle;
    return true;
}

void NamedMutexOwner::release()
{
    if (fd >= 0) {
        ::flock(fd, LOCK_UN);
        ::close(fd);
        fd = -1;
    }
}

bool namedMutexExists(const QString &name)
{
    const QByteArray path = QFile::encodeName(namedMutexPath(name));
    const int handle = ::open(path.constData(), O_RDONLY | O_CLOEXEC);
    if (handle < 0)
        return false;
    bool held = false;
    if (::flock(handle, LOCK_SH | LOCK_NB) != 0)
        held = (errno == EWOULDBLOCK);
    else
        ::flock(handle, LOCK_UN);
    ::close(handle);
    return held;
}

} // namespace win
