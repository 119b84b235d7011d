/*
 * Formats each call as one line with local time, level and tag, then writes it to stderr and
 * appends it to the log file, which is skipped when it cannot be opened.
 */
#include "zeqlite/kxloggerlite.h"

#include "win/hosthome.h"

#include <QDateTime>
#include <QFile>
#include <QMutex>
#include <QMutexLocker>

#include <cstdio>

void KxLoggerLite::writeInfo(const QString &tag, const QString &text)
{
    writeLine("INFO", tag, text);
}

void KxLoggerLite::writeError(const QString &tag, const QString &text)
{
    writeLine("ERROR", tag, text);
}

void KxLoggerLite::writeLine(const char *level, const QString &tag, const QString &text)
{
    static QMutex mutex;
    QString flat = text;
    // The log is read line by line: one call stays one line.
    flat.replace(QLatin1Char('\r'), QLatin1Char(' ')).replace(QLatin1Char('\n'), QLatin1Char(' '));
    // All markers are filled in one pass, so a %1 inside the text stays as written. Only the text
    // is flattened; tags must hold no line breaks.
    const QByteArray line = QStringLiteral("%1 %2 [%3] %4\n")
                                .arg(QDateTime::currentDateTime().toString(Qt::ISODateWithMs),
                                    QLatin1String(level), tag, flat)
                                .toUtf8();

    // Released after the file is closed, so lines from several threads stay whole.
    QMutexLocker lock(&mutex);
    std::fwrite(line.constData(), 1, static_cast<size_t>(line.size()), stderr);
    QFile file(win::hostHomeFile(QStringLiteral("logs/marlo-host.log")));
    if (file.open(QIODevice::WriteOnly | QIODevice::Append))
        file.write(line);
}
