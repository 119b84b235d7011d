#pragma once

#include <QString>

namespace zeqlite {

// Starts the program detached with one command-line text; the host runtime's starter does the
// work (and records it).
bool startProcess(const QString &program, const QString &commandLine);

} // namespace zeqlite
