#pragma once

#include <QString>

// The host-log tag of the ground floor's lines.
namespace core {
inline const QString logTag = QStringLiteral("Marlo");
} // namespace core
