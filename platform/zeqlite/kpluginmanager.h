#pragma once

#include <QString>

// The host's plugin manager. Plugins of a host ("nubo", ...) are folders
// "plugins/<host>/<plugin>" under the host home; a plugin is installed when its folder holds
// "attributes.json", whose text is the attribute record.
class KPluginManager
{
public:
    struct PluginAttr
    {
        QString name;
        QString text;
    };

    static KPluginManager *getInstance();

    // The installed plugin's attribute record and folder; false when it is not installed.
    bool getPluginAttrByHost(
        const QString &host, const QString &plugin, PluginAttr *attr, QString *folder) const;
};
