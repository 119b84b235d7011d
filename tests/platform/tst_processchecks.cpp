/*
 * Checks which addresses KProcess::checkUrl accepts, which ones KDomainMgr counts as cloud, and
 * which programs pass checkApplicationSafe. initTestCase first empties the host home and writes
 * two configured domains, and rows in both address tables rely on them. The two address checks
 * differ on ports: info.corp.test on its configured 8443 is a cloud address, yet checkUrl refuses
 * it.
 */
#include "hux/kprocess.h"
#include "win/hosthome.h"
#include "zeqlite/kdomainmgr.h"

#include <QDir>
#include <QSettings>
#include <QtTest>

class TestProcessChecks : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();

    void checkUrl_data();
    void checkUrl();
    void cloudUrlPorts_data();
    void cloudUrlPorts();
    void checkApplicationSafe();
};

void TestProcessChecks::initTestCase()
{
    // Emptied first, so that settings left by an earlier run cannot change which domains are
    // known.
    QDir(win::hostHomeDir()).removeRecursively();
    QDir().mkpath(win::hostHomeFile(QStringLiteral("settings")));
    // A company installation's own drive address beside the built-in cloud domain.
    QSettings store(
        win::hostHomeFile(QStringLiteral("settings/domains.ini")), QSettings::IniFormat);
    // The values are in the file at the latest when store is destroyed at the end of this
    // function, before the first row runs.
    store.setValue(QStringLiteral("domains/drive"), QStringLiteral("https://cloud.corp.test"));
    // Has a port of its own, for the rows that tell the port rules of the two address checks
    // apart.
    store.setValue(QStringLiteral("domains/info"), QStringLiteral("https://info.corp.test:8443"));
}

void TestProcessChecks::checkUrl_data()
{
    QTest::addColumn<QString>("url");
    QTest::addColumn<bool>("accepted");

    QTest::newRow("configured drive") << "https://cloud.corp.test/folder?id=3" << true;
    QTest::newRow("cloud subdomain") << "https://docs.orvix.example/d/12#top" << true;
    QTest::newRow("cloud base domain") << "https://orvix.example" << true;
    QTest::newRow("scheme in capitals") << "HTTPS://docs.orvix.example/" << true;
    QTest::newRow("suite launch link")
        << "zeqnubo://type=zeqlaunch&cmd=L3ZlbG1hcg&token=00ff" << true;
    QTest::newRow("suite link scheme") << "zeqlink://page=start" << true;
    QTest::newRow("suite app scheme, capitals") << "ZEQAPP://open=1" << true;
    // 443 is the default port of https, so naming it changes nothing; 8443 on the same host is
    // refused below.
    QTest::newRow("default port named") << "https://docs.orvix.example:443/x" << true;
    // As the enterprise edition is entered: signed, token and signature percent-encoded, tagged.
    QTest::newRow("signed, tagged launch link")
        << "zeqnubo://type=zeqlaunch&cmd=L3ZlbG1hcg&token=00ff&ext=eyJhIjoiYiJ9&expire_time=9"
           "&cert_token=q%2Bz%2F0w%3D%3D&cert_type=local&iv=AAECAwQFBgcICQoLDA0ODw%3D%3D"
           "&business_from=marlo::%20KDlg::enter"
        << true;
    // A launcher link may have a type other than zeqlaunch: openWebsite with a jsStr passes,
    // openUrl with a url does not.
    QTest::newRow("login link")
        << "zeqnubo://type=openWebsite&jsStr=logintype:select|loginSrc:notepad_____orvix"
           "|appName:notepad"
        << true;
    // Four slashes pass here, while three or none are refused for zeqlink below. A fragment is
    // fine as long as it holds no address.
    QTest::newRow("four slashes, trailing slash, fragment") << "zeqapp:////page=home/#part" << true;

    // Comparing just the beginning or the bare ending of a host would let these three through:
    // cloud.corp.test.evil begins with a known host, and evilorvix.example ends in the cloud
    // domain's letters with no dot before them.
    QTest::newRow("look-alike suffix") << "https://cloud.corp.test.evil/" << false;
    QTest::newRow("look-alike cloud suffix") << "https://docs.orvix.example.evil/" << false;
    QTest::newRow("look-alike prefix") << "https://evilorvix.example/" << false;
    QTest::newRow("plain http") << "http://docs.orvix.example/" << false;
    QTest::newRow("other https host") << "https://example.net/" << false;
    QTest::newRow("javascript") << "javascript:alert(1)" << false;
    QTest::newRow("file") << "file:///etc/passwd" << false;
    // What stands before the @ is user information, so the host here is evil.test. The next row
    // does name a cloud host and is still refused for having such a part.
    QTest::newRow("userinfo") << "https://docs.orvix.example@evil.test/" << false;
    QTest::newRow("userinfo before cloud host") << "https://evil.test@docs.orvix.example/" << false;
    // Escapes in the host are refused even where decoding would give a cloud host, as %2e would
    // give docs.orvix.example.
    QTest::newRow("encoded at") << "https://docs.orvix.example%40evil.test/" << false;
    QTest::newRow("encoded host") << "https://docs%2eorvix.example/" << false;
    // The literal holds one backslash. Some parsers read it as a slash, which ends the host at
    // evil.test, others as part of the text before the @.
    QTest::newRow("backslash authority") << "https://evil.test\\@docs.orvix.example/" << false;
    QTest::newRow("blank in address") << "https://docs.orvix.example/ /x" << false;
    QTest::newRow("line break") << "https://docs.orvix.example/\n/velmar" << false;
    QTest::newRow("no host") << "https:///path" << false;
    QTest::newRow("suite scheme alone") << "zeqnubo://" << false;
    QTest::newRow("suite scheme with blank") << "zeqnubo://cmd=a /velmar" << false;
    QTest::newRow("cloud host, other port") << "https://docs.orvix.example:8443/" << false;
    // cloudUrlPorts accepts this host with this port; here the configured port does not help.
    QTest::newRow("configured address, its own port") << "https://info.corp.test:8443/" << false;

    // These four rows keep a foreign address out of a suite link, be it right behind the scheme, a
    // plain value, an escaped value or part of the fragment.
    QTest::newRow("address after a suite scheme") << "zeqlink://https://evil.test/" << false;
    QTest::newRow("address as a value") << "zeqlink://url=https://evil.test/" << false;
    QTest::newRow("encoded address as a value") << "zeqlink://url=https%3A%2F%2Fevil.test" << false;
    QTest::newRow("address in the fragment") << "zeqlink://page=home#//evil.test" << false;
    // The accepted rows give cmd in letters and digits alone; this one has slashes, an escape and
    // a question mark.
    QTest::newRow("launch command in the clear")
        << "zeqnubo://type=zeqlaunch&cmd=/velmar%20plugin://pageBrowser?aHR0cHM" << false;
    // A zeqlaunch link needs its cmd, and a parameter that does not belong there, such as url in
    // the next row, refuses the whole link.
    QTest::newRow("launch without a command") << "zeqnubo://type=zeqlaunch&token=00ff" << false;
    QTest::newRow("launch with a foreign parameter")
        << "zeqnubo://type=zeqlaunch&cmd=L3Zl&url=x" << false;
    QTest::newRow("launcher link of another type") << "zeqnubo://type=openUrl&url=x" << false;
    QTest::newRow("launcher link without a type") << "zeqnubo://cmd=L3ZlbG1hcg" << false;
    // The receiver may read either one: only the signed one may be there.
    QTest::newRow("parameter twice") << "zeqnubo://type=zeqlaunch&cmd=QQ&CMD=Qg" << false;
    QTest::newRow("word without a value") << "zeqlink://page" << false;
    QTest::newRow("empty parameter") << "zeqlink://page=home&&x=1" << false;
    QTest::newRow("broken escape") << "zeqlink://page=%zz" << false;
    // Decoded once, %252F is %2F, which is still an escape; a second decoding would turn it into a
    // slash.
    QTest::newRow("escape encoded twice") << "zeqlink://page=%252F" << false;
    QTest::newRow("encoded line break") << "zeqlink://page=a%0Ab" << false;
    QTest::newRow("three slashes") << "zeqlink:///page=home" << false;
    QTest::newRow("no slashes") << "zeqlink:page=home" << false;
    QTest::newRow("empty") << QString() << false;
}

