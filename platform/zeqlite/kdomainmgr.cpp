/*
 * Resolves service keys to addresses and decides whether a URL belongs to the cloud. A configured
 * address wins over the built-in one, and the URL check goes through the same lookup, so an
 * override changes both. Settings are opened anew for each query, so the object carries no state
 * and a temporary one serves as well as a lasting one. Loading this code also installs the URL
 * check in KProcess.
 */
#include "zeqlite/kdomainmgr.h"

#include "hux/kprocess.h"
#include "win/hosthome.h"

#include <QMap>
#include <QSettings>

namespace {

const int httpsDefaultPort = 443;

const QMap<QString, QString> &defaultDomains()
{
    // Plain names under a reserved top-level domain: nothing resolves them by accident.
    static const QMap<QString, QString> domains = {
        { QStringLiteral("drive"), QStringLiteral("https://drive.orvix.example") },
        { QStringLiteral("account"), QStringLiteral("https://account.orvix.example") },
        { QStringLiteral("folia"), QStringLiteral("https://docs.orvix.example") },
        { QStringLiteral("folia_api_spec"), QStringLiteral("https://api.docs.orvix.example") },
        { QStringLiteral("skymart"), QStringLiteral("https://www.orvix.example") },
        { QStringLiteral("get"), QStringLiteral("https://get.orvix.example") },
        { QStringLiteral("js1pcfgcache"), QStringLiteral("https://cache.orvix.example") },
        { QStringLiteral("pan"), QStringLiteral("https://pan.orvix.example") },
        { QStringLiteral("cp"), QStringLiteral("https://cp.orvix.example") },
        { QStringLiteral("info"), QStringLiteral("https://info.orvix.example") },
        { QStringLiteral("infodyn"), QStringLiteral("https://infodyn.orvix.example") },
        { QStringLiteral("nubo"), QStringLiteral("https://nubo.orvix.example") },
    };
    return domains;
}

// The host's URL check (hux) accepts https addresses on the domains this manager knows.
const bool cloudUrlRuleInstalled = [] {
    // Runs during static initialisation, as a side effect of setting the constant. The rule builds
    // a fresh manager per call, so it follows later changes to the settings.
    hux::ksafe::KProcess::setCloudUrlRule(
        [](const QUrl &url) { return KDomainMgr().isCloudUrl(url); });
    return true;
}();

} // namespace

KDomainMgr::KDomainMgr() = default;

QString KDomainMgr::settingsPath() const
{
    return win::hostHomeFile(QStringLiteral("settings/domains.ini"));
}

QString KDomainMgr::getDomainUrl(const QString &key) const
{
    if (key.isEmpty())
        return QString();
    QSettings settings(settingsPath(), QSettings::IniFormat);
    const QString configured = settings.value(QStringLiteral("domains/") + key).toString();
    // An entry that is present but empty counts as not configured and falls through to the
    // default.
    if (!configured.isEmpty())
        return configured;
    return defaultDomains().value(key);
}

QString KDomainMgr::getDriveUrl() const
{
    return getDomainUrl(QStringLiteral("drive"));
}

QString KDomainMgr::getAccountUrl() const
{
    return getDomainUrl(QStringLiteral("account"));
}

bool KDomainMgr::isIntranet() const
{
    QSettings settings(settingsPath(), QSettings::IniFormat);
    return settings.value(QStringLiteral("general/intranet"), false).toBool();
}

bool KDomainMgr::isCloudUrl(const QUrl &url) const
{
    if (!url.isValid() || url.host().isEmpty())
        return false;
    const QString host = url.host().toLower();
    QSettings settings(settingsPath(), QSettings::IniFormat);

    // Starts from the built-in keys and adds those found only in the settings, so a service the
    // host added is recognised as well. The contains() test keeps an overridden key from being
    // checked twice.
    QStringList keys = defaultDomains().keys();
    settings.beginGroup(QStringLiteral("domains"));
    for (const QString &key : settings.childKeys()) {
        if (!keys.contains(key))
            keys << key;
    }
    // The group must be closed before "general/cloudDomain" is read below; inside it the key would
    // be looked up as "domains/general/cloudDomain".
    settings.endGroup();
    for (const QString &key : keys) {
        const QUrl known(getDomainUrl(key));
        if (known.isValid() && known.scheme() == url.scheme() && known.host().toLower() == host
            && known.port() == url.port())
            return true;
    }

    const QString base
        = settings.value(QStringLiteral("general/cloudDomain"), QStringLiteral("orvix.example"))
              .toString()
              .toLower();
    // Setting the base domain to an empty text switches this second test off and leaves only the
    // known addresses.
    if (base.isEmpty() || url.scheme() != QLatin1String("https")
        || (url.port() != -1 && url.port() != httpsDefaultPort))
        return false;
    // The added dot keeps the match on a label boundary: "a.orvix.example" passes,
    // "myorvix.example" does not.
    return host == base || host.endsWith(QLatin1Char('.') + base);
}
