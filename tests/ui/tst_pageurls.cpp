/*
 * Checks how page addresses and web session cookies follow from the state of the host: stored
 * settings, the domain manager, the login record and the user agent. A test writes the state it
 * needs through the helpers, calls the function under test and compares the outcome. Cookies are
 * read back from the fake page inside a web view container, opened addresses from the recording
 * proxy. The managers are installed before each test and taken out after it, so a test may set one
 * to null without putting it back.
 */
#include "core/pageurls.h"
#include "hux/huxdirs.h"
#include "hux/kcommonsettings.h"
#include "hux/kpluginssettings.h"
#include "win/hosthome.h"
#include "zeqlite/kcloudsvrproxy.h"
#include "zeqlite/kcoreapplication.h"
#include "zeqlite/kdcinfocdetail.h"
#include "zeqlite/kdomainmgr.h"
#include "zeqlite/knuboipclogincache.h"
#include "zeqlite/kxfakewebpage.h"
#include "zeqlite/kxuseragentutil.h"
#include "zeqlite/kxwebviewcontainer.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QSettings>
#include <QtTest>

namespace {

// An account proxy that records the addresses it is asked to open.
class RecordingAccountProxy : public KCloudSvrProxy
{
public:
    void onNuboEvent(const QString &, const QVariantMap &) override { }
    void openUrlInClient(const QString &url) override { opened << url; }

    // Addresses in the order of the calls. The proxy is shared by all tests, so init has to empty
    // the list.
    QStringList opened;
};

// The key is stored under the "domains/" group, so "drive" becomes "domains/drive" in the ini
// file.
void writeDomain(const QString &key, const QString &url)
{
    QSettings store(
        win::hostHomeFile(QStringLiteral("settings/domains.ini")), QSettings::IniFormat);
    store.setValue(QStringLiteral("domains/") + key, url);
}

void writeMarloPluginSetting(const QString &key, const QString &value)
{
    hux::KPluginsSettings store;
    store.setValue(QStringLiteral("marlo/") + key, value);
}

// The user id is fixed, so two logins written here differ only in the flag and the session. A
// failed QVERIFY marks the test as failed but returns only from this helper, and the caller runs
// on.
void writeLogin(bool loggedIn, const QString &sessionId)
{
    KNuboIpcLoginCache login;
    login.userId = QStringLiteral("u-7");
    login.sessionId = sessionId;
    login.isLogined = loggedIn;
    QVERIFY(saveLoginCache(login));
}

// Gives the cookies of one name in the order they were put. The page's lists of cookies and
// addresses run in parallel, so index i in one belongs to index i in the other. Addresses are
// appended to urls without clearing it; pass null when they are not needed.
QList<QNetworkCookie> cookiesNamed(KxFakeWebPage *page, const QByteArray &name, QList<QUrl> *urls)
{
    QList<QNetworkCookie> found;
    const QList<QNetworkCookie> all = page->cookies();
    for (int i = 0; i < all.size(); ++i) {
        if (all.at(i).name() == name) {
            found << all.at(i);
            if (urls)
                *urls << page->cookieUrls().at(i);
        }
    }
    return found;
}

// The login and user agent a view is shown again with, after its cookies were put.
struct RefreshRow
{
    // Whether the cookies are put once under the starting login, before the login and user agent
    // below are set.
    bool putBefore;
    bool signedIn;
    QString session;
    QString userAgent;
    // The session cookie the refresh puts on each address; none when it puts nothing.
    QByteArray putSession;
};

// What one cookie put by setWebSessionCookies must look like. A row checks a single cookie, picked
// by name and address.
struct CookieRow
{
    // Which of the three addresses the cookie is for.
    int addressIndex;
    QByteArray name;
    QByteArray value;
    QString domain;
    bool secure;
    bool httpOnly;
    // Days from the call to the expiry date, compared with a tolerance of two minutes.
    int lifeDays;
};

} // namespace

// Data columns carry their values in a QVariant, which needs these types declared. The macro has
// to stand outside the unnamed namespace.
Q_DECLARE_METATYPE(CookieRow)
Q_DECLARE_METATYPE(RefreshRow)

