/*
 * Appends hand-offs as compact JSON lines to a log and reads them back. One mutex covers both
 * directions for the threads of this process; an entry is dropped when the log cannot be opened.
 */
#include "win/handofflog.h"

#include "win/hosthome.h"

#include <QFile>
#include <QJsonDocument>
#include <QMutex>

namespace {

QString handoffFile()
{
    return win::hostHomeFile(QStringLiteral("logs/handoff.log"));
}

QMutex &handoffMutex()
{
    static QMutex mutex;
    return mutex;
}

} // namespace

namespace win {

void appendHandoff(const QJsonObject &entry)
{
    QMutexLocker lock(&handoffMutex());
    // Declared after the lock, so the file is flushed and closed before the mutex is freed.
    QFile file(handoffFile());
    if (!file.open(QIODevice::WriteOnly | QIODevice::Append))
        return;
    file.write(QJsonDocument(entry).toJson(QJsonDocument::Compact) + '\n');
}

QList<QJsonObject> handoffs()
{
    QMutexLocker lock(&handoffMutex());
    QList<QJsonObject> entries;
    QFile file(handoffFile());
    if (!file.open(QIODevice::ReadOnly))
        return entries;
    for (const QByteArray &line : file.readAll().split('\n')) {
        const QJsonDocument document = QJsonDocument::fromJson(line);
        // The empty piece after the last newline fails to parse and is skipped here too.
        if (document.isObject())
            entries.append(document.object());
    }
    return entries;
}

} // namespace win