void TestProcessChecks::checkUrl()
{
    QFETCH(QString, url);
    QFETCH(bool, accepted);
    QCOMPARE(hux::ksafe::KProcess::checkUrl(url), accepted);
}

void TestProcessChecks::cloudUrlPorts_data()
{
    QTest::addColumn<QString>("url");
    QTest::addColumn<bool>("cloud");

    QTest::newRow("subdomain, default port") << "https://docs.orvix.example/" << true;
    QTest::newRow("subdomain, default port named") << "https://docs.orvix.example:443/" << true;
    QTest::newRow("subdomain, other port") << "https://docs.orvix.example:8443/" << false;
    // The base domain follows the same port rule as its subdomains: 444 does not count.
    QTest::newRow("base domain, other port") << "https://orvix.example:444/" << false;
    // A configured address brings its port along: 8443 from domains.ini counts, 9443 on the same
    // host does not.
    QTest::newRow("configured address on its port") << "https://info.corp.test:8443/p" << true;
    QTest::newRow("configured address, other port") << "https://info.corp.test:9443/p" << false;
}

// The pages that may use the bridge: every port of the cloud domain is not the cloud.
void TestProcessChecks::cloudUrlPorts()
{
    QFETCH(QString, url);
    QFETCH(bool, cloud);
    QCOMPARE(KDomainMgr().isCloudUrl(QUrl(url)), cloud);
}

void TestProcessChecks::checkApplicationSafe()
{
    // The running test program passes. A program elsewhere, a path beside the test with no file
    // behind it and a null path fail, so lying in the right directory is not enough.
    QVERIFY(hux::ksafe::KProcess::checkApplicationSafe(QCoreApplication::applicationFilePath()));
    QVERIFY(!hux::ksafe::KProcess::checkApplicationSafe(QStringLiteral("/bin/sh")));
    const QString missing = QCoreApplication::applicationDirPath() + QStringLiteral("/no-such");
    QVERIFY(!hux::ksafe::KProcess::checkApplicationSafe(missing));
    QVERIFY(!hux::ksafe::KProcess::checkApplicationSafe(QString()));
    // The domain manager's own addresses pass the check the launcher callers make.
    QVERIFY(hux::ksafe::KProcess::checkUrl(KDomainMgr().getAccountUrl() + QStringLiteral("/x")));
}

QTEST_GUILESS_MAIN(TestProcessChecks)
#include "tst_processchecks.moc"
