/*
 * Builds the addresses of local and online pages and supplies web views with cookies. Local
 * addresses are plain paths below the resource folder, which pageAddress turns into URLs; online
 * ones start from the host's domain manager. For cookies, the current login, addresses, user agent
 * and language are gathered into one value, put on the container, and remembered there as a digest
 * with a time. A later refresh compares against that memory to decide whether to put them again.
 */
#include "core/pageurls.h"

#include "hux/huxdirs.h"
#include "hux/kpluginssettings.h"
#include "ipc/knuboipcclient.h"
#include "zeqlite/kcloudsvrproxy.h"
#include "zeqlite/kcoreapplication.h"
#include "zeqlite/kdcinfocdetail.h"
#include "zeqlite/kdomainmgr.h"
#include "zeqlite/kmultilanghelper.h"
#include "zeqlite/knuboipclogincache.h"
#include "zeqlite/kxuseragentutil.h"
#include "zeqlite/kxwebviewcontainer.h"
#include "zeqlite/zeqliteurl.h"

#include <QCryptographicHash>
#include <QDateTime>
#include <QDir>
#include <QNetworkCookie>

namespace {

const QString sharePage = QStringLiteral("mui/default/res/marlo/web/index.html");
// What a container was last given, kept on the container itself.
const char webSessionCookiesProperty[] = "marloWebSessionCookies";
const char webSessionCookiesPutAtProperty[] = "marloWebSessionCookiesPutAt";
// Put again well within the session cookie's 14 days, for a view that lives that long.
const qint64 webSessionCookiesRefreshMs = 24 * 60 * 60 * 1000;

// Kinds without a route of their own yield an empty text, and sharePageUrl then opens the page
// without a fragment.
QString sharePageRoute(SharePageUrlKind kind)
{
    switch (kind) {
    case SharePageMemberPermission:
        return QStringLiteral("permission");
    case SharePageSelectContacts:
        return QStringLiteral("member");
    case SharePageAddContact:
        return QStringLiteral("add");
    default:
        return QString();
    }
}

// The application object may not exist yet, so callers have to expect null here.
KDomainMgr *domainMgr()
{
    KCoreApplication *application = KCoreApplication::instance();
    return application ? application->getDomainMgr() : nullptr;
}

// Reads an override from the "marlo" group of the plugin settings; a missing key gives an empty
// text, which callers take as "not configured".
QString pluginUrlSetting(const QString &key)
{
    hux::KPluginsSettings store;
    store.beginGroup(QStringLiteral("marlo"));
    return store.value(key).toString();
}

// The path "/" makes the cookie valid for the whole site, not just for the folder of the address
// it is put for.
QNetworkCookie pageCookie(const QByteArray &name, const QByteArray &value, const QString &url)
{
    QNetworkCookie cookie(name, value);
    cookie.setDomain(zeqlite::getDomainFromUrl(url));
    cookie.setPath(QStringLiteral("/"));
    return cookie;
}

// The language cookie goes along with every cookie put through here, so the callers do not set it
// themselves.
void putCookie(KxWebViewContainer *container, const QString &url, const QNetworkCookie &cookie)
{
    if (!container)
        return;
    container->setCookie(QUrl(url), cookie, nullptr);
    zeqlite::KMultiLangHelper::setLangCookie(container, url);
}

} // namespace

QString marloResourceDir()
{
    // The function passes its own address as a place inside this module. The static is filled at
    // the first call and not looked up again.
    static const QString folder = hux::dirs::resources(
        QStringLiteral("marlo"), reinterpret_cast<const void *>(&marloResourceDir));
    return folder;
}

QString localResDir()
{
    return QDir(marloResourceDir()).filePath(QStringLiteral("mui/default/res/"));
}

// This only joins texts: a "#" or "?" in the relative path passes through unchanged, and the file
// need not exist.
QString localPagePath(const QString &relativePath)
{
    return QDir(marloResourceDir()).filePath(relativePath);
}

QString sharePageUrl(SharePageUrlKind kind)
{
    // For SharePageSelectContacts the route is "member", so the path ends in "index.html#/member".
    QString page = sharePage;
    const QString route = sharePageRoute(kind);
    if (!route.isEmpty())
        page += QStringLiteral("#/%1").arg(route);
    return localPagePath(page);
}

