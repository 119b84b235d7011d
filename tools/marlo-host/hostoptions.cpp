/*
 * Turns the host's arguments into a filled parser and a verdict: run, show help or refuse. One
 * table drives all of it: parse registers its rows with the parser, then walks them again to check
 * the values given, and wantsCall walks them to see whether a set option asks for a call. parse
 * has to come before wantsCall, which reads what parse left in the parser. Nothing here prints or
 * exits on a bad command line; the caller gets the text in the result's message.
 */
#include "hostoptions.h"

#include <QCommandLineParser>
#include <QList>
#include <QTextStream>

namespace hostoptions {

QTextStream &out()
{
    // Built on the first call and shared from then on, so callers write into one buffer and their
    // lines cannot overtake each other.
    static QTextStream stream(stdout);
    return stream;
}
namespace {

QString valueError(const Option &option, const QString &value)
{
    const QString name = QStringLiteral("--") + QLatin1String(option.name);
    // Tested before the number, so that an empty --quit-after is reported as empty and not as a
    // bad number.
    if (value.isEmpty())
        return QStringLiteral("%1 needs a %2, not an empty text").arg(name, option.valueName);
    if (option.value == Value::Milliseconds) {
        bool ok = false;
        // toInt clears ok for text that is no whole number and for one beyond the range of int:
        // "1500" and "0" pass, "1.5", "10s" and "3000000000" do not. "-5" converts, so the sign
        // needs its own test.
        const int ms = value.toInt(&ok);
        if (!ok || ms < 0)
            return QStringLiteral("%1 takes a number of milliseconds, 0 or more, not \"%2\"")
                .arg(name, value);
    }
    return {};
}

} // namespace

const QList<Option> &table()
{
    // Names must differ from each other and from "h" and "help", because the parser does not add
    // an option whose name is taken. A row of Value::None has no value name, and nothing reads it
    // there. The defaults named in the descriptions are help text only: the parser is not told of
    // them, so an option left out yields an empty value and the code that reads it has to supply
    // the default.
    static const QList<Option> options = {
        { "demo", Value::None, nullptr, "Send the host lifecycle messages and exit.", false },
        { "export", Value::Text, "NAME",
            "Check that the module exports NAME; with any option below marked (call), call it.",
            false },
        { "call", Value::None, nullptr,
            "(call) Call the export even when it takes no option, such as createPreloadShareDlg.",
            true },
        { "file", Value::Text, "PATH",
            "(call) Document or folder PATH (repeat it to send several files).", true },
        { "file-id", Value::Text, "ID", "(call) Cloud file id.", true },
        { "group-id", Value::Text, "ID", "(call) Cloud group id.", true },
        { "link-group-id", Value::Text, "ID", "(call) Link group id.", true },
        { "name", Value::Text, "NAME",
            "(call) Document or folder name (default: the file name of --file).", true },
        { "app", Value::Text, "APP", "(call) Calling application name (default: orvix).", true },
        { "type", Value::Text, "TYPE",
            "(call) Page type of showFolderSharingDlg20Plus (default: share).", true },
        { "source", Value::Text, "TEXT", "(call) Entry point text.", true },
        { "parent-id", Value::Text, "ID", "(call) Parent folder id (default: 0).", true },
        { "parent-path", Value::Text, "PATH", "(call) Parent folder path.", true },
        { "parent-path-id", Value::Text, "IDS", "(call) Parent folder id path.", true },
        { "title", Value::Text, "TEXT", "(call) Title of showHasBeenSentToShareFolderDlg.", true },
        { "scene", Value::Text, "CODE",
            "(call) Scene of showUserIdentityVerifyDialog (default: 15).", true },
        { "template-data", Value::Text, "TEXT",
            "(call) Template data of the template exports (showCreateSharingFolderTemplateDlg, "
            "showCreateShareFolderTmplDataDlg, showCreateShareFolderTemplateDataDlg).",
            true },
        { "flag", Value::None, nullptr,
            "(call) The flag of showTransferShareFolderOwnerDlg; the first-show-setting flag of "
            "showFolderSharingDlg, like --first-show-setting; the create view (showCreate "
            "\"true\") of showCreateShareFolderTemplateDataDlg.",
            true },
        { "page-key", Value::Text, "KEY",
            "(call) Page key of PreloadBrowserContainer and GetBrowserContainer.", true },
        { "url", Value::Text, "URL", "(call) Page address of PreloadBrowserContainer.", true },
        { "preload", Value::None, nullptr,
            "(call) Turn the share page's preloading on and fill the pool "
            "(createPreloadShareDlg) before the call, so that a share export takes its dialog "
            "from the pool (\"shown KPreloadFileShareDlg\").",
            true },
        { "quit-after", Value::Milliseconds, "MS",
            "(call) Close every dialog and quit after MS milliseconds. Until then the host waits "
            "for the first window of the add-on however long it takes; it still quits once the "
            "windows it showed are all gone.",
            true },
        { "screenshot", Value::Text, "FILE",
            "(call) Save a picture of the first dialog's window, as the screen shows it, to FILE "
            "a moment after its page has loaded.",
            true },
        { "screenshot-delay", Value::Milliseconds, "MS",
            "(call) How long after the page loaded the picture is taken (default: 1500).", true },
        { "page-script", Value::Text, "JS",
            "JavaScript run once in the page of each dialog shown, after it loads.", false },
        { "first-show-setting", Value::None, nullptr,
            "(call) The first-show-setting flag of showFileSharingDlg and showFolderSharingDlg: "
            "only the classic dialogs (the intranet file dialog, the classic folder dialogs) "
            "open on their settings page first; the web share and folder-share dialogs and the "
            "native share dialog have no such page and ignore it.",
            true },
        { "click", Value::Text, "NAME[@MS]",
            "(call) MS milliseconds (default 1000) after the last action, or after the first "
            "dialog is shown, click the widget NAME of the active window (repeatable).",
            true },
        { "choose", Value::Text, "NAME=ROW[@MS]",
            "(call) Likewise choose row ROW of the combo box or list NAME (repeatable).", true },
        { "print-clipboard", Value::None, nullptr,
            "(call) Before quitting, print the clipboard's text as a JSON string after "
            "\"clipboard: \", so that a host on a screen of its own can say what was copied.",
            true },
        { "grab", Value::Text, "NAME=FILE[@MS]",
            "(call) Likewise, MS milliseconds (default 1000) after the last action, save a picture "
            "of the widget NAME to FILE (repeatable).",
            true },
    };
    return options;
}

Result parse(QCommandLineParser &parser, const QStringList &arguments)
{
    parser.setApplicationDescription(QStringLiteral(
        "Stand-in host that loads libmarlo.so. Qt takes no option from this command line: "
        "set QT_QPA_PLATFORM and DISPLAY in the environment instead.\n"
        "Started as the suite's launcher (\"/velmar plugin://PAGE?ARGUMENT /:SWITCH\" or "
        "\"/nubodesk /SWITCH...\"), it appends what it was asked to open to the host home's "
        "logs/opened-urls.log and prints \"opened\" and it."));
    // Not addHelpOption(): its --help-all would list Qt's options, which the host does not take.
    const QCommandLineOption help({ QStringLiteral("h"), QStringLiteral("help") },
        QStringLiteral("Displays help on the host's options."));
    parser.addOption(help);
    // The rows must be registered before parser.parse below, which refuses an option it does not
    // know. The order of registration is also the order in the help text.
    for (const Option &option : table()) {
        const QString name = QString::fromLatin1(option.name);
        const QString description = QString::fromUtf8(option.description);
        if (option.value == Value::None)
            parser.addOption(QCommandLineOption(name, description));
        else
            parser.addOption(
                QCommandLineOption(name, description, QString::fromLatin1(option.valueName)));
    }
    // parse() reports an unknown option or a missing value by returning false, where process()
    // would print the error and end the program itself.
    if (!parser.parse(arguments))
        return { Outcome::Refused, parser.errorText() };
    // Help wins over the checks below, so "--help --quit-after x" still shows it; an unknown
    // option beside --help has already been refused above.
    if (parser.isSet(help))
        return { Outcome::Help, parser.helpText() };
    // The host takes options only. A path with an unquoted blank ends up here: "--file my doc"
    // leaves "doc" over.
    if (!parser.positionalArguments().isEmpty())
        return {
            Outcome::Refused,
            QStringLiteral("unexpected argument \"%1\"").arg(parser.positionalArguments().first())
        };
    for (const Option &option : table()) {
        if (option.value == Value::None)
            continue;
        // values() gives each occurrence of a repeated option, so an empty second --file is
        // refused too, and gives nothing for an option left out. For Value::Text the check ends at
        // "not empty": the inner form of a value such as NAME=ROW[@MS] is not looked at here.
        for (const QString &value : parser.values(QString::fromLatin1(option.name))) {
            const QString error = valueError(option, value);
            if (!error.isEmpty())
                return { Outcome::Refused, error };
        }
    }
    return { Outcome::Run, QString() };
}

bool wantsCall(const QCommandLineParser &parser)
{
    // "--export NAME" alone gives false, and adding --file or --call makes it true. --page-script
    // does not count, as its row has callsExport false. Whether --export was given at all is not
    // tested, so "--file PATH" by itself also gives true.
    for (const Option &option : table()) {
        if (option.callsExport && parser.isSet(QString::fromLatin1(option.name)))
            return true;
    }
    return false;
}

} // namespace hostoptions
