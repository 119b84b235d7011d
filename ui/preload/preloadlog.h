#pragma once

#include <QString>

// The host-log tags of the preload service's lines: its tasks and files, its registry, and its
// strategy's reading of the statistics file.
namespace preload {
inline const QString logTag = QStringLiteral("KPreloadMoudle");
inline const QString moduleLogTag = QStringLiteral("KPreloadModule");
inline const QString strategyLogTag = QStringLiteral("KPreloadStrategy");
} // namespace preload
