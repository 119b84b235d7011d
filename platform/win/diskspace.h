#pragma once

#include "win/wintypes.h"

#include <cstdint>

// Free-space query of a directory; a two-character drive ("D:") stands for the host home's
// "drives/D" folder when that exists, else for the root file system; a "free-bytes" file in the
// directory holding a number sets its free bytes. Each out pointer may be
// null. FALSE when the directory cannot be queried.
BOOL GetDiskFreeSpaceExW(LPCWSTR directoryName, uint64_t *freeBytesAvailableToCaller,
    uint64_t *totalNumberOfBytes, uint64_t *totalNumberOfFreeBytes);