class TestPageUrls : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test runs init and cleanup around each data row, not just around each test function, so
    // rows cannot pass state to each other through what these two reset.
    void init();
    void cleanup();

    void resourceDirIsTheModuleFolder();
    void sharePageKinds_data();
    void sharePageKinds();
    void shareFolderPages_data();
    void shareFolderPages();
    void shareFolderPageWithoutDomainManager();
    void shareFolderSettingPages_data();
    void shareFolderSettingPages();
    void domainAddresses();
    void feedbackPage();
    void feedbackPageNeedsHostObjects();
    void pageAddresses_data();
    void pageAddresses();
    void userAgentCookieValue_data();
    void userAgentCookieValue();
    void sessionCookies_data();
    void sessionCookies();
    void loggedOutSessionIsEmpty();
    void cookiesNeedContainerAndDomainManager();
    void refreshedCookiesFollowTheLogin_data();
    void refreshedCookiesFollowTheLogin();

private:
    // The application is given plain pointers to these two, so they are members and live through
    // the whole run.
    KDomainMgr domains;
    RecordingAccountProxy account;
};

void TestPageUrls::init()
{
    // Removes the files that an earlier test left in the host folder, so that settings and logins
    // start from their defaults.
    QDir(win::hostHomeDir()).removeRecursively();
    KCoreApplication::instance()->setDomainMgr(&domains);
    KCoreApplication::instance()->setAccountSDK(&account);
    account.opened.clear();
    // The user agent is set through a static call and would otherwise carry over from the previous
    // test.
    KxUserAgentUtil::setUserAgentForTest(QString());
}

// In main the application outlives the test object that owns both managers, so the pointers are
// taken out while they are still valid.
void TestPageUrls::cleanup()
{
    KCoreApplication::instance()->setDomainMgr(nullptr);
    KCoreApplication::instance()->setAccountSDK(nullptr);
}

void TestPageUrls::resourceDirIsTheModuleFolder()
{
    QCOMPARE(marloResourceDir(), hux::dirs::resources(QStringLiteral("marlo")));
    QVERIFY(!marloResourceDir().isEmpty());
    // The resource folder comes without a slash at its end, while this one ends in a slash. A page
    // path gets its own slash: "a/b.html" becomes the folder followed by "/a/b.html".
    QCOMPARE(localResDir(), marloResourceDir() + QStringLiteral("/mui/default/res/"));
    QCOMPARE(localPagePath(QStringLiteral("a/b.html")),
        marloResourceDir() + QStringLiteral("/a/b.html"));
}

// Only kinds 2, 3 and 4 add a route. The others, including 7 and -1 outside the table, must give
// the plain main page and not an empty address.
void TestPageUrls::sharePageKinds_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("suffix");
    QTest::newRow("main") << 0 << QString();
    QTest::newRow("main folder") << 1 << QString();
    QTest::newRow("permission") << 2 << QStringLiteral("#/permission");
    QTest::newRow("contacts") << 3 << QStringLiteral("#/member");
    QTest::newRow("add contact") << 4 << QStringLiteral("#/add");
    QTest::newRow("common container") << 5 << QString();
    QTest::newRow("preload") << 6 << QString();
    QTest::newRow("beyond the table") << 7 << QString();
    QTest::newRow("negative") << -1 << QString();
}

void TestPageUrls::sharePageKinds()
{
    QFETCH(int, kind);
    QFETCH(QString, suffix);
    // The route is added after the path is joined, because it is not part of the file name.
    QCOMPARE(sharePageUrl(static_cast<SharePageUrlKind>(kind)),
        QDir(marloResourceDir()).filePath(QStringLiteral("mui/default/res/marlo/web/index.html"))
            + suffix);
}

// At most one of the two address columns is filled. When both are empty the code has no page, and
// the function must return an empty string.
void TestPageUrls::shareFolderPages_data()
{
    QTest::addColumn<int>("code");
    QTest::addColumn<QString>("local");
    QTest::addColumn<QString>("remote");
    // The closing "#" is part of the expected address: codes 0, 3 and 4 give the page with an
    // empty route.
    const QString create = QStringLiteral("mui/default/res/createsharefolder/index.html#");
    const QString invite = QStringLiteral("mui/default/res/sharefolderinvite/index.html");
    QTest::newRow("0") << 0 << create << QString();
    QTest::newRow("1") << 1 << invite << QString();
    QTest::newRow("2") << 2 << invite << QString();
    QTest::newRow("3") << 3 << create << QString();
    QTest::newRow("4") << 4 << create << QString();
    QTest::newRow("5") << 5 << QStringLiteral("mui/default/res/sharefoldertemplate/homepage.html")
                       << QString();
    QTest::newRow("6") << 6 << QString()
                       << QStringLiteral(
                              "https://api.docs.orvix.example/public/vuviro/pcsharefolder");
    QTest::newRow("7") << 7 << QString() << QString();
    QTest::newRow("8") << 8 << QString() << QString();
    QTest::newRow("10") << 10 << QString() << QString();
    QTest::newRow("11") << 11 << QStringLiteral("mui/default/res/transfersharefolder/index.html")
                        << QString();
    QTest::newRow("12") << 12 << QStringLiteral("mui/default/res/sharefoldersentto/index.html")
                        << QString();
    QTest::newRow("13") << 13 << QString() << QString();
    QTest::newRow("-1") << -1 << QString() << QString();
}

