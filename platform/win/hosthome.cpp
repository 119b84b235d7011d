#include "win/hosthome.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

#include <sys/stat.h>

namespace {

// The home holds the login record, keys and logs: a home this system creates is its owner's
// alone. One that exists already keeps the mode it was given.
void createOwnerOnly(const QString &home)
{
    if (QFileInfo::exists(home))
        return;
    QDir().mkpath(QFileInfo(home).absolutePath());
    ::mkdir(QFile::encodeName(home).constData(), S_IRWXU);
}

} // namespace

namespace win {

QString hostHomeDir()
{
    const QString fromEnvironment = qEnvironmentVariable("MARLO_HOST_HOME");
    const QString home = !fromEnvironment.isEmpty()
        ? QDir(fromEnvironment).absolutePath()
        : QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation)
            + QStringLiteral("/marlo-host");
    createOwnerOnly(home);
    return home;
}

QString hostHomeFile(const QString &relativePath)
{
    const QString path = hostHomeDir() + QLatin1Char('/') + relativePath;
    QDir().mkpath(QFileInfo(path).absolutePath());
    return path;
}

} // namespace win
