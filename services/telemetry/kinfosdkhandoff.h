#pragma once

#include "services/telemetry/kinforecord.h"

// Hands one record to the host's data-collection SDK as the event "feature_cloud_info", with
// every item under "prop_" and its name. The SDK is only looked for among the modules already
// loaded (its library, then the executable); without it, or when the user's registry value
// "disableGlobalInfoCollect" is the DWORD 1, nothing happens.
class KInfoSdkHandOff
{
public:
    static void send(const QVector<KInfoRecordItem> &items);
    // Whether the registry value switches the hand-off off.
    [[nodiscard]] static bool disabledByRegistry();
};
