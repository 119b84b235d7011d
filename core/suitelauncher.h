#pragma once

#include <QString>
#include <QStringList>

// The suite's launcher (the host's launchExePath), started detached only when the host's
// safety check accepts it; false when nothing was started.

// With an argument list and an empty working folder.
bool startSuiteLauncher(const QStringList &arguments);
// With one command-line text, as the host's UI library starts processes.
bool startSuiteLauncherCommand(const QString &commandLine);
