#pragma once

#include <QString>

class QCommandLineParser;
class QLibrary;

// Calls one dialog export of the module with arguments from the command line, as a host
// application would, and runs until the dialogs it opened are closed.
namespace hostexport {

// The export's name must be one that this host knows how to call.
bool isCallable(const QString &name);
// The exports it can call, each with the options its arguments come from, for --help.
QString helpText();
int run(QLibrary &module, const QCommandLineParser &parser);

} // namespace hostexport
