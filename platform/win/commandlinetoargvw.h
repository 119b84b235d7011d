#pragma once

#include "win/wintypes.h"

typedef void *HLOCAL;

// Splits a command line into tokens by the shell's rules (see the .cpp). The result is one
// block (pointer array, null-terminated, followed by the texts) released with LocalFree; null
// when numArgs is null or memory runs out.
LPWSTR *CommandLineToArgvW(LPCWSTR cmdLine, int *numArgs);

// Releases a block handed out by CommandLineToArgvW; always answers null.
HLOCAL LocalFree(HLOCAL block);
