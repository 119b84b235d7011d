#include "win/hosthome.h"

#include <QDir>
#include <QFile>
#include <QMutex>
#include <QStandardPaths>

#include <sys/stat.h>

namespace {

bool isFolder(const QString &path)
{
    struct stat status = {};
    return ::stat(QFile::encodeName(path).constData(), &status) == 0 && S_ISDIR(status.st_mode);
}

// The home holds the login record, keys and logs: a home this system creates is its owner's
// alone. One that exists already keeps the mode it was given.
void createOwnerOnly(const QString &home)
{
    if (isFolder(home))
        return;
    QDir().mkpath(home.left(home.lastIndexOf(QLatin1Char('/'))));
    ::mkdir(QFile::encodeName(home).constData(), S_IRWXU);
}

// The resolved home of the last MARLO_HOST_HOME seen: the standard-paths look-up and the
// absolute path are worked out once per value, not on every look-up.
QString resolvedHome()
{
    static QMutex mutex;
    static QByteArray lastEnvironment;
    static QString lastHome;
    // Compared as the bytes it is: the look-up runs on every cloud call.
    const QByteArray fromEnvironment = qgetenv("MARLO_HOST_HOME");
    QMutexLocker lock(&mutex);
    if (lastHome.isEmpty() || fromEnvironment != lastEnvironment) {
        lastEnvironment = fromEnvironment;
        lastHome = !fromEnvironment.isEmpty()
            ? QDir(QString::fromLocal8Bit(fromEnvironment)).absolutePath()
            : QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation)
                + QStringLiteral("/marlo-host");
    }
    return lastHome;
}

} // namespace

namespace win {

QString hostHomePath()
{
    return resolvedHome();
}

QString hostHomeDir()
{
    const QString home = resolvedHome();
    // One stat per look-up and a folder made only when missing, so that a home removed while
    // the process runs is made again by the next look-up.
    createOwnerOnly(home);
    return home;
}

QString hostHomeFile(const QString &relativePath)
{
    const QString home = hostHomeDir();
    const QString path = home + QLatin1Char('/') + relativePath;
    const int folderEnd = path.lastIndexOf(QLatin1Char('/'));
    if (folderEnd > home.size()) {
        const QString folder = path.left(folderEnd);
        if (!isFolder(folder))
            QDir().mkpath(folder);
    }
    return path;
}

} // namespace win
