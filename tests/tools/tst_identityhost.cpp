#include "support/boundedwait.h"
#include "support/hostprocess.h"
#include "support/nubosimprocess.h"
#include "support/signedincloud.h"

#include "win/hosthome.h"

#include <QElapsedTimer>
#include <QtTest>

namespace {

// The longest the host may run; a dialog that the page did not close keeps it until then.
const int hostQuitAfterMs = 30000;
const int finishedWithinMs = 20000;

} // namespace

// The identity verification dialog on the real web engine, opened by the stand-in host for an
// unverified user of the stand-in cloud process, closed by its page's "identityFinish".
class TestIdentityHost : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void pageFinishesTheVerification();

private:
    QTemporaryDir dir;
    NuboSimProcess sim;
};

void TestIdentityHost::initTestCase()
{
    const QString error = SignedInCloud::start(sim, dir.path(), false);
    QVERIFY2(error.isEmpty(), qPrintable(error));
}

void TestIdentityHost::pageFinishesTheVerification()
{
    // Only the stand-in verification page is finished, after its help link; the local error
    // page would not be.
    const QString script = QStringLiteral(
        "if (location.pathname.endsWith('/usersecurecenter/identityverify.html')"
        " && new URLSearchParams(location.search).get('from') === 'foliaweb-folia-web-share') {"
        " document.getElementById('jsGotoUrl').click();"
        " document.getElementById('identityFinish').click(); }");
    QElapsedTimer running;
    running.start();
    const HostProcess::Result host = HostProcess::run(
        { QStringLiteral("--export"), QStringLiteral("showUserIdentityVerifyDialog"),
            QStringLiteral("--app"), QStringLiteral("notepad"), QStringLiteral("--page-script"),
            script, QStringLiteral("--quit-after"), QString::number(hostQuitAfterMs) },
        hostQuitAfterMs + 10000);
    QVERIFY2(host.finished, qPrintable(host.error));
    const QString &output = host.output;
    QCOMPARE(host.exitCode, 0);
    QVERIFY2(output.contains(QStringLiteral("shown KUserSecureIdentityDlg")), qPrintable(output));
    QVERIFY2(running.elapsed() < finishedWithinMs, qPrintable(output));
    const QString help = QStringLiteral("https://account.orvix.example/help/realname");
    QVERIFY2(output.contains(QStringLiteral("opened ") + help), qPrintable(output));
    QFile opened(win::hostHomeFile(QStringLiteral("logs/opened-urls.log")));
    QVERIFY(opened.open(QIODevice::ReadOnly));
    QCOMPARE(QString::fromUtf8(opened.readAll()), help + QLatin1Char('\n'));

    const QRegularExpression redirect(
        QStringLiteral(R"(redirect \[https://account\.orvix\.example/v1/realname\?cb=.*\] -> ok)"));
    QString simLog;
    MARLO_TRY_VERIFY2((simLog += sim.takeLog()).contains(redirect), qPrintable(simLog),
        BoundedWait::defaultTimeoutMs);
}

QTEST_GUILESS_MAIN(TestIdentityHost)
#include "tst_identityhost.moc"
