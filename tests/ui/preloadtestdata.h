/*
 * Turns statistics records into short strings and back, so that test tables can give both input
 * and expected output as text. Parsing nests by separator: spaces part the entries, semicolons the
 * days, colons the fields of a day and commas the numbers. The text functions join with the same
 * separators, so text in the normal form comes back unchanged. Nothing is escaped, so a key must
 * hold no space or opening brace.
 */
#pragma once

#include "ui/preload/pageloadcollectinfo.h"
#include "ui/preload/preloadstatisticcfg.h"

#include <QString>
#include <QStringList>
#include <QVector>

// A short text form of the statistics records for test tables:
// "key{date:request,request:load,load;date::} key{...}".
namespace preloadtestdata {

inline QVector<int> parseInts(const QString &text)
{
    QVector<int> values;
    const QStringList parts = text.split(QLatin1Char(','), Qt::SkipEmptyParts);
    // toInt gives 0 for a part that is not a number, so a typing error in a table turns up as 0
    // and not as a failure.
    for (const QString &part : parts)
        values.append(part.toInt());
    return values;
}

inline QString intsText(const QVector<int> &values)
{
    QStringList parts;
    for (int value : values)
        parts << QString::number(value);
    return parts.join(QLatin1Char(','));
}

inline PageLoadCollectInfo parseEntry(const QString &text)
{
    PageLoadCollectInfo entry;
    const int open = text.indexOf(QLatin1Char('{'));
    entry.pageTypeKey = text.left(open);
    // The text must end in the closing brace, which is cut off by count. For "k{a:1:2}" open is 1
    // and the size is 8, so the body is the 5 characters from index 2, "a:1:2".
    const QString body = text.mid(open + 1, text.size() - open - 2);
    for (const QString &dayText : body.split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
        const QStringList fields = dayText.split(QLatin1Char(':'));
        DailyPageLoadInfo day;
        // value() gives an empty string for a missing field, so a day written as the date alone
        // gets two empty lists.
        day.statisticDate = fields.value(0);
        day.processStartLoadPageCollection = parseInts(fields.value(1));
        day.pageLoadIntervalCollection = parseInts(fields.value(2));
        entry.dailyPageLoadInfoCollection.append(day);
    }
    return entry;
}

inline QVector<PageLoadCollectInfo> parseEntries(const QString &text)
{
    QVector<PageLoadCollectInfo> entries;
    for (const QString &entryText : text.split(QLatin1Char(' '), Qt::SkipEmptyParts))
        entries.append(parseEntry(entryText));
    return entries;
}

inline QString entryText(const PageLoadCollectInfo &entry)
{
    QStringList days;
    for (const DailyPageLoadInfo &day : entry.dailyPageLoadInfoCollection) {
        days << day.statisticDate + QLatin1Char(':') + intsText(day.processStartLoadPageCollection)
                + QLatin1Char(':') + intsText(day.pageLoadIntervalCollection);
    }
    return entry.pageTypeKey + QLatin1Char('{') + days.join(QLatin1Char(';')) + QLatin1Char('}');
}

inline QString entriesText(const QVector<PageLoadCollectInfo> &entries)
{
    QStringList parts;
    for (const PageLoadCollectInfo &entry : entries)
        parts << entryText(entry);
    return parts.join(QLatin1Char(' '));
}

inline QString boundsText(const PageCommonInfo &bounds)
{
    return QStringLiteral("%1/%2/%3")
        .arg(bounds.maxStatisticDays)
        .arg(bounds.maxPreLoadDelay)
        .arg(bounds.minPreLoadDelay);
}

inline PreloadStatisticCfg makeRecord(
    int maxDays, int maxDelay, int minDelay, const QString &entries)
{
    PreloadStatisticCfg record;
    record.commonInfo.maxStatisticDays = maxDays;
    record.commonInfo.maxPreLoadDelay = maxDelay;
    record.commonInfo.minPreLoadDelay = minDelay;
    record.PageLoadInfoCollection = parseEntries(entries);
    return record;
}

} // namespace preloadtestdata
