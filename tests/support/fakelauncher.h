#pragma once

#include <QString>

// A launcher of our own in place of the host's: it writes the arguments it was started with,
// each followed by a tab, to a log file (whole, by a rename, so a reader never sees half).
class FakeLauncher
{
public:
    static bool install(const QString &logPath);
    static void remove();
};