void TestPageUrls::shareFolderPages()
{
    QFETCH(int, code);
    QFETCH(QString, local);
    QFETCH(QString, remote);
    // An empty local path must not go through filePath, which would give the resource folder
    // instead of an empty text.
    const QString expected = local.isEmpty() ? remote : QDir(marloResourceDir()).filePath(local);
    QCOMPARE(shareFolderPageUrl(code), expected);
}

// The functions differ when there is no domain manager. Code 6 loses scheme and host but keeps its
// path, while the invite and template addresses come back empty.
void TestPageUrls::shareFolderPageWithoutDomainManager()
{
    KCoreApplication::instance()->setDomainMgr(nullptr);
    QCOMPARE(shareFolderPageUrl(6), QStringLiteral("/public/vuviro/pcsharefolder"));
    QCOMPARE(shareFolderInviteUrl(), QString());
    QCOMPARE(shareFolderTemplateUrl(), QString());
}

void TestPageUrls::shareFolderSettingPages_data()
{
    QTest::addColumn<bool>("invitePage");
    QTest::addColumn<QString>("setting");
    QTest::addColumn<QString>("expected");
    QTest::newRow("invite default")
        << true << QString()
        << QStringLiteral("https://www.orvix.example/act/share_folder_v2/invite");
    QTest::newRow("invite set") << true << QStringLiteral("https://pages.example/inv")
                                << QStringLiteral("https://pages.example/inv");
    QTest::newRow("template default")
        << false << QString()
        << QStringLiteral("https://www.orvix.example/act/share_folder_v2/moban?idx=");
    // The stored text is returned as it is; it does not have to look like an address.
    QTest::newRow("template set") << false << QStringLiteral("any text")
                                  << QStringLiteral("any text");
}

void TestPageUrls::shareFolderSettingPages()
{
    QFETCH(bool, invitePage);
    QFETCH(QString, setting);
    QFETCH(QString, expected);
    // An empty setting is not written at all, so the default rows test a key that is absent and
    // not one with an empty value. The flag selects the key here and the matching function below.
    if (!setting.isEmpty())
        writeMarloPluginSetting(
            invitePage ? QStringLiteral("shareFolderInviteUrl") : QStringLiteral("mainFolderUrl"),
            setting);
    QCOMPARE(invitePage ? shareFolderInviteUrl() : shareFolderTemplateUrl(), expected);
}

void TestPageUrls::domainAddresses()
{
    // The address has upper-case letters, a port and a path, so that the three functions can be
    // told apart. The first returns it unchanged and the second appends "/p" to the whole text.
    // The third keeps only the host in lower case, "pages.orvix.example".
    writeDomain(QStringLiteral("skymart"), QStringLiteral("https://Pages.Orvix.example:8443/base"));
    QCOMPARE(domainUrl(QStringLiteral("skymart")),
        QStringLiteral("https://Pages.Orvix.example:8443/base"));
    QCOMPARE(domainUrlWithPath(QStringLiteral("skymart"), QStringLiteral("/p")),
        QStringLiteral("https://Pages.Orvix.example:8443/base/p"));
    QCOMPARE(domainHost(QStringLiteral("skymart")), QStringLiteral("pages.orvix.example"));

    QCOMPARE(domainUrl(QStringLiteral("no-such-key")), QString());
    // For an unknown key the path is dropped too; "/p" alone would look like a usable address.
    QCOMPARE(domainUrlWithPath(QStringLiteral("no-such-key"), QStringLiteral("/p")), QString());
    QCOMPARE(domainHost(QStringLiteral("no-such-key")), QString());

    // The address for this key is still stored, so the empty results below come from the missing
    // manager alone.
    KCoreApplication::instance()->setDomainMgr(nullptr);
    QCOMPARE(domainUrl(QStringLiteral("skymart")), QString());
    QCOMPARE(domainHost(QStringLiteral("skymart")), QString());
}

