#pragma once

#include "win/hosthome.h"

#include <QSettings>

namespace hux {

// Switches and page addresses of the suite's add-ons, user scope.
class KPluginsSettings : public QSettings
{
public:
    explicit KPluginsSettings(QObject *parent = nullptr)
        : QSettings(
            win::hostHomeFile(QStringLiteral("settings/plugins.ini")), QSettings::IniFormat, parent)
    { }
};

} // namespace hux
