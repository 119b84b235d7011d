#pragma once

#include <QString>

namespace zeqlite {

// Whether the host UI library offers a capability, by number; read from the host home's
// "zeqlite.ini" (group "capabilities", key = the number), false when not stored.
bool isSupported(int capability);

void setSupportedForTest(int capability, bool supported);

} // namespace zeqlite