void TestPageUrls::feedbackPage()
{
    {
        // The inner block ends the life of this settings object before the feedback page is
        // opened.
        hux::KCommonSettings common;
        common.setValue(QStringLiteral("DistSrc"), QStringLiteral("dist9"));
        common.setValue(QStringLiteral("infoGUID"), QStringLiteral("guid-1"));
        common.setValue(QStringLiteral("Version"), QStringLiteral("12.1.0.7"));
    }
    // The name holds a space, "&" and "=" to show that it is encoded. Unencoded, "&x=1" would
    // become a parameter of its own; it has to arrive as "my%20app%26x%3D1".
    openFeedbackPage(QStringLiteral("my app&x=1"));
    QCOMPARE(account.opened.size(), 1);
    QCOMPARE(account.opened.first(),
        QStringLiteral(
            "https://get.orvix.example/feedback/pc?app_type=client&app_name=my%20app%26x%3D1"
            "&product_id=1000060&app_dist=dist9&app_guid=guid-1&app_hdid=")
            + KDcInfoCDetail::getHdid2() + QStringLiteral("&app_version=12.1.0.7&tofeedback=true"));
}

// Takes away one object at a time, first the domain manager and then the proxy, and expects that
// neither call opens a page.
void TestPageUrls::feedbackPageNeedsHostObjects()
{
    KCoreApplication::instance()->setDomainMgr(nullptr);
    openFeedbackPage(QStringLiteral("orvix"));
    // Without putting the manager back, the second call would stop for the first reason again and
    // the proxy would go untested.
    KCoreApplication::instance()->setDomainMgr(&domains);
    KCoreApplication::instance()->setAccountSDK(nullptr);
    openFeedbackPage(QStringLiteral("orvix"));
    QVERIFY(account.opened.isEmpty());
}

void TestPageUrls::pageAddresses_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QUrl>("expected");
    // The expected addresses are put together part by part, so they do not depend on how a whole
    // text is split into path, query and route.
    QUrl routed = QUrl::fromLocalFile(QStringLiteral("/opt/res/web/index.html"));
    routed.setFragment(QStringLiteral("/member"));
    QUrl queried = QUrl::fromLocalFile(QStringLiteral("/opt/res/web/index.html"));
    queried.setQuery(QStringLiteral("fileId=1&fileName=a b"));
    queried.setFragment(QStringLiteral("/add"));
    QUrl emptyRoute = QUrl::fromLocalFile(QStringLiteral("/opt/res/create/index.html"));
    // An empty string that is not null sets a fragment that is present but empty. A null QString
    // would remove the fragment, and the row would equal the bare page.
    emptyRoute.setFragment(QLatin1String(""));
    QTest::newRow("bare local page")
        << QStringLiteral("/opt/res/web/index.html")
        << QUrl::fromLocalFile(QStringLiteral("/opt/res/web/index.html"));
    QTest::newRow("local page with route")
        << QStringLiteral("/opt/res/web/index.html#/member") << routed;
    QTest::newRow("local page with query and route")
        << QStringLiteral("/opt/res/web/index.html?fileId=1&fileName=a b#/add") << queried;
    QTest::newRow("local page with empty route")
        << QStringLiteral("/opt/res/create/index.html#") << emptyRoute;
    QTest::newRow("web address") << QStringLiteral("https://docs.orvix.example/p?a=1#x")
                                 << QUrl(QStringLiteral("https://docs.orvix.example/p?a=1#x"));
    QTest::newRow("file address") << QStringLiteral("file:///opt/res/a.html")
                                  << QUrl(QStringLiteral("file:///opt/res/a.html"));
}

void TestPageUrls::pageAddresses()
{
    QFETCH(QString, text);
    QFETCH(QUrl, expected);
    const QUrl address = pageAddress(text);
    QCOMPARE(address, expected);
    // Checks the empty route by itself: "index.html#" has a fragment, "index.html" has none.
    QCOMPARE(address.hasFragment(), expected.hasFragment());
}

// The value is the UTF-8 text in base64 with the URL alphabet and the padding kept. Plain base64
// of "?>?>>>a" is "Pz4/Pj4+YQ=="; "/" becomes "_" and "+" becomes "-". The last row tells UTF-8
// from Latin-1, which would give "6Q==" in place of "w6k=".
void TestPageUrls::userAgentCookieValue_data()
{
    QTest::addColumn<QString>("userAgent");
    QTest::addColumn<QByteArray>("expected");
    QTest::newRow("plus, slash and padding")
        << QStringLiteral("?>?>>>a") << QByteArray("Pz4_Pj4-YQ==");
    QTest::newRow("one padding sign") << QStringLiteral("ab") << QByteArray("YWI=");
    QTest::newRow("non-latin text is UTF-8") << QString::fromUtf8("\u00e9") << QByteArray("w6k=");
}

