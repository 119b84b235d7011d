#include <QProcess>
#include <QProcessEnvironment>
#include <QtTest>

namespace {

// The child's time-out: just past the watchdog's lead, so that it reports at once.
const char childTimeoutSeconds[] = "16";
const int childWaitMs = 4000;
const int childFinishTimeoutMs = 60000;
const char childMarker[] = "MARLO_WATCHDOG_CHILD";

} // namespace

// The watchdog that every test executable carries: a test still running shortly before its
// time-out prints the test function and every thread's stack.
class TestTestWatchdog : public QObject
{
    Q_OBJECT
private slots:
    void reportsTheRunningFunctionAndStacks_data();
    void reportsTheRunningFunctionAndStacks();
    void waitsPastTheWatchdog();
};

void TestTestWatchdog::reportsTheRunningFunctionAndStacks_data()
{
    QTest::addColumn<bool>("debuggerFound");
    QTest::newRow("with the debugger") << true;
    QTest::newRow("without a debugger") << false;
}

void TestTestWatchdog::reportsTheRunningFunctionAndStacks()
{
    QFETCH(bool, debuggerFound);
    if (qEnvironmentVariableIsSet(childMarker))
        QSKIP("the child runs only the waiting function");
    QProcess child;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QString::fromLatin1(childMarker), QStringLiteral("1"));
    environment.insert(
        QStringLiteral("MARLO_TEST_TIMEOUT_S"), QString::fromLatin1(childTimeoutSeconds));
    if (!debuggerFound)
        environment.insert(QStringLiteral("PATH"), QStringLiteral("/nonexistent"));
    child.setProcessEnvironment(environment);
    child.setProcessChannelMode(QProcess::MergedChannels);
    child.start(
        QCoreApplication::applicationFilePath(), { QStringLiteral("waitsPastTheWatchdog") });
    QVERIFY(child.waitForFinished(childFinishTimeoutMs));
    const QString output = QString::fromLocal8Bit(child.readAll());
    QVERIFY2(output.contains(QStringLiteral("in test function waitsPastTheWatchdog")),
        qPrintable(output));
    // The main thread's stack, printed while the function still waits, shows the wait.
    const int report = output.indexOf(QStringLiteral("watchdog: still running"));
    const int passed
        = output.indexOf(QStringLiteral("PASS   : TestTestWatchdog::waitsPastTheWatchdog"));
    const QString stacks = output.mid(report, passed - report);
    QVERIFY2(report >= 0 && passed > report && stacks.contains(QStringLiteral("qWait")),
        qPrintable(output));
    QCOMPARE(stacks.contains(QStringLiteral("Thread 1 ")), debuggerFound);
    QCOMPARE(child.exitCode(), 0);
}

void TestTestWatchdog::waitsPastTheWatchdog()
{
    if (!qEnvironmentVariableIsSet(childMarker))
        QSKIP("run by reportsTheRunningFunctionAndStacks in a child");
    QTest::qWait(childWaitMs); // Still waiting when the watchdog reports.
}

QTEST_GUILESS_MAIN(TestTestWatchdog)
#include "tst_testwatchdog.moc"
