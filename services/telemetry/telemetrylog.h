#pragma once

#include <QString>

// The host-log tag of the telemetry senders.
inline const QString telemetryLogTag = QStringLiteral("KInfoCollect");
