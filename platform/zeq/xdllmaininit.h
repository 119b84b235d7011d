#pragma once

#include "win/wintypes.h"

// The host core's part of a module's entry routine; a module calls it first from its DllMain.
extern "C" BOOL _XDllMainInit(HINSTANCE instance, DWORD reason, LPVOID reserved);

namespace zeq {

// What the stand-in saw: the number of _XDllMainInit calls and the arguments of the last one.
struct DllMainInitRecord
{
    int calls = 0;
    HINSTANCE instance = nullptr;
    DWORD reason = 0;
};

DllMainInitRecord dllMainInitRecord();

} // namespace zeq
