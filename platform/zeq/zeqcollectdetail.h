#pragma once

#include "win/wintypes.h"

// The host core's identity details for data collection: 1 version, 2 channel, 4 device GUID,
// 5 hardware id, 6 device uuid. The text is the caller's to release with
// _zeq_ReleaseCollectDetail; an unknown detail gives an empty text.
extern "C" WCHAR *_zeq_GetCollectDetail(int detail);
extern "C" void _zeq_ReleaseCollectDetail(WCHAR *text);
