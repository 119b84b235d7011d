#pragma once

#include <QString>

// The host-log tag of the classic share dialog's lines.
namespace classicshare {
inline const QString logTag = QStringLiteral("Marlo");
} // namespace classicshare
