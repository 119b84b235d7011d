#pragma once

#include <QString>

// The host-log tag of the switch-version check.
inline const QString netSwitchLogTag = QStringLiteral("KNetSwitch");
