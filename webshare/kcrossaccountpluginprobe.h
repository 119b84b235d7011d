#pragma once

// Whether the cross-account transfer plugin is there: installed for the host "nubo", naming the
// capability "crossAccountTransfer" in its attribute record, with its library in its folder.
class KCrossAccountPluginProbe
{
public:
    // Looks afresh and logs the answer; the bridge asks once per process.
    [[nodiscard]] static bool probe();
};
