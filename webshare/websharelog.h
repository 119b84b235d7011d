#pragma once

#include <QString>

// The host-log tag of the web share dialogs' lines.
namespace webshare {
inline const QString logTag = QStringLiteral("Marlo");
} // namespace webshare
