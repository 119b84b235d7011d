#pragma once

#include "hux/huxreginfo.h"

#include <QString>

// Product facts and function switches of the host runtime.
namespace hux {
namespace product {

// The switch's state from the host home's "funcswitches.ini" (top-level key = switch name), or
// defaultValue when it is not stored there.
bool getFuncSwitchState(
    const QString &name, const HUXRegInfo &regInfo = HUXRegInfo(), bool defaultValue = false);

void setFuncSwitchForTest(const QString &name, bool state);

// The cloud drive product's names, as its texts show them ("%1 space not enough,").
QString getORVIXDriveShortName();
QString getORVIXDriveDisplayName();

} // namespace product
} // namespace hux