void TestPageUrls::userAgentCookieValue()
{
    QFETCH(QString, userAgent);
    QFETCH(QByteArray, expected);
    KxUserAgentUtil::setUserAgentForTest(userAgent);
    // The leading colons are needed, because this test has the same name as the function and hides
    // it inside the class.
    QCOMPARE(::userAgentCookieValue(), expected);
}

void TestPageUrls::sessionCookies_data()
{
    QTest::addColumn<CookieRow>("row");
    // Drive https, account http, online documents with an upper-case scheme.
    const QByteArray ua = QByteArray("Pz4_Pj4-YQ==");
    // The expected domain is the last two labels of the host with a dot in front:
    // "drive.orvix.example" gives ".orvix.example" and "my.account.corp.example" gives
    // ".corp.example". "docs.example" has just two labels and stays as it is, without a dot.
    QTest::newRow("sid drive") << CookieRow { 0, "orvix_sid", "sid-42",
        QStringLiteral(".orvix.example"), true, true, 14 };
    // The user agent cookie is neither secure nor hidden from scripts, even over https, and lasts
    // 365 days against 14 for the session.
    QTest::newRow("ua drive") << CookieRow { 0, "orvixua", ua, QStringLiteral(".orvix.example"),
        false, false, 365 };
    QTest::newRow("sid account over http")
        << CookieRow { 1, "orvix_sid", "sid-42", QStringLiteral(".corp.example"), false, true, 14 };
    QTest::newRow("ua account") << CookieRow { 1, "orvixua", ua, QStringLiteral(".corp.example"),
        false, false, 365 };
    QTest::newRow("sid docs, scheme case counts")
        << CookieRow { 2, "orvix_sid", "sid-42", QStringLiteral("docs.example"), false, true, 14 };
    QTest::newRow("ua docs") << CookieRow { 2, "orvixua", ua, QStringLiteral("docs.example"), false,
        false, 365 };
}

void TestPageUrls::sessionCookies()
{
    QFETCH(CookieRow, row);

    // The order matters: addressIndex in the rows counts in this list, and the cookies are
    // expected in the same order of drive, account and folia.
    const QStringList addresses = { QStringLiteral("https://drive.orvix.example"),
        QStringLiteral("http://my.account.corp.example/"), QStringLiteral("HTTPS://docs.example") };
    writeDomain(QStringLiteral("drive"), addresses.at(0));
    writeDomain(QStringLiteral("account"), addresses.at(1));
    writeDomain(QStringLiteral("folia"), addresses.at(2));
    writeLogin(true, QStringLiteral("sid-42"));
    KxUserAgentUtil::setUserAgentForTest(QStringLiteral("?>?>>>a"));

    KxWebViewContainer container;
    // Taken before the cookies are put, so the measured life can exceed the nominal one only by
    // the time the call takes.
    const QDateTime before = QDateTime::currentDateTime();
    setWebSessionCookies(&container);

    QList<QUrl> urls;
    const QList<QNetworkCookie> cookies = cookiesNamed(container.fakePage(), row.name, &urls);
    QCOMPARE(cookies.size(), 3);
    for (int i = 0; i < urls.size(); ++i)
        QCOMPARE(urls.at(i), QUrl(addresses.at(i)));
    const QNetworkCookie cookie = cookies.at(row.addressIndex);
    QCOMPARE(cookie.value(), row.value);
    QCOMPARE(cookie.domain(), row.domain);
    QCOMPARE(cookie.path(), QStringLiteral("/"));
    QCOMPARE(cookie.isSecure(), row.secure);
    QCOMPARE(cookie.isHttpOnly(), row.httpOnly);
    const qint64 lifeSeconds = before.secsTo(cookie.expirationDate());
    QVERIFY2(qAbs(lifeSeconds - qint64(row.lifeDays) * 86400) < 120,
        qPrintable(QString::number(lifeSeconds)));
    // Every address also gets the page language.
    QCOMPARE(cookiesNamed(container.fakePage(), "lang", nullptr).size(), 6);
}

