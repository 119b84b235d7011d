#include "support/nubosimprocess.h"

#include "nuboipc/nuboipcendpoint.h"
#include "win/hosthome.h"
#include "zeqlite/knuboipclogincache.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QSettings>
#include <QThread>
#include <QtTest>

#include <csignal>

// The cloud process as the stand-in host meets it, both as real processes: one that hangs
// (frozen with SIGSTOP) and several hosts that need it at once.
class TestCloudProcess : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void frozenCloudProcessFailsTheRequestInTime();
    void fiveLoggedOutRequestsShareOneCloudProcess();
    void startCommandLoginIsInPlaceOnceReachable();
};

namespace {

const QString sharedDocument = QStringLiteral("/home/user/Documents/report.docx");
// Longer than any request here takes, so that a host that waits for ever fails the test.
const int hostRunLimitMs = 40000;
const int simStartLimitMs = 10000;
// Starts that each race a host reaching the socket against the login of the start command.
const int loginRaceStarts = 10;

QProcess *startHost(QObject *parent, int quitAfterMs)
{
    auto *host = new QProcess(parent);
    host->setProcessChannelMode(QProcess::SeparateChannels);
    host->start(QDir(qEnvironmentVariable("MARLO_BIN_DIR")).filePath(QStringLiteral("marlo-host")),
        { QStringLiteral("--export"), QStringLiteral("showFileSharingDlg"),
            QStringLiteral("--file"), sharedDocument, QStringLiteral("--app"),
            QStringLiteral("notepad"), QStringLiteral("--quit-after"),
            QString::number(quitAfterMs) });
    return host;
}

// What the host printed; empty when it did not end in time.
QString hostOutput(QProcess *host)
{
    if (!host->waitForFinished(hostRunLimitMs)) {
        host->kill();
        host->waitForFinished(5000);
        return QString();
    }
    return QString::fromUtf8(host->readAllStandardOutput());
}

void stopStartedCloudProcess()
{
    QFile pidFile(win::hostHomeFile(QStringLiteral("nubo-sim.pid")));
    if (!pidFile.open(QIODevice::ReadOnly))
        return;
    const pid_t pid = pid_t(pidFile.readAll().trimmed().toLongLong());
    if (pid > 0) {
        ::kill(pid, SIGCONT);
        ::kill(pid, SIGTERM);
        QTest::qWaitFor([pid] { return ::kill(pid, 0) != 0; }, 5000);
    }
}

} // namespace

void TestCloudProcess::init()
{
    QDir(win::hostHomeDir()).removeRecursively();
    QDir().mkpath(win::hostHomeDir());
}

void TestCloudProcess::cleanup()
{
    stopStartedCloudProcess();
}

void TestCloudProcess::frozenCloudProcessFailsTheRequestInTime()
{
    QSettings(win::hostHomeFile(QStringLiteral("hostconfig.ini")), QSettings::IniFormat)
        .setValue(QStringLiteral("nuboipc/callTimeoutMs"), 1000);
    NuboSimProcess sim;
    const QString error
        = sim.start({ QStringLiteral("--command"), QStringLiteral("logintype:select") });
    QVERIFY2(error.isEmpty(), qPrintable(error));
    // Once it has ended its id is 0, and a signal to 0 would reach the whole test group.
    const pid_t simPid = pid_t(sim.processId());
    QVERIFY(simPid > 0);
    KNuboIpcLoginCache login;
    QTRY_VERIFY(loadLoginCache(login) && login.isLogined);

    // Frozen, the cloud process answers nothing: the method list fails, and the request ends
    // with the classic road's share dialog, long before the host quits.
    QCOMPARE(::kill(simPid, SIGSTOP), 0);
    QString output = hostOutput(startHost(this, 8000));
    QVERIFY2(output.contains(QRegularExpression(QStringLiteral("shown K(FileSharing|Share19)Dlg"))),
        qPrintable(output));

    QCOMPARE(::kill(simPid, SIGCONT), 0);
    output = hostOutput(startHost(this, 4000));
    QVERIFY2(output.contains(QStringLiteral("shown KNewFileShareDlg")), qPrintable(output));
}

void TestCloudProcess::fiveLoggedOutRequestsShareOneCloudProcess()
{
    const int hostCount = 5;
    QList<QProcess *> hosts;
    for (int i = 0; i < hostCount; ++i)
        hosts << startHost(this, 12000);
    for (QProcess *host : hosts) {
        const QString output = hostOutput(host);
        QVERIFY2(output.contains(QStringLiteral("shown KNewFileShareDlg")), qPrintable(output));
    }

    QFile simLog(win::hostHomeFile(QStringLiteral("logs/nubo-sim.log")));
    QVERIFY(simLog.open(QIODevice::ReadOnly));
    const QString log = QString::fromUtf8(simLog.readAll());
    QCOMPARE(log.count(QStringLiteral("nubo-sim: listening on")), 1);
    QCOMPARE(log.count(QStringLiteral("logged in\n")), 1);
}

void TestCloudProcess::startCommandLoginIsInPlaceOnceReachable()
{
    // Hosts read the login from its record, not over the socket: a host that reaches the socket
    // of a cloud process started with a login command must find the record written.
    const QString socketPath = nuboipc::serverName();
    for (int start = 0; start < loginRaceStarts; ++start) {
        QFile::remove(loginCacheFile());
        QProcess sim;
        sim.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        sim.start(QDir(qEnvironmentVariable("MARLO_BIN_DIR")).filePath(QStringLiteral("nubo-sim")),
            { QStringLiteral("--command"), QStringLiteral("logintype:select") });
        QVERIFY(sim.waitForStarted(simStartLimitMs));
        QElapsedTimer clock;
        clock.start();
        // Polled without a pause, as a host that starts at that moment would look.
        while (!QFile::exists(socketPath) && clock.elapsed() < simStartLimitMs)
            QThread::usleep(100);
        QVERIFY2(QFile::exists(socketPath), qPrintable(socketPath));
        KNuboIpcLoginCache login;
        const bool loggedIn = loadLoginCache(login) && login.isLogined;
        sim.kill();
        sim.waitForFinished(simStartLimitMs);
        QFile::remove(socketPath);
        QVERIFY2(loggedIn, qPrintable(QStringLiteral("start %1").arg(start)));
    }
}

QTEST_GUILESS_MAIN(TestCloudProcess)
#include "tst_cloudprocess.moc"
