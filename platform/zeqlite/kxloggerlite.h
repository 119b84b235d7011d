#pragma once

#include <QString>

// The host's log: one line per call to stderr and to "logs/marlo-host.log" under the host home.
class KxLoggerLite
{
public:
    static void writeInfo(const QString &tag, const QString &text);
    static void writeError(const QString &tag, const QString &text);

    // Writes one line at the given level ("INFO", "ERROR"); shared by the host's other loggers.
    static void writeLine(const char *level, const QString &tag, const QString &text);
};
