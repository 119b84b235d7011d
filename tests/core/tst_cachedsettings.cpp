/*
 * Checks that plugin flags and the debug-log switch keep the value of their first read for the
 * life of the process, and that a debug line reaches standard error. Because of that caching, one
 * process can observe just one value of the switch. The table of stored values therefore starts
 * this same executable once per row with a special argument, and `main` then prints the switch as
 * 1 or 0 instead of running the tests.
 */
#include "core/settingsreaders.h"
#include "hoststorewriter.h"

#include <QProcess>
#include <QTemporaryFile>
#include <QtTest>

#include <cstdio>
#include <cstring>
#include <unistd.h>

namespace {

const char probeArgument[] = "--print-debug-log-switch";
// Ends in the bar that `hoststorewriter::write` looks for, so a test appends a value name, an
// equals sign and the value.
const QString pluginKey
    = QStringLiteral("reg:HKEY_CURRENT_USER\\Software\\Corvane\\Vuviro\\6.0\\plugins\\marlo|");

// Runs this program again in a fresh process, which prints the debug-log switch it reads.
QString debugLogSwitchOfNewProcess()
{
    QProcess probe;
    probe.start(QCoreApplication::applicationFilePath(), { QString::fromLatin1(probeArgument) });
    // Also false when the process can't start. The text returned then equals neither "1" nor "0",
    // so the comparison in the test fails.
    if (!probe.waitForFinished(30000))
        return QStringLiteral("timeout");
    return QString::fromLatin1(probe.readAllStandardOutput()).trimmed();
}

} // namespace

class TestCachedSettings : public QObject
{
    Q_OBJECT

private slots:
    void pluginFlagsAreReadOnce();
    void debugLogSwitchIsReadOnce();
    void debugLogSwitchValues_data();
    void debugLogSwitchValues();
    void debugLogLineGoesToDebuggerOutput();
};

void TestCachedSettings::pluginFlagsAreReadOnce()
{
    hoststorewriter::clearHostHome();
    QVERIFY(hoststorewriter::write(QStringLiteral("plugins:marlo/showSharingCanceledDlg=false")));
    QCOMPARE(showSharingCanceledDlg(), false);
    QCOMPARE(openFileLocationOnOriginalWindow(), true);

    // Both stored flags now contradict what was read above; the second had no stored value then
    // and was kept as true.
    QVERIFY(hoststorewriter::writeAll({ "plugins:marlo/showSharingCanceledDlg=true",
        "plugins:marlo/openFileLocationOnOriginalWindow=false" }));
    QCOMPARE(showSharingCanceledDlg(), false);
    QCOMPARE(openFileLocationOnOriginalWindow(), true);
}

void TestCachedSettings::debugLogSwitchIsReadOnce()
{
    hoststorewriter::clearHostHome();
    QVERIFY(hoststorewriter::write(pluginKey + "DbgLog=true"));
    QCOMPARE(isDebugLogEnabled(), true);
    QVERIFY(hoststorewriter::write(pluginKey + "DbgLog=false"));
    QCOMPARE(isDebugLogEnabled(), true);
}

void TestCachedSettings::debugLogSwitchValues_data()
{
    QTest::addColumn<QStringList>("stored");
    QTest::addColumn<QString>("expected");

    QTest::newRow("true") << QStringList { pluginKey + "DbgLog=true" } << "1";
    QTest::newRow("True") << QStringList { pluginKey + "DbgLog=True" } << "0";
    QTest::newRow("true with more") << QStringList { pluginKey + "DbgLog=true " } << "0";
    // The value is "true" followed by 500 more characters, 504 in total.
    QTest::newRow("over the size limit")
        << QStringList { pluginKey + "DbgLog=true" + QString(500, QLatin1Char('x')) } << "0";
    QTest::newRow("other value only") << QStringList { pluginKey + "Other=true" } << "0";
    QTest::newRow("no key") << QStringList() << "0";
    QTest::newRow("machine-wide key") << QStringList {
        "reg:HKEY_LOCAL_MACHINE\\Software\\Corvane\\Vuviro\\6.0\\plugins\\marlo|DbgLog=true"
    } << "0";
}

void TestCachedSettings::debugLogSwitchValues()
{
    QFETCH(QStringList, stored);
    QFETCH(QString, expected);

    hoststorewriter::clearHostHome();
    QVERIFY(hoststorewriter::writeAll(stored));
    QCOMPARE(debugLogSwitchOfNewProcess(), expected);
}

void TestCachedSettings::debugLogLineGoesToDebuggerOutput()
{
    QTemporaryFile capture;
    QVERIFY(capture.open());
    // Text already buffered must go to the real standard error before the descriptor is swapped.
    std::fflush(stderr);
    const int savedStderr = dup(STDERR_FILENO);
    QVERIFY(savedStderr >= 0);
    dup2(capture.handle(), STDERR_FILENO);
    writeDebugLog(QStringLiteral("opened %1 \u00e9"));
    // The line must reach the file before the old descriptor returns. No check stands between the
    // two swaps, since a failing one would return early and leave standard error redirected.
    std::fflush(stderr);
    dup2(savedStderr, STDERR_FILENO);
    close(savedStderr);

    capture.seek(0);
    QCOMPARE(QString::fromUtf8(capture.readAll()), QStringLiteral("[marlo] opened %1 \u00e9\n"));
}

int main(int argc, char **argv)
{
    // Handled before QCoreApplication and QTest see the arguments, so the probe prints the digit
    // and no test report.
    if (argc == 2 && std::strcmp(argv[1], probeArgument) == 0) {
        std::printf("%d\n", isDebugLogEnabled() ? 1 : 0);
        return 0;
    }
    QCoreApplication app(argc, argv);
    TestCachedSettings test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_cachedsettings.moc"
