#include "support/collectsimprocess.h"

#include "hux/kcmc.h"
#include "nuboipc/nuboipcendpoint.h"
#include "win/hosthome.h"
#include "zeqlite/knuboipclogincache.h"

#include <QSettings>
#include <QtTest>

namespace {

const int hostQuitAfterMs = 20000;

} // namespace

// The identity verification dialog in the stand-in host, closed with its title bar's close
// button: one usage event reaches the stand-in collection server as a GET, and its record says
// the verification was not finished.
class TestIdentityCollect : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void closingSendsOneEvent();

private:
    QTemporaryDir dir;
    QProcess sim;
    CollectSimProcess collector;
};

void TestIdentityCollect::initTestCase()
{
    QVERIFY(QDir(win::hostHomeDir()).removeRecursively());
    hux::kcmc::setForTest(
        QStringLiteral("UserSecureIdentityVerify"), QStringLiteral("support"), true);
    KNuboIpcLoginCache login;
    login.userId = QStringLiteral("1001");
    login.isLogined = true;
    QVERIFY(saveLoginCache(login));

    const QString seed = dir.filePath(QStringLiteral("seed.json"));
    QFile seedFile(seed);
    QVERIFY(seedFile.open(QIODevice::WriteOnly));
    seedFile.write(R"({ "nuboVersion": "11.3.0.9",
        "user": { "id": "1001", "name": "Sample User", "loggedIn": true, "verified": false },
        "files": [], "links": [], "groups": [], "shareFolders": [] })");
    seedFile.close();
    sim.setProcessChannelMode(QProcess::MergedChannels);
    sim.start(QDir(qEnvironmentVariable("MARLO_BIN_DIR")).filePath(QStringLiteral("nubo-sim")),
        { QStringLiteral("--seed"), seed });
    QVERIFY(sim.waitForStarted(5000));
    QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(nuboipc::serverName()), 5000);

    QVERIFY2(collector.start().isEmpty(), "collect-sim");
    QSettings hosts(
        win::hostHomeFile(QStringLiteral("settings/infocollect.ini")), QSettings::IniFormat);
    hosts.setValue(QStringLiteral("hosts/share"), collector.hostText());
}

void TestIdentityCollect::cleanupTestCase()
{
    if (sim.state() != QProcess::NotRunning) {
        sim.kill();
        sim.waitForFinished(5000);
    }
}

void TestIdentityCollect::closingSendsOneEvent()
{
    QProcess host;
    host.start(QDir(qEnvironmentVariable("MARLO_BIN_DIR")).filePath(QStringLiteral("marlo-host")),
        { QStringLiteral("--export"), QStringLiteral("showUserIdentityVerifyDialog"),
            QStringLiteral("--app"), QStringLiteral("notepad"), QStringLiteral("--click"),
            QStringLiteral("closeButton@3000"), QStringLiteral("--quit-after"),
            QString::number(hostQuitAfterMs) });
    QVERIFY2(host.waitForFinished(hostQuitAfterMs + 10000), qPrintable(host.errorString()));
    const QString output = QString::fromUtf8(host.readAllStandardOutput());
    QCOMPARE(host.exitCode(), 0);
    QVERIFY2(output.contains(QStringLiteral("shown KUserSecureIdentityDlg")), qPrintable(output));

    QVERIFY(collector.waitForRequests(1));
    const QStringList records = collector.records();
    QCOMPARE(records.size(), 1);
    QVERIFY2(records.first().contains(QStringLiteral("&p1=1001&")
                 + QStringLiteral("p2=8.1.0.X&p3=&p4=newshare_identity"
                                  "&p5=notepad&p6=0&p7=0&pnum=8"
                                  "&action=share_file")),
        qPrintable(records.first()));
    QVERIFY(collector.requests().first().startsWith(
        QStringLiteral("GET /orvixv6internet/infos.ads?v=D1S1E2&d=")));
}

QTEST_GUILESS_MAIN(TestIdentityCollect)
#include "tst_identitycollect.moc"