// The record still holds a session id, but its login flag is off. The cookie must be put all the
// same, with an empty value, so that an earlier session in the view is replaced.
void TestPageUrls::loggedOutSessionIsEmpty()
{
    writeLogin(false, QStringLiteral("stale-sid"));
    KxWebViewContainer container;
    setWebSessionCookies(&container);
    const QList<QNetworkCookie> sessions = cookiesNamed(container.fakePage(), "orvix_sid", nullptr);
    QCOMPARE(sessions.size(), 3);
    for (const QNetworkCookie &cookie : sessions)
        QVERIFY(cookie.value().isEmpty());
}

void TestPageUrls::cookiesNeedContainerAndDomainManager()
{
    writeLogin(true, QStringLiteral("sid-1"));
    // This call has no result to check; it only has to return without touching the null container.
    setWebSessionCookies(nullptr);
    KCoreApplication::instance()->setDomainMgr(nullptr);
    KxWebViewContainer container;
    setWebSessionCookies(&container);
    QVERIFY(container.fakePage()->cookies().isEmpty());
}

// Each row is measured against a start with session "sid-42" and user agent "agent/1". Apart from
// the row that skips the first put, at most one thing changes.
void TestPageUrls::refreshedCookiesFollowTheLogin_data()
{
    QTest::addColumn<RefreshRow>("row");
    const QString agent = QStringLiteral("agent/1");
    // The null byte array stands for no put at all, which differs from the empty value in the
    // signed-out row.
    QTest::newRow("the same login: nothing put again")
        << RefreshRow { true, true, QStringLiteral("sid-42"), agent, QByteArray() };
    QTest::newRow("never put: all put")
        << RefreshRow { false, true, QStringLiteral("sid-42"), agent, "sid-42" };
    QTest::newRow("a new session")
        << RefreshRow { true, true, QStringLiteral("sid-43"), agent, "sid-43" };
    QTest::newRow("signed out: the session is emptied")
        << RefreshRow { true, false, QStringLiteral("sid-42"), agent, "" };
    // Only the user agent changes, yet the session cookie is expected again: a refresh puts the
    // whole set or nothing.
    QTest::newRow("another user agent")
        << RefreshRow { true, true, QStringLiteral("sid-42"), QStringLiteral("agent/2"), "sid-42" };
}

void TestPageUrls::refreshedCookiesFollowTheLogin()
{
    QFETCH(RefreshRow, row);
    writeDomain(QStringLiteral("drive"), QStringLiteral("https://drive.orvix.example"));
    writeDomain(QStringLiteral("account"), QStringLiteral("https://account.orvix.example"));
    writeDomain(QStringLiteral("folia"), QStringLiteral("https://docs.example"));
    writeLogin(true, QStringLiteral("sid-42"));
    KxUserAgentUtil::setUserAgentForTest(QStringLiteral("agent/1"));
    KxWebViewContainer container;
    if (row.putBefore)
        setWebSessionCookies(&container);
    // The fake page keeps the cookies of earlier puts, so their number is noted here and skipped
    // later. It is 0 when the row did not put them first.
    const int putBefore = cookiesNamed(container.fakePage(), "orvix_sid", nullptr).size();

    writeLogin(row.signedIn, row.session);
    KxUserAgentUtil::setUserAgentForTest(row.userAgent);
    refreshWebSessionCookies(&container);

    const QList<QNetworkCookie> sessions
        = cookiesNamed(container.fakePage(), "orvix_sid", nullptr).mid(putBefore);
    // isNull and not isEmpty, because an empty value is a real expectation when the user has
    // signed out.
    if (row.putSession.isNull()) {
        QVERIFY(sessions.isEmpty());
        return;
    }
    QCOMPARE(sessions.size(), 3);
    for (const QNetworkCookie &cookie : sessions)
        QCOMPARE(cookie.value(), row.putSession);
    // The list may still hold cookies made with the old user agent; the last one is from the
    // latest refresh.
    QCOMPARE(cookiesNamed(container.fakePage(), "orvixua", nullptr).last().value(),
        ::userAgentCookieValue());
    // Put once, a second refresh with nothing changed puts nothing more.
    const int putNow = container.fakePage()->cookies().size();
    refreshWebSessionCookies(&container);
    // All cookies are counted, not just the session ones, so a repeated put of another cookie
    // would show as well.
    QCOMPARE(container.fakePage()->cookies().size(), putNow);
}

// Written by hand because the tests need a KCoreApplication as the application object. It is
// created before the test object and destroyed after it.
int main(int argc, char **argv)
{
    KCoreApplication application(argc, argv);
    TestPageUrls test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_pageurls.moc"
