/*
 * Launches marlo-host with many argument lists and judges each run by its text, exit code or
 * running time. commandLine() takes its cases from a table that also picks the display the process
 * gets, while the other tests build their own environment. The help text is treated as data:
 * export names read out of it are handed back to the host to be looked up. Waiting for the host to
 * end is bounded by one shared limit, so a run that hangs turns into a failure.
 */
#include <QDir>
#include <QProcess>
#include <QProcessEnvironment>
#include <QtTest>

// The stand-in host's command line, as a process: every option reaches the host (none is taken
// by Qt), a bad value is refused with its message, and no run hangs.
class TestHostOptions : public QObject
{
    Q_OBJECT

public:
    // Offscreen needs no X server, X11 uses the one this test was started with, and None takes
    // DISPLAY away.
    enum class Display { Offscreen, X11, None };
    // Registers the enum with Qt's type system, which addColumn<Display>() and QFETCH need to
    // carry it through the table.
    Q_ENUM(Display)

private slots:
    void commandLine_data();
    void commandLine();
    void firstShowSettingNamesItsDialogs();
    void helpNamesExportsAndOptionsThatExist();
    void quitAfterWaitsForTheFirstWindow();
};

// Longer than any run here, so that a host that waits for ever fails instead of stalling.
const int hostRunLimitMs = 20000;
// Longer than the host's wait for a window after the export returned.
const int quitAfterMs = 8000;

void TestHostOptions::commandLine_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<Display>("display");
    // In these rows 0 is success, 2 a refused command line, and 1 an export that is missing or
    // cannot be called.
    QTest::addColumn<int>("exitCode");
    // A piece of text to be found anywhere in the host's output, not the whole of it.
    QTest::addColumn<QString>("output");

    const QString identity = QStringLiteral("showUserIdentityVerifyDialog");
    QTest::newRow("help without a display")
        << QStringList { "--help" } << Display::None << 0 << "--quit-after <MS>";
    QTest::newRow("negative quit-after")
        << QStringList { "--export", identity, "--quit-after", "-5" } << Display::Offscreen << 2
        << "marlo-host: --quit-after takes a number of milliseconds, 0 or more, not \"-5\"";
    QTest::newRow("non-numeric quit-after") << QStringList { "--export", identity, "--quit-after",
        "abc" } << Display::Offscreen << 2 << "not \"abc\"";
    // An empty value counts as no value: the option is present, yet the run ends with 2 before the
    // export is called.
    QTest::newRow("empty file") << QStringList { "--export", "showFileSharingDlg", "--file", "" }
                                << Display::Offscreen << 2 << "--file needs a PATH";
    // Only looked up: the module is loaded, no window is made.
    QTest::newRow("look-up without a display")
        << QStringList { "--export", "PreloadBrowserContainer" } << Display::None << 0
        << "PreloadBrowserContainer: found\n";
    // The missing name is reported in the same form as a found one; only the word and the exit
    // code differ.
    QTest::newRow("look-up of a missing export without a display") << QStringList { "--export",
        "noSuchExport" } << Display::None << 1 << "noSuchExport: missing\n";
    QTest::newRow("unknown option")
        << QStringList { "--bogus" } << Display::None << 2 << "Unknown option 'bogus'";
    // Refused with no display to use, so the arguments have to be checked before any window system
    // is needed.
    QTest::newRow("stray argument") << QStringList { "--export", identity, "extra" }
                                    << Display::None << 2 << "unexpected argument \"extra\"";
    QTest::newRow("export not callable")
        << QStringList { "--export", "setName", "--file", "/tmp/a.docx" } << Display::Offscreen << 1
        << "setName: not callable";
    // The identity dialog opens only where the cloud asks for it: the host quits by itself.
    QTest::newRow("export opening no window") << QStringList { "--export", identity, "--app",
        "notepad" } << Display::Offscreen << 0 << identity + " -> 0";
    // The preload exports: one that takes no value is called with --call.
    QTest::newRow("pool filled") << QStringList { "--export", "createPreloadShareDlg", "--call" }
                                 << Display::Offscreen << 0 << "createPreloadShareDlg -> 0";
    // Nothing in this row fills the pool, and finding it empty still counts as success.
    QTest::newRow("no prepared container")
        << QStringList { "--export", "GetBrowserContainer", "--page-key", "SharePage" }
        << Display::Offscreen << 0 << "GetBrowserContainer SharePage: none queued";
    QTest::newRow("empty page key")
        << QStringList { "--export", "PreloadBrowserContainer", "--page-key", "" }
        << Display::Offscreen << 2 << "--page-key needs a KEY";
    // Qt on X11 would take --name and --title as its own, leaving no option that calls.
    QTest::newRow("X11 names reach the export") << QStringList { "--export", identity, "--name",
        "Plans", "--title", "Sent", "--app", "notepad" }
                                                << Display::X11 << 0 << identity + " -> 0";

    // Started as the suite's launcher, as the add-on starts it: what it was asked to open is
    // written down, by arguments or as one command text.
    QTest::newRow("launcher: page browser") << QStringList {
        "/velmar", "plugin://pageBrowser?aHR0cHM6Ly9kb2NzLm9ydml4LmV4YW1wbGUvYQ==", "/:showtofront"
    } << Display::None << 0 << "opened https://docs.orvix.example/a\n";
    QTest::newRow("launcher: one command text")
        << QStringList { "/velmar plugin://pageCloudDocs?url=https%3A%2F%2Fdocs.orvix.example%2Fx"
                         " /:showtofront" }
        << Display::None << 0 << "opened https://docs.orvix.example/x\n";
    // Here the text after "?" is expected back unchanged, unlike in the pageBrowser rows.
    QTest::newRow("launcher: start page")
        << QStringList { "/velmar plugin://pageStartPage?eyJhIjoxfQ==" } << Display::None << 0
        << "opened plugin://pageStartPage?eyJhIjoxfQ==\n";
    QTest::newRow("launcher: transfer record")
        << QStringList { "/nubodesk /orvixbox /tab:MsgChannel /from:shareDlg" } << Display::None
        << 0 << "opened /nubodesk /orvixbox /tab:MsgChannel /from:shareDlg\n";
    // The token's value must not reach the output, while type, cmd and ext around it stay
    // readable.
    QTest::newRow("launcher: launch token hidden")
        << QStringList { "/velmar",
               "plugin://pageBrowser?"
               "emVxbnVibzovL3R5cGU9emVxbGF1bmNoJmNtZD1ZdyZ0b2tlbj01ZWNyZXQmZXh0PWUzMA==" }
        << Display::None << 0 << "opened zeqnubo://type=zeqlaunch&cmd=Yw&token=<hidden>&ext=e30\n";
    QTest::newRow("launcher: no page") << QStringList { "/velmar" } << Display::None << 2
                                       << "marlo-host: /velmar takes a plugin:// page";
    QTest::newRow("launcher: not an address")
        << QStringList { "/velmar", "plugin://pageBrowser?%%%" } << Display::None << 2
        << "marlo-host: pageBrowser needs an address";
    // A word after the page is refused with the same message as a missing page, although
    // "/:showtofront" is accepted in that place above.
    QTest::newRow("launcher: stray word")
        << QStringList { "/velmar", "plugin://pageBrowser?aGk=", "extra" } << Display::None << 2
        << "marlo-host: /velmar takes a plugin:// page";
    QTest::newRow("launcher: other program") << QStringList { "/other", "x" } << Display::None << 2
                                             << "marlo-host: not a launcher command: \"/other\"";
}