// Several codes share a page, for example 1 and 2 the invitation. Most results are local paths,
// but code 6 is an online address, so callers should load the result through pageAddress, which
// handles both.
QString shareFolderPageUrl(int requestCode)
{
    switch (requestCode) {
    case 0:
    case 3:
    case 4:
        return localPagePath(QStringLiteral("mui/default/res/createsharefolder/index.html#"));
    case 1:
    case 2:
        return localPagePath(QStringLiteral("mui/default/res/sharefolderinvite/index.html"));
    case 5:
        return localPagePath(QStringLiteral("mui/default/res/sharefoldertemplate/homepage.html"));
    case 6:
        return domainUrl(QStringLiteral("folia_api_spec"))
            + QStringLiteral("/public/vuviro/pcsharefolder");
    case 11:
        return localPagePath(QStringLiteral("mui/default/res/transfersharefolder/index.html"));
    case 12:
        return localPagePath(QStringLiteral("mui/default/res/sharefoldersentto/index.html"));
    default:
        return QString();
    }
}

QString shareFolderInviteUrl()
{
    // A configured address is used exactly as it stands and goes before the one built from the
    // domain manager.
    const QString configured = pluginUrlSetting(QStringLiteral("shareFolderInviteUrl"));
    if (!configured.isEmpty())
        return configured;
    return domainUrlWithPath(
        QStringLiteral("skymart"), QStringLiteral("/act/share_folder_v2/invite"));
}

QString shareFolderTemplateUrl()
{
    const QString configured = pluginUrlSetting(QStringLiteral("mainFolderUrl"));
    if (!configured.isEmpty())
        return configured;
    return domainUrlWithPath(
        QStringLiteral("skymart"), QStringLiteral("/act/share_folder_v2/moban?idx="));
}

QString domainUrl(const QString &key)
{
    KDomainMgr *domains = domainMgr();
    return domains ? domains->getDomainUrl(key) : QString();
}

QString domainUrlWithPath(const QString &key, const QString &path)
{
    const QString base = domainUrl(key);
    // Without a base the result is empty; a bare path such as "/act/x" would look like a local
    // file to pageAddress.
    return base.isEmpty() ? QString() : base + path;
}

QString domainHost(const QString &key)
{
    const QString base = domainUrl(key);
    return base.isEmpty() ? QString() : QUrl(base).host(QUrl::FullyDecoded);
}

void feedbackUrl(const QString &appName)
{
    openFeedbackPage(appName);
}

void openFeedbackPage(const QString &appName)
{
    KCoreApplication *application = KCoreApplication::instance();
    // The page is opened through the account SDK and its address comes from the domain manager, so
    // without either of them the call ends silently.
    if (!application || !application->getAccountSDK() || !application->getDomainMgr())
        return;
    // The application name is percent-encoded because it is free text: "A&B" becomes "A%26B" and
    // stays one parameter.
    const QString address = domainUrl(QStringLiteral("get")) + QStringLiteral("/feedback/pc?")
        + QStringLiteral("app_type=client") + QStringLiteral("&app_name=")
        + QString::fromLatin1(QUrl::toPercentEncoding(appName)) + QStringLiteral("&product_id=")
        + QString::number(1000060) + QStringLiteral("&app_dist=") + KDcInfoCDetail::getMC()
        + QStringLiteral("&app_guid=") + KDcInfoCDetail::getGuid() + QStringLiteral("&app_hdid=")
        + KDcInfoCDetail::getHdid2() + QStringLiteral("&app_version=")
        + KDcInfoCDetail::getVersion() + QStringLiteral("&tofeedback=true");
    application->getAccountSDK()->openUrlInClient(address);
}

QUrl pageAddress(const QString &text)
{
    // The text is cut at the first "#" before the "?" is looked for, so a question mark inside a
    // fragment, as in "/p/a.html#/member?x=1", stays part of the fragment.
    const int fragmentAt = text.indexOf(QLatin1Char('#'));
    QString path = fragmentAt < 0 ? text : text.left(fragmentAt);
    if (!QDir::isAbsolutePath(path) || path.contains(QLatin1String("://")))
        return QUrl(text);
    QString query;
    const int queryAt = path.indexOf(QLatin1Char('?'));
    if (queryAt >= 0) {
        query = path.mid(queryAt + 1);
        path = path.left(queryAt);
    }
    // fromLocalFile takes its argument as a pure file name and would escape "?" and "#", so query
    // and fragment are set separately. "/p/a.html?x=1#/add" becomes the file "/p/a.html" with
    // query "x=1" and fragment "/add".
    QUrl address = QUrl::fromLocalFile(path);
    if (queryAt >= 0)
        address.setQuery(query);
    if (fragmentAt >= 0)
        address.setFragment(text.mid(fragmentAt + 1));
    return address;
}

QByteArray userAgentCookieValue()
{
    // The URL-safe alphabet is the standard one with "-" for "+" and "_" for "/"; padding stays.
    return KxUserAgentUtil::getUserAgent().toUtf8().toBase64(QByteArray::Base64UrlEncoding);
}

