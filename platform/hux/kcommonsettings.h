#pragma once

#include "win/hosthome.h"

#include <QSettings>

namespace hux {

// The suite's installation facts (distribution source, installation GUID, version), user scope.
class KCommonSettings : public QSettings
{
public:
    explicit KCommonSettings(QObject *parent = nullptr)
        : QSettings(
            win::hostHomeFile(QStringLiteral("settings/common.ini")), QSettings::IniFormat, parent)
    { }
};

} // namespace hux
