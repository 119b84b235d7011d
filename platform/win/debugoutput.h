#pragma once

#include "win/wintypes.h"

// The debugger output: here the process's standard error, one line per call.
void OutputDebugStringW(LPCWSTR outputString);
