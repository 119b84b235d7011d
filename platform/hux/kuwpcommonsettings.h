#pragma once

#include "win/hosthome.h"

#include <QSettings>

namespace hux {

// The installation facts of packaged (store) installs.
class KUWPCommonSettings : public QSettings
{
public:
    explicit KUWPCommonSettings(QObject *parent = nullptr)
        : QSettings(win::hostHomeFile(QStringLiteral("settings/uwpcommon.ini")),
            QSettings::IniFormat, parent)
    { }
};

} // namespace hux
