#pragma once

#include "win/shellexecute.h"

#include <QString>

namespace hux {
namespace kunsafe {

// The runtime's wrapper of the shell's execute call; non-zero when the program started.
BOOL KShellExecuteExW(SHELLEXECUTEINFOW *info);

} // namespace kunsafe

// Whether the host keeps the COM class id from being loaded: the host home's
// "settings/comfilter.ini" lists it (key "filtered", class ids in any letter case).
bool _ClsidInFilterList(const QString &clsid, bool inProcess);

} // namespace hux
