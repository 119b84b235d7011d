/*
 * Passes a telemetry record to a data-collection SDK that the host process has already loaded.
 * send() turns the items into a prefixed map, then asks the registry switch, and only then looks
 * up the SDK's four C functions. An event is built only when all four come from the same module.
 * Nothing is cached between calls, so each record checks the switch and the modules again.
 */
#include "services/telemetry/kinfosdkhandoff.h"

#include "win/registry.h"

#include <QHash>

#include <dlfcn.h>

namespace {

const char sdkModuleName[] = "libtelsdk.so";
const char16_t sdkEventName[] = u"feature_cloud_info";
const char16_t registryKey[] = u"SOFTWARE\\Corvane\\Vuviro\\6.0\\Common";
const char16_t registryValue[] = u"disableGlobalInfoCollect";

using CreateDataHandle = void *(*)();
using AddKeyValue = void (*)(void *, const char16_t *, const char16_t *);
using SendCommonEventInfoc = int (*)(const char16_t *, void *, int, int);
using CloseDataHandle = void (*)(void *);

struct SdkFunctions
{
    CreateDataHandle create = nullptr;
    AddKeyValue add = nullptr;
    SendCommonEventInfoc sendEvent = nullptr;
    CloseDataHandle close = nullptr;

    // A partly resolved set counts as absent, because one hand-off calls all four functions in
    // turn.
    bool complete() const { return create && add && sendEvent && close; }
};

SdkFunctions resolveIn(void *module)
{
    SdkFunctions functions;
    if (!module)
        return functions;
    functions.create = reinterpret_cast<CreateDataHandle>(dlsym(module, "dc_CreateDataHandle"));
    functions.add = reinterpret_cast<AddKeyValue>(dlsym(module, "dc_AddKeyValue"));
    functions.sendEvent
        = reinterpret_cast<SendCommonEventInfoc>(dlsym(module, "dc_SendCommonEventInfoc"));
    functions.close = reinterpret_cast<CloseDataHandle>(dlsym(module, "dc_CloseDataHandle"));
    return functions;
}

// Never loads anything: RTLD_NOLOAD only finds a module that is already there.
SdkFunctions findSdk()
{
    // The library handle is released straight after the lookup, so the pointers stay usable only
    // while the host itself keeps the library loaded.
    void *module = dlopen(sdkModuleName, RTLD_LAZY | RTLD_NOLOAD);
    SdkFunctions functions = resolveIn(module);
    if (module)
        dlclose(module);
    if (functions.complete())
        return functions;
    // A null name gives the main program's handle, which also covers an SDK linked into the
    // executable. This result may still be incomplete, so the caller checks it again.
    void *executable = dlopen(nullptr, RTLD_LAZY);
    functions = resolveIn(executable);
    if (executable)
        dlclose(executable);
    return functions;
}

} // namespace

bool KInfoSdkHandOff::disabledByRegistry()
{
    HKEY key = nullptr;
    if (RegOpenKeyExW(HKEY_CURRENT_USER, registryKey, 0, KEY_READ, &key) != ERROR_SUCCESS)
        return false;
    DWORD type = 0;
    DWORD value = 0;
    DWORD size = sizeof(value);
    const long status = RegQueryValueExW(
        key, registryValue, nullptr, &type, reinterpret_cast<LPBYTE>(&value), &size);
    RegCloseKey(key);
    // All three conditions must hold: a string "1" or a DWORD 2 leaves the hand-off on, as does a
    // missing key or value.
    return status == ERROR_SUCCESS && type == REG_DWORD && value == 1;
}

void KInfoSdkHandOff::send(const QVector<KInfoRecordItem> &items)
{
    // A repeated item name keeps its last value, and the hash does not preserve the record's
    // order; "p0" goes out as "prop_p0".
    QHash<QString, QString> hash;
    for (const KInfoRecordItem &item : items)
        hash.insert(QStringLiteral("prop_") + item.first, item.second);
    if (hash.isEmpty() || disabledByRegistry())
        return;
    const SdkFunctions sdk = findSdk();
    if (!sdk.complete())
        return;
    void *handle = sdk.create();
    for (auto entry = hash.cbegin(); entry != hash.cend(); ++entry)
        sdk.add(handle, reinterpret_cast<const char16_t *>(entry.key().utf16()),
            reinterpret_cast<const char16_t *>(entry.value().utf16()));
    sdk.sendEvent(sdkEventName, handle, 0, 0);
    sdk.close(handle);
}
