#pragma once

#include "win/hosthome.h"

#include <QSettings>

namespace hux {

// Values kept for the user by the cloud-document process and the cloud service.
class KOrvixCloudSettings : public QSettings
{
public:
    explicit KOrvixCloudSettings(QObject *parent = nullptr)
        : QSettings(win::hostHomeFile(QStringLiteral("settings/orvixcloud.ini")),
            QSettings::IniFormat, parent)
    { }
};

} // namespace hux
