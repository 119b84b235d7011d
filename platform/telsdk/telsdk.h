#pragma once

// The host's data-collection SDK. Modules never link or load it: they look its functions up by
// name in a module that is already loaded. This stand-in appends every sent event to the host
// home's "logs/telsdk.log" as one JSON line {"event": name, "items": [[key, value], ...]}.
extern "C" {
void *dc_CreateDataHandle();
void dc_AddKeyValue(void *handle, const char16_t *key, const char16_t *value);
int dc_SendCommonEventInfoc(const char16_t *eventName, void *handle, int arg1, int arg2);
void dc_CloseDataHandle(void *handle);
}