void TestHostOptions::commandLine()
{
    QFETCH(QStringList, arguments);
    QFETCH(Display, display);
    QFETCH(int, exitCode);
    QFETCH(QString, output);

    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // Only the X11 row is skipped where there is no X server; the offscreen and display-less rows
    // still run.
    if (display == Display::X11 && !environment.contains(QStringLiteral("DISPLAY")))
        QSKIP("needs an X display");
    if (display == Display::None)
        environment.remove(QStringLiteral("DISPLAY"));
    // None gets xcb as well. Without DISPLAY that platform cannot start, so a host that created a
    // GUI application in such a row would abort and fail the row.
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"),
        display == Display::Offscreen ? QStringLiteral("offscreen") : QStringLiteral("xcb"));

    QProcess host;
    host.setProcessEnvironment(environment);
    host.start(QDir(qEnvironmentVariable("MARLO_BIN_DIR")).filePath(QStringLiteral("marlo-host")),
        arguments);
    // Separates a program that is missing or cannot be run from one that starts and then hangs.
    QVERIFY(host.waitForStarted(5000));
    // After kill() the second wait collects the ended process, so the QProcess is not destroyed
    // while its program is still running.
    if (!host.waitForFinished(hostRunLimitMs)) {
        host.kill();
        host.waitForFinished(5000);
        QFAIL("the host did not quit");
    }
    // Both channels are joined, so a row need not say where its text is printed. The order is all
    // standard output first, then all errors, not the order of writing.
    const QString text
        = QString::fromUtf8(host.readAllStandardOutput() + host.readAllStandardError());
    // Checked ahead of the exit code, which means nothing after a crash. The text comes next
    // because its failure message shows what the host said.
    QCOMPARE(host.exitStatus(), QProcess::NormalExit);
    QVERIFY2(text.contains(output), qPrintable(text));
    QCOMPARE(host.exitCode(), exitCode);
}

