#pragma once

#include <QString>

// The host-log tag of the exports' and the set-up object's lines.
namespace entry {
inline const QString logTag = QStringLiteral("Marlo");
} // namespace entry
