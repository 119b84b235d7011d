#pragma once

#include <QString>

namespace zeqlite {

// The cookie domain for an address: "." and the last two labels of its host ("www.orvix.example"
// -> ".orvix.example"); a host of one or two labels, or an IP address, as it stands; empty for an
// address without host.
QString getDomainFromUrl(const QString &url);

} // namespace zeqlite
