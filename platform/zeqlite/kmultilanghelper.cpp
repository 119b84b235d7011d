/*
 * Tells web pages the interface language through a cookie, built from the default locale at the
 * time of the call.
 */
#include "zeqlite/kmultilanghelper.h"

#include "zeqlite/kxwebviewcontainer.h"
#include "zeqlite/zeqliteurl.h"

#include <QDateTime>
#include <QLocale>
#include <QNetworkCookie>

namespace zeqlite {

QString KMultiLangHelper::languageTag()
{
    QString tag = QLocale().name();
    // QLocale names use an underscore, "en_US", where web tags use a hyphen.
    tag.replace(QLatin1Char('_'), QLatin1Char('-'));
    return tag;
}

void KMultiLangHelper::setLangCookie(KxWebViewContainer *container, const QString &url)
{
    if (!container)
        return;
    QNetworkCookie cookie(QByteArrayLiteral("lang"), languageTag().toUtf8());
    cookie.setDomain(getDomainFromUrl(url));
    cookie.setPath(QStringLiteral("/"));
    // Without an expiration date this would be a session cookie.
    cookie.setExpirationDate(QDateTime::currentDateTime().addYears(1));
    container->setCookie(QUrl(url), cookie);
}

} // namespace zeqlite
