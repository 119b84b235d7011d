#pragma once

#include <QUrl>

// Which pages may use the native bridge: local pages of the host (qrc, or files under the
// module's folder) and pages on the cloud services' domains.
namespace KxWebViewOriginPolicy {

bool isTrustedPage(const QUrl &url);
// The same document as far as the bridge is concerned: fragment and query may differ.
bool isSamePage(const QUrl &loaded, const QUrl &shown);

} // namespace KxWebViewOriginPolicy