void TestHostOptions::firstShowSettingNamesItsDialogs()
{
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.remove(QStringLiteral("DISPLAY"));
    QProcess host;
    host.setProcessEnvironment(environment);
    host.start(QDir(qEnvironmentVariable("MARLO_BIN_DIR")).filePath(QStringLiteral("marlo-host")),
        { QStringLiteral("--help") });
    QVERIFY(host.waitForFinished(hostRunLimitMs));
    // simplified() turns line breaks and indentation into single spaces, so a phrase that the help
    // wraps over two lines, such as "classic folder", is still found.
    const QString help = QString::fromUtf8(host.readAllStandardOutput()).simplified();
    const int at = help.indexOf(QLatin1String("--first-show-setting (call)"));
    QVERIFY2(at >= 0, qPrintable(help));
    // Cuts the help down to this one option, up to the " --" that follows. With the entry at 400
    // and the next " --" at 640, 240 characters are kept, and words from other options cannot
    // satisfy the checks below.
    const QString entry = help.mid(at, help.indexOf(QLatin1String(" --"), at + 1) - at);
    // The web dialogs, which the exports open by default, have no settings page to open on.
    for (const char *told :
        { "showFileSharingDlg", "showFolderSharingDlg", "classic folder", "web share", "ignore" })
        QVERIFY2(entry.contains(QLatin1String(told)), qPrintable(entry));
}

namespace {

// Returns only standard output; the exit code is dropped. QVERIFY and QFAIL leave their function
// without a value and so cannot be used here. A timeout, or a program that fails to start, returns
// a sentence instead, which then fails the caller's text check and shows up in its message.
QString runHost(const QStringList &arguments, QProcessEnvironment environment)
{
    QProcess host;
    host.setProcessEnvironment(environment);
    host.start(QDir(qEnvironmentVariable("MARLO_BIN_DIR")).filePath(QStringLiteral("marlo-host")),
        arguments);
    if (!host.waitForFinished(hostRunLimitMs)) {
        host.kill();
        host.waitForFinished(5000);
        return QStringLiteral("the host did not quit");
    }
    return QString::fromUtf8(host.readAllStandardOutput());
}

} // namespace

void TestHostOptions::helpNamesExportsAndOptionsThatExist()
{
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.remove(QStringLiteral("DISPLAY"));
    const QString help = runHost({ QStringLiteral("--help") }, environment);
    // Must be above 0, not just found, because the text in front of this heading is used as the
    // list of options.
    const int exportsAt = help.indexOf(QLatin1String("Exports it calls"));
    QVERIFY2(exportsAt > 0, qPrintable(help));
    const QString options = help.left(exportsAt);
    // The multiline option lets ^ and $ match at each line. From "  GetBrowserContainer:
    // --page-key" it captures the export's name and then the rest of the line, where the options
    // are named.
    const QRegularExpression entry(
        QStringLiteral("^  (\\w+): (.*)$"), QRegularExpression::MultilineOption);
    QStringList exports;
    for (auto match = entry.globalMatch(help.mid(exportsAt)); match.hasNext();) {
        const QRegularExpressionMatch line = match.next();
        exports << line.captured(1);
        // Every option named for an export is one the host takes.
        const QRegularExpression optionName(QStringLiteral("--[a-z-]+"));
        for (auto name = optionName.globalMatch(line.captured(2)); name.hasNext();) {
            const QString option = name.next().captured();
            // The spaces on both sides make this a whole-word match: without the last one,
            // "--file" would be satisfied by "--file-id".
            QVERIFY2(options.contains(QStringLiteral("  ") + option + QLatin1Char(' ')),
                qPrintable(line.captured(1) + QStringLiteral(" names ") + option));
        }
        // And the module has it.
        const QString found
            = runHost({ QStringLiteral("--export"), line.captured(1) }, environment);
        // Compares the full output, so an extra line also fails. The host is started once for each
        // export listed, which makes this test slower as the help grows.
        QCOMPARE(found, line.captured(1) + QStringLiteral(": found\n"));
    }
    // Guards the loop above, which would pass without checking anything if the pattern no longer
    // matched the help's layout.
    for (const char *name :
        { "showFileSharingDlg", "showFileSharingDlgCommon", "createPreloadShareDlg",
            "PreloadBrowserContainer", "GetBrowserContainer", "UninitPreLoadMoudle" })
        QVERIFY2(exports.contains(QLatin1String(name)), name);
}

void TestHostOptions::quitAfterWaitsForTheFirstWindow()
{
    // The identity dialog opens only where the cloud asks for it: no window comes, and the host
    // still waits the whole time it was given.
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    QElapsedTimer running;
    // Started before the process, so start-up time is included and the measured time can only be
    // longer than the host's own wait.
    running.start();
    const QString output
        = runHost({ QStringLiteral("--export"), QStringLiteral("showUserIdentityVerifyDialog"),
                      QStringLiteral("--app"), QStringLiteral("notepad"),
                      QStringLiteral("--quit-after"), QString::number(quitAfterMs) },
            environment);
    // Has to come before the time check: a host killed after 20000 ms would pass that one, but its
    // output is then the sentence from runHost().
    QVERIFY2(
        output.contains(QStringLiteral("showUserIdentityVerifyDialog -> 0")), qPrintable(output));
    QVERIFY2(running.elapsed() >= quitAfterMs, qPrintable(QString::number(running.elapsed())));
}

QTEST_GUILESS_MAIN(TestHostOptions)
#include "tst_hostoptions.moc"
