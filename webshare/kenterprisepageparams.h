#pragma once

#include <QString>
#include <QVariantMap>

// The values a page handed to the next enterprise page, and the address they give that page.
class KEnterprisePageParams
{
public:
    // Empty for an empty or absent key.
    [[nodiscard]] static QString value(const QVariantMap &params, const QString &key);
    // The common page container with "?key=value&..." in key order (values percent-encoded
    // but for RFC 3986's unreserved characters, keys as they are) before "#/page_container".
    [[nodiscard]] static QString pageUrl(const QVariantMap &params);
    // The suite's launch link of the enterprise edition, with "&ext=" and the Base64 JSON of
    // the ids when there is an enterprise id; empty when the launch token is not configured.
    [[nodiscard]] static QString launchLink(const QString &enterpriseId, const QString &groupId);
};
