#pragma once

#include "preloadtestdata.h"
#include "ui/preload/kpreloadstatisticfile.h"
#include "ui/preload/kpreloadstrategy.h"
#include "zeqlite/kcloudsvrproxy.h"
#include "zeqlite/knuboipclogincache.h"

#include <QDate>
#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QString>

// The host side of the preload tests: a login record with a chosen cloud root, and statistics
// files written before the strategy starts.
namespace preloadtestenv {

// A large statistics file read on a busy machine.
const int statisticsReadTimeoutMs = 20000;

class TestCloudSvrProxy : public KCloudSvrProxy
{
public:
    void onNuboEvent(const QString &, const QVariantMap &) override { }
};

inline bool setLoginRoot(const QString &cloudRoot)
{
    KNuboIpcLoginCache cache;
    cache.userId = QStringLiteral("u1");
    cache.isLogined = true;
    cache.cloudRootFolder = cloudRoot;
    return saveLoginCache(cache);
}

// "key{-3:9000:1500}" with the day given as its age in days, as written on today's date.
inline QString withDates(QString text)
{
    static const QRegularExpression age(QStringLiteral("(^|[{;])(-?\\d+)(?=:)"));
    QRegularExpressionMatch match;
    int from = 0;
    while ((match = age.match(text, from)).hasMatch()) {
        const QString date = QDate::currentDate()
                                 .addDays(-match.captured(2).toInt())
                                 .toString(QStringLiteral("yyyy-MM-dd"));
        text.replace(match.capturedStart(2), match.capturedLength(2), date);
        from = match.capturedStart(2) + date.size();
    }
    return text;
}

inline bool writeStatistics(
    const QString &dataDir, int maxDays, int maxDelay, int minDelay, const QString &entries)
{
    const KPreloadStatisticFile file(dataDir);
    return file.ensureFolder()
        && file.write(preloadtestdata::makeRecord(maxDays, maxDelay, minDelay, withDates(entries)));
}

// Waits until the strategy has taken in the read of its statistics file.
[[nodiscard]] inline bool statisticsRead(KPreloadStrategy *strategy)
{
    if (!strategy->isReadingStatistics())
        return true;
    QSignalSpy read(strategy, &KPreloadStrategy::sigStatisticsRead);
    return read.wait(statisticsReadTimeoutMs);
}

inline QByteArray fileBytes(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace preloadtestenv
