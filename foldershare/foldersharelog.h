#pragma once

#include <QString>

// The host-log tag of the folder-share dialogs.
inline const QString folderShareLogTag = QStringLiteral("Marlo");
