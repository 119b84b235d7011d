/*
 * Does one job per start, chosen from the command line: records a launch request, looks up an
 * export of libmarlo.so, runs one, sends the module fixed demo messages, or prints help. A
 * short-lived QCoreApplication reads the arguments first, and jobs that need no display end inside
 * that block. Otherwise KCoreApplication is created, the module is loaded, and the parser filled
 * earlier picks between export, demo and help. The exit code carries the outcome.
 */
#include "core/khostmessagecallback.h"
#include "hostexportcommand.h"
#include "hostlaunchcommand.h"
#include "hostoptions.h"
#include "hosturlopener.h"
#include "textfitcheck.h"
#include "win/wintypes.h"
#include "zeqlite/kcoreapplication.h"

#include <QCommandLineParser>
#include <QDir>
#include <QLibrary>
#include <QTextStream>

namespace {

// A command line the host refuses, as most command-line tools report it.
const int usageExitCode = 2;

using AcceptHostMessageFunction
    = int (*)(void *, void *, const WCHAR *, void *, KHostMessageCallback *);

class CountingCallback : public KHostMessageCallback
{
public:
    // A plain count is enough: the demo reads it right after the call returns.
    void notify() override { ++count; }
    int count = 0;
};

using hostoptions::out;

// Prints each answer without judging it, so the result is 1 only when the export is missing.
int runDemo(QLibrary &module)
{
    // Nothing checks this cast: the alias must match the export's real signature.
    auto accept = reinterpret_cast<AcceptHostMessageFunction>(module.resolve("AcceptHostMessage"));
    if (!accept) {
        out() << "AcceptHostMessage: missing" << Qt::endl;
        return 1;
    }
    const QStringList messages = {
        QStringLiteral("OrvixHost:DoStateTransfer"),
        QStringLiteral("OrvixHost:DoUpgrade"),
        QStringLiteral("OrvixHost:QueryStateTransfer"),
        QStringLiteral("OrvixHost:QueryUpgrade"),
        QStringLiteral("OrvixHost:QueryProcessExit"),
        QStringLiteral("OrvixHost:Restart"),
        QStringLiteral("OtherHost:QueryUpgrade"),
    };
    for (const QString &message : messages) {
        // A new counter for each message, so the printed count belongs to that message alone.
        CountingCallback callback;
        // utf16() points into message, which outlives the call; the cast relies on WCHAR being 16
        // bits wide.
        const int answer = accept(
            nullptr, nullptr, reinterpret_cast<const WCHAR *>(message.utf16()), nullptr, &callback);
        out() << "AcceptHostMessage \"" << message << "\" -> " << answer
              << " callbacks=" << callback.count << Qt::endl;
    }
    return 0;
}

// Relative to the executable, not the working directory, so an application object must exist
// before this is called.
QString modulePath()
{
    return QDir(QCoreApplication::applicationDirPath())
        .absoluteFilePath(QStringLiteral("../lib/libmarlo.so"));
}

// Whether the module has the export; a look-up needs no display.
int lookUpExport(const QString &name)
{
    QLibrary module(modulePath());
    if (!module.load()) {
        out() << "cannot load libmarlo.so: " << module.errorString() << Qt::endl;
        return 1;
    }
    const bool found = module.resolve(name.toLatin1().constData()) != nullptr;
    out() << name << ": " << (found ? "found" : "missing") << Qt::endl;
    return found ? 0 : 1;
}

} // namespace

int main(int argc, char **argv)
{
    QCommandLineParser parser;
    hostoptions::Result parsed;
    bool checkText = false;
    {
        // Reads the command line without a display, so that --help, a refusal and a look-up
        // need none.
        QCoreApplication reader(argc, argv);
        // A copy of the arguments: takeOption() removes its flag here, before the launch test and
        // the parser see the list.
        QStringList arguments = QCoreApplication::arguments();
        checkText = TextFitCheck::takeOption(arguments);
        // Started as the suite's launcher: what it was asked to open is only written down.
        if (hostlaunch::isLaunchCommand(arguments.mid(1))) {
            const hostlaunch::Result launch = hostlaunch::read(arguments.mid(1));
            if (launch.opened.isEmpty()) {
                QTextStream(stderr) << "marlo-host: " << launch.error << Qt::endl;
                return usageExitCode;
            }
            HostUrlOpener::record(launch.opened);
            return 0;
        }
        // A bare look-up ends in this block; one that also wants a call or the text check goes on
        // to the full application.
        parsed = hostoptions::parse(parser, arguments);
        if (parsed.outcome == hostoptions::Outcome::Run && parser.isSet(QStringLiteral("export"))
            && !hostoptions::wantsCall(parser) && !checkText)
            return lookUpExport(parser.value(QStringLiteral("export")));
    }
    if (parsed.outcome == hostoptions::Outcome::Help) {
        out() << parsed.message << TextFitCheck::helpText() << hostexport::helpText();
        return 0;
    }
    if (parsed.outcome == hostoptions::Outcome::Refused) {
        QTextStream(stderr) << "marlo-host: " << parsed.message << Qt::endl;
        return usageExitCode;
    }
    // Qt sees only the program name: every option on the command line is the host's.
    int qtArgc = 1;
    KCoreApplication app(qtArgc, argv);
    const HostUrlOpener urlOpener;

    QLibrary module(modulePath());
    if (!module.load()) {
        out() << "cannot load libmarlo.so: " << module.errorString() << Qt::endl;
        return 1;
    }
    if (parser.isSet(QStringLiteral("export"))) {
        // Built before the run so that its timer can fire during it. With a cut text reported, a
        // run result of 0 becomes 3, while a result of 1 stays 1.
        TextFitCheck textCheck(checkText);
        return textCheck.finish(hostexport::run(module, parser));
    }
    if (parser.isSet(QStringLiteral("demo")))
        return runDemo(module);
    out() << parser.helpText() << TextFitCheck::helpText() << hostexport::helpText();
    return 0;
}
