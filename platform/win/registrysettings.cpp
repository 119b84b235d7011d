/*
 * Maps a registry key path to a group in one INI file, so each object reads and writes relative to
 * its own key.
 */
#include "win/registrysettings.h"

#include "win/hosthome.h"

#include <QStringList>

namespace win {

RegistrySettings::RegistrySettings(const QString &keyPath, QObject *parent)
    : QSettings(registryFile(), QSettings::IniFormat, parent)
{
    beginGroup(groupForKey(keyPath));
}

QString RegistrySettings::groupForKey(const QString &keyPath)
{
    // Doubled or trailing backslashes leave no empty group: `A\\B\` becomes `A/B`.
    return keyPath.split(QLatin1Char('\\'), Qt::SkipEmptyParts).join(QLatin1Char('/'));
}

QString RegistrySettings::registryFile()
{
    return hostHomeFile(QStringLiteral("registry.ini"));
}

} // namespace win
