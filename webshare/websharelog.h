#pragma once

#include <QString>

// The host-log tag of the web share dialogs' lines.
namespace webshare {
inline const QString logTag = QStringLiteral("Marlo");
// The page bridge's own lines on the cross-account transfer and a few page methods.
inline const QString bridgeLogTag = QStringLiteral("marlo");
} // namespace webshare
