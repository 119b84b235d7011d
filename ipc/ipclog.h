#pragma once

#include <QString>

// The host-log tags of the cloud client's lines and of the awaited calls'.
namespace ipc {
inline const QString clientLogTag = QStringLiteral("KNuboIpcClient");
inline const QString awaitedCallLogTag = QStringLiteral("KAwaitedCall");
} // namespace ipc
