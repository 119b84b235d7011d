#pragma once

#include <QString>

// The host-log tag of the web-dialog base's lines.
namespace ui {
inline const QString logTag = QStringLiteral("Marlo");
} // namespace ui
