#pragma once

#include "win/wintypes.h"

#include <QString>
#include <QStringList>

namespace win {

// The folders that hold the system's own libraries, as absolute paths, most specific first.
QStringList systemLibraryDirectories();

// Loads a library by its absolute path only; anything else gives null.
HMODULE loadLibraryFromPath(const QString &absolutePath);

void *getProcAddress(HMODULE module, const char *name);

} // namespace win
