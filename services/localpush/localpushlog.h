#pragma once

#include <QString>

// The host-log tag of the local push client.
inline const QString localPushLogTag = QStringLiteral("KLocalPush");
