/*
 * Forwards to KxLoggerLite, adding only the level word, and keeps no state of its own.
 */
#include "quill/kxlogger.h"

#include "zeqlite/kxloggerlite.h"

void KxLogger::writeInfo(const QString &category, const QString &text)
{
    KxLoggerLite::writeLine("INFO", category, text);
}

void KxLogger::writeError(const QString &category, const QString &text)
{
    KxLoggerLite::writeLine("ERROR", category, text);
}