QNetworkCookie sessionCookie(const QString &url, const QByteArray &value)
{
    QNetworkCookie cookie = pageCookie(QByteArrayLiteral("orvix_sid"), value, url);
    // A Secure cookie is not sent over plain http, so the flag follows the scheme of the address.
    cookie.setSecure(url.startsWith(QLatin1String("https")));
    cookie.setExpirationDate(QDateTime::currentDateTime().addDays(14));
    // The session must not be readable by scripts of the page.
    cookie.setHttpOnly(true);
    return cookie;
}

void setSessionCookie(KxWebViewContainer *container, const QString &url, const QByteArray &value)
{
    putCookie(container, url, sessionCookie(url, value));
}

void setUserAgentCookie(KxWebViewContainer *container, const QString &url, const QByteArray &value)
{
    // Unlike the session cookie, this one is readable by page scripts, is sent over http as well,
    // and lasts a year.
    QNetworkCookie cookie = pageCookie(QByteArrayLiteral("orvixua"), value, url);
    cookie.setSecure(false);
    cookie.setExpirationDate(QDateTime::currentDateTime().addYears(1));
    cookie.setHttpOnly(false);
    putCookie(container, url, cookie);
}

namespace {

// One snapshot of what a container is given, so that the cookies put and the digest remembered
// come from the same values.
struct WebSessionCookies
{
    QStringList addresses;
    QByteArray session;
    QByteArray userAgent;
    QString language;

    // A digest of all of it, so that the container keeps no copy of the session in the clear.
    QByteArray key() const
    {
        QCryptographicHash digest(QCryptographicHash::Sha256);
        // The line breaks keep the parts apart, so that text moving from one part to its neighbour
        // changes the digest. A new field that affects the cookies has to be added here, or a
        // refresh would not notice its change.
        digest.addData(addresses.join(QLatin1Char(' ')).toUtf8() + '\n' + session + '\n' + userAgent
            + '\n' + language.toUtf8());
        return digest.result();
    }
};

// The cookies a page of the user's session needs now; the login is read once.
bool currentWebSessionCookies(WebSessionCookies &out)
{
    // The missing domain manager is the one failure reported. A missing proxy or login still
    // succeeds, with an empty session.
    KDomainMgr *domains = domainMgr();
    if (!domains)
        return false;
    out.addresses = QStringList { domains->getDriveUrl(), domains->getAccountUrl(),
        domains->getDomainUrl(QStringLiteral("folia")) };
    KNuboIpcLoginCache login;
    if (KCloudSvrProxy *account = KNuboIpcClient::instance()->cloudSvr())
        account->getUserLoginInfo(login);
    // When nobody is logged in the empty value is put like any other, which overwrites the session
    // of a user who has logged out.
    out.session = login.isLogined ? login.sessionId.toUtf8() : QByteArray();
    out.userAgent = userAgentCookieValue();
    out.language = zeqlite::KMultiLangHelper::languageTag();
    return true;
}

void putWebSessionCookies(KxWebViewContainer *container, const WebSessionCookies &cookies)
{
    for (const QString &address : cookies.addresses) {
        setSessionCookie(container, address, cookies.session);
        setUserAgentCookie(container, address, cookies.userAgent);
    }
    // Digest and time are written after the cookies and always together, since the refresh relies
    // on both.
    container->setProperty(webSessionCookiesProperty, cookies.key());
    container->setProperty(webSessionCookiesPutAtProperty, QDateTime::currentMSecsSinceEpoch());
}

} // namespace

// Puts the cookies without looking at what the container already has.
void setWebSessionCookies(KxWebViewContainer *container)
{
    WebSessionCookies cookies;
    if (!container || !currentWebSessionCookies(cookies))
        return;
    putWebSessionCookies(container, cookies);
}

void refreshWebSessionCookies(KxWebViewContainer *container)
{
    WebSessionCookies cookies;
    if (!container || !currentWebSessionCookies(cookies))
        return;
    const QVariant putAt = container->property(webSessionCookiesPutAtProperty);
    // A container that was never given cookies has no time and counts as stale. After 23 hours,
    // 82800000 ms, it is still fresh; from 86400000 ms on the cookies are put again even if
    // nothing changed, which moves their expiry forward.
    const bool fresh = putAt.isValid()
        && QDateTime::currentMSecsSinceEpoch() - putAt.toLongLong() < webSessionCookiesRefreshMs;
    if (fresh && container->property(webSessionCookiesProperty).toByteArray() == cookies.key())
        return;
    putWebSessionCookies(container, cookies);
}
