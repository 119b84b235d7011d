#include "core/khostmessagecallback.h"
#include "hostexportcommand.h"
#include "win/wintypes.h"
#include "zeqlite/kcoreapplication.h"

#include <QCommandLineParser>
#include <QDir>
#include <QLibrary>
#include <QTextStream>

namespace {

using AcceptHostMessageFunction = int (*)(void *, void *, const WCHAR *, void *,
                                          KHostMessageCallback *);

class CountingCallback : public KHostMessageCallback
{
public:
    void notify() override { ++count; }
    int count = 0;
};

QTextStream &out()
{
    static QTextStream stream(stdout);
    return stream;
}

int runDemo(QLibrary &module)
{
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
        CountingCallback callback;
        const int answer = accept(nullptr, nullptr,
                                  reinterpret_cast<const WCHAR *>(message.utf16()), nullptr,
                                  &callback);
        out() << "AcceptHostMessage \"" << message << "\" -> " << answer
              << " callbacks=" << callback.count << Qt::endl;
    }
    return 0;
}

} // namespace

int main(int argc, char **argv)
{
    KCoreApplication app(argc, argv);
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("Stand-in host that loads libmarlo.so"));
    parser.addHelpOption();
    const QCommandLineOption demo(QStringLiteral("demo"),
                                  QStringLiteral("Send the host lifecycle messages and exit."));
    const QCommandLineOption exportName(QStringLiteral("export"),
                                        QStringLiteral("Check that the module exports NAME."),
                                        QStringLiteral("NAME"));
    parser.addOption(demo);
    parser.addOption(exportName);
    // With any of these, --export calls the export instead of only looking it up.
    for (const QCommandLineOption &option : hostexport::options())
        parser.addOption(option);
    parser.process(app);

    QLibrary module(QDir(QCoreApplication::applicationDirPath())
                            .absoluteFilePath(QStringLiteral("../lib/libmarlo.so")));
    if (!module.load()) {
        out() << "cannot load libmarlo.so: " << module.errorString() << Qt::endl;
        return 1;
    }
    if (parser.isSet(exportName) && hostexport::wantsCall(parser))
        return hostexport::run(module, parser);
    if (parser.isSet(exportName)) {
        const QString name = parser.value(exportName);
        const bool found = module.resolve(name.toLatin1().constData()) != nullptr;
        out() << name << ": " << (found ? "found" : "missing") << Qt::endl;
        return found ? 0 : 1;
    }
    if (parser.isSet(demo))
        return runDemo(module);
    parser.showHelp(0);
}
