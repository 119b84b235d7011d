#pragma once

#include "win/wintypes.h"

// The shell's two path tests. Paths beginning with two separators ("\\" or "//") are UNC paths.
BOOL PathIsUNCW(LPCWSTR path);
// True for a UNC path, a path on a network file system (NFS, SMB, AFS, ...), and a path below a
// folder that the host home's hostconfig.ini lists under "network/mountedFolders", which stands
// for a mapped network drive where a test cannot mount one.
BOOL PathIsNetworkPathW(LPCWSTR path);

namespace win {

using ShellPathTestFunction = BOOL (*)(LPCWSTR);

// A by-name look-up of "PathIsUNCW" or "PathIsNetworkPathW" in the shell's path library; null
// for any other name.
ShellPathTestFunction findShellPathTest(const char *functionName);

} // namespace win
