/*
 * Reduces an address to the domain text for its cookies, working on the lower-case host.
 */
#include "zeqlite/zeqliteurl.h"

#include <QHostAddress>
#include <QStringList>
#include <QUrl>

namespace zeqlite {

QString getDomainFromUrl(const QString &url)
{
    const QString host = QUrl(url).host(QUrl::FullyDecoded).toLower();
    if (host.isEmpty())
        return QString();
    if (!QHostAddress(host).isNull())
        return host;
    const QStringList labels = host.split(QLatin1Char('.'), Qt::SkipEmptyParts);
    if (labels.size() <= 2)
        return host;
    return QLatin1Char('.') + labels.mid(labels.size() - 2).join(QLatin1Char('.'));
}

} // namespace zeqlite
