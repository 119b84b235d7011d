#pragma once

#include <QString>
#include <QStringList>

class QCommandLineParser;

// The host's command line, read before the application object exists: Qt would otherwise take
// options of ours (--name, --title, --display...) as its own X11 options.
class QTextStream;

namespace hostoptions {

// The host's one stream on standard output, so that the lines of every part keep their order.
QTextStream &out();

// What an option's value must be; every value is refused when empty.
enum class Value { None, Text, Milliseconds };

struct Option
{
    const char *name;
    Value value;
    const char *valueName;
    const char *description;
    // With it, --export calls the export instead of only looking it up.
    bool callsExport;
};

// Every option of the host, in the order --help lists them: a new option is a new row.
const QList<Option> &table();

enum class Outcome { Run, Help, Refused };

struct Result
{
    Outcome outcome = Outcome::Refused;
    QString message;
};

// Fills the parser from the arguments (the program name first) and checks every value.
[[nodiscard]] Result parse(QCommandLineParser &parser, const QStringList &arguments);
// Whether the command line asks to call the export rather than only to look it up.
[[nodiscard]] bool wantsCall(const QCommandLineParser &parser);

} // namespace hostoptions
