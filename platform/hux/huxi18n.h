#pragma once

namespace hux {
namespace i18n {

// Whether the host shows its international interface for the given interface kind; read from
// the host home's "i18n.ini" (group "internationalUi", key = the kind), false when not stored.
bool internationalUi(int kind);

void setInternationalUiForTest(int kind, bool international);

} // namespace i18n
} // namespace hux
