#include "support/collectsimprocess.h"
#include "support/hostprocess.h"
#include "support/nubosimprocess.h"
#include "support/signedincloud.h"

#include "win/hosthome.h"

#include <QElapsedTimer>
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
    void closingSendsOneEvent();
    void unansweredEventDoesNotHoldTheHost();

private:
    // The stand-in host opens the dialog; its title bar's close button is clicked.
    void runHostClosingTheDialog();

    QTemporaryDir dir;
    NuboSimProcess sim;
    CollectSimProcess collector;
};

void TestIdentityCollect::initTestCase()
{
    const QString error = SignedInCloud::start(sim, dir.path(), false);
    QVERIFY2(error.isEmpty(), qPrintable(error));

    QVERIFY2(collector.start().isEmpty(), "collect-sim");
    QSettings hosts(
        win::hostHomeFile(QStringLiteral("settings/infocollect.ini")), QSettings::IniFormat);
    hosts.setValue(QStringLiteral("hosts/share"), collector.hostText());
}

void TestIdentityCollect::runHostClosingTheDialog()
{
    const HostProcess::Result host = HostProcess::run(
        { QStringLiteral("--export"), QStringLiteral("showUserIdentityVerifyDialog"),
            QStringLiteral("--app"), QStringLiteral("notepad"), QStringLiteral("--click"),
            QStringLiteral("closeButton@3000"), QStringLiteral("--quit-after"),
            QString::number(hostQuitAfterMs) },
        hostQuitAfterMs + 10000);
    QVERIFY2(host.finished, qPrintable(host.error));
    QCOMPARE(host.exitCode, 0);
    QVERIFY2(host.output.contains(QStringLiteral("shown KUserSecureIdentityDlg")),
        qPrintable(host.output));
}

void TestIdentityCollect::closingSendsOneEvent()
{
    runHostClosingTheDialog();
    if (QTest::currentTestFailed())
        return;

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

void TestIdentityCollect::unansweredEventDoesNotHoldTheHost()
{
    CollectSimProcess silent;
    QVERIFY(silent.start({ QStringLiteral("--no-answer") }).isEmpty());
    QSettings hosts(
        win::hostHomeFile(QStringLiteral("settings/infocollect.ini")), QSettings::IniFormat);
    hosts.setValue(QStringLiteral("hosts/share"), silent.hostText());
    hosts.sync();
    QElapsedTimer running;
    running.start();
    runHostClosingTheDialog();
    if (QTest::currentTestFailed())
        return;
    // The host ends with its dialog, not at its quit time, while the GET is still unanswered.
    QVERIFY(running.elapsed() < hostQuitAfterMs);
    QVERIFY(silent.waitForRequests(1));
    QVERIFY(silent.records().first().contains(QStringLiteral("p4=newshare_identity")));
}

QTEST_GUILESS_MAIN(TestIdentityCollect)
#include "tst_identitycollect.moc"
