#pragma once

#include "win/wintypes.h"

// A system library and one of its functions; either may be null. The library is never freed.
struct SystemLibraryHandle
{
    HMODULE module = nullptr;
    void *function = nullptr;
};

// Loads the library only from the system's library folders, never by a bare-name search.
SystemLibraryHandle loadSystemLibrary(const char *libraryFileName, const char *functionName);
