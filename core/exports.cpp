#include "core/marloexport.h"

#include "core/khostmessagecallback.h"
#include "core/marlomodule.h"
#include "win/wintypes.h"
#include "zeq/xdllmaininit.h"

#include <dlfcn.h>

// Host lifecycle messages; p1, p2 and p4 are the host's and not used here.
MARLO_EXPORT int AcceptHostMessage(void *, void *, const WCHAR *message, void *,
                                   KHostMessageCallback *callback)
{
    return MarloModule::instance()->acceptHostMessage(message, callback);
}

namespace {

BOOL moduleEntry(HINSTANCE instance, DWORD reason, LPVOID reserved)
{
    _XDllMainInit(instance, reason, reserved);
    MarloModule::instance()->setModuleHandle(instance);
    return TRUE;
}

// The loader runs this when the library is loaded: the process-attach call of the entry routine,
// with the library's load address as its instance handle.
__attribute__((constructor)) void attachModule()
{
    Dl_info info = {};
    HINSTANCE instance = nullptr;
    if (dladdr(reinterpret_cast<const void *>(&moduleEntry), &info))
        instance = info.dli_fbase;
    moduleEntry(instance, DLL_PROCESS_ATTACH, nullptr);
}

} // namespace
