#pragma once

#include "win/wintypes.h"

// The handle of a library that the process has already loaded, looked up by its file name (or
// its shared-object name); null when it is not loaded. Never loads it, and adds no reference.
HMODULE GetModuleHandleW(LPCWSTR moduleName);
