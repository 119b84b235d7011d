#include "win/hosthome.h"

#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

namespace win {

QString hostHomeDir()
{
    const QString fromEnvironment = qEnvironmentVariable("MARLO_HOST_HOME");
    if (!fromEnvironment.isEmpty())
        return QDir(fromEnvironment).absolutePath();
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation)
            + QStringLiteral("/marlo-host");
}

QString hostHomeFile(const QString &relativePath)
{
    const QString path = hostHomeDir() + QLatin1Char('/') + relativePath;
    QDir().mkpath(QFileInfo(path).absolutePath());
    return path;
}

} // namespace win
