/*
 * Counts entry-routine calls and keeps the last call's arguments, all behind one mutex.
 */
#include "zeq/xdllmaininit.h"

#include <mutex>

namespace {

std::mutex &recordMutex()
{
    static std::mutex mutex;
    return mutex;
}

zeq::DllMainInitRecord &record()
{
    static zeq::DllMainInitRecord value;
    return value;
}

} // namespace

BOOL _XDllMainInit(HINSTANCE instance, DWORD reason, LPVOID)
{
    std::lock_guard<std::mutex> lock(recordMutex());
    zeq::DllMainInitRecord &current = record();
    ++current.calls;
    current.instance = instance;
    current.reason = reason;
    return TRUE;
}

namespace zeq {

DllMainInitRecord dllMainInitRecord()
{
    std::lock_guard<std::mutex> lock(recordMutex());
    // The copy is made before the lock is released, so the count and the arguments belong to the
    // same call.
    return record();
}

} // namespace zeq
