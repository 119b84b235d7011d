#pragma once

#include <QString>

// The shell library's logger; it writes to the same host log as KxLoggerLite.
class KxLogger
{
public:
    static void writeInfo(const QString &category, const QString &text);
    static void writeError(const QString &category, const QString &text);
};
