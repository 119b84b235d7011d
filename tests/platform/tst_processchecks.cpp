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
    void checkApplicationSafe();
};

void TestProcessChecks::initTestCase()
{
    QDir(win::hostHomeDir()).removeRecursively();
    QDir().mkpath(win::hostHomeFile(QStringLiteral("settings")));
    // A company installation's own drive address beside the built-in cloud domain.
    QSettings store(
        win::hostHomeFile(QStringLiteral("settings/domains.ini")), QSettings::IniFormat);
    store.setValue(QStringLiteral("domains/drive"), QStringLiteral("https://cloud.corp.test"));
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

    QTest::newRow("look-alike suffix") << "https://cloud.corp.test.evil/" << false;
    QTest::newRow("look-alike cloud suffix") << "https://docs.orvix.example.evil/" << false;
    QTest::newRow("look-alike prefix") << "https://evilorvix.example/" << false;
    QTest::newRow("plain http") << "http://docs.orvix.example/" << false;
    QTest::newRow("other https host") << "https://example.net/" << false;
    QTest::newRow("javascript") << "javascript:alert(1)" << false;
    QTest::newRow("file") << "file:///etc/passwd" << false;
    QTest::newRow("userinfo") << "https://docs.orvix.example@evil.test/" << false;
    QTest::newRow("userinfo before cloud host") << "https://evil.test@docs.orvix.example/" << false;
    QTest::newRow("encoded at") << "https://docs.orvix.example%40evil.test/" << false;
    QTest::newRow("encoded host") << "https://docs%2eorvix.example/" << false;
    QTest::newRow("backslash authority") << "https://evil.test\\@docs.orvix.example/" << false;
    QTest::newRow("blank in address") << "https://docs.orvix.example/ /x" << false;
    QTest::newRow("line break") << "https://docs.orvix.example/\n/velmar" << false;
    QTest::newRow("no host") << "https:///path" << false;
    QTest::newRow("suite scheme alone") << "zeqnubo://" << false;
    QTest::newRow("suite scheme with blank") << "zeqnubo://cmd=a /velmar" << false;
    QTest::newRow("empty") << QString() << false;
}

void TestProcessChecks::checkUrl()
{
    QFETCH(QString, url);
    QFETCH(bool, accepted);
    QCOMPARE(hux::ksafe::KProcess::checkUrl(url), accepted);
}

void TestProcessChecks::checkApplicationSafe()
{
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
