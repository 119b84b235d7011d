/*
 * Finds a plugin by building its folder path under the host home and opening the attribute file
 * there, so each call goes by what is on disk at that moment.
 */
#include "zeqlite/kpluginmanager.h"

#include "win/hosthome.h"

#include <QDir>
#include <QFile>

KPluginManager *KPluginManager::getInstance()
{
    static KPluginManager manager;
    return &manager;
}

bool KPluginManager::getPluginAttrByHost(
    const QString &host, const QString &plugin, PluginAttr *attr, QString *folder) const
{
    // Both names become parts of a path, where a slash or a leading dot, as in "..", could lead to
    // another folder; such names count as not installed.
    if (host.isEmpty() || plugin.isEmpty() || host.contains(QLatin1Char('/'))
        || plugin.contains(QLatin1Char('/')) || host.startsWith(QLatin1Char('.'))
        || plugin.startsWith(QLatin1Char('.')))
        return false;
    const QString pluginFolder
        = QDir(win::hostHomeDir()).filePath(QStringLiteral("plugins/%1/%2").arg(host, plugin));
    QFile attributes(QDir(pluginFolder).filePath(QStringLiteral("attributes.json")));
    if (!attributes.open(QIODevice::ReadOnly))
        return false;
    // Either output may be null, and neither is touched when the lookup fails.
    if (attr)
        *attr = PluginAttr { plugin, QString::fromUtf8(attributes.readAll()) };
    if (folder)
        *folder = pluginFolder;
    return true;
}
