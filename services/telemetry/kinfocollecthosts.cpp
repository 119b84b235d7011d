/*
 * Looks up a named host in an INI file on each call and joins it with a path into a URL; blanks
 * around the host are trimmed, so a blank entry counts as not set.
 */
#include "services/telemetry/kinfocollecthosts.h"

#include "win/hosthome.h"

#include <QSettings>

QString KInfoCollectHosts::host(const QString &name)
{
    QSettings store(
        win::hostHomeFile(QStringLiteral("settings/infocollect.ini")), QSettings::IniFormat);
    return store.value(QStringLiteral("hosts/") + name).toString().trimmed();
}

QString KInfoCollectHosts::collectionUrl(const QString &name, const QString &path)
{
    const QString hostText = host(name);
    return hostText.isEmpty() ? QString() : QStringLiteral("http://") + hostText + path;
}
