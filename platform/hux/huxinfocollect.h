#pragma once

#include <QString>

// The host's information-collection switches: group "switches" of the host home's
// "settings/infocollect.ini" ("engine<N>", "reportAll", "disableGlobal").
namespace hux {
namespace infocollect {

// Whether collection engine `engine` runs; on unless switched off.
bool isEnabled(int engine);

} // namespace infocollect

namespace product {

// Whether every event also goes to the data warehouse through the data-collection SDK; off
// unless switched on.
bool isReportAllInfoToDataWarehouse();

// Whether the user switched collection off for the whole suite; a pass flag lets an event
// through all the same.
bool isDisableGlobalInfocollect(bool pass);

} // namespace product
} // namespace hux
