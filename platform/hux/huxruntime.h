#pragma once

#include <QString>

// Further facts of the host runtime: the compact launcher and the distribution number.
namespace hux {
namespace dirs {

// The launcher that opens single host pages; this host has one launcher for both.
QString compactLaunchExePath();

} // namespace dirs

namespace product {

// The distribution number of the installation (the common setting "DistSrc").
QString distribNumber();

} // namespace product
} // namespace hux
