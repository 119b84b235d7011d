#pragma once

#include "ui/preload/kpreloadpagerun.h"
#include "ui/preload/pagecommoninfo.h"
#include "ui/preload/pageloadcollectinfo.h"
#include "ui/preload/preloadstatisticcfg.h"

#include <QDate>
#include <QString>
#include <QVector>

// The rules that turn a run's samples into the statistics file and the history into a delay.
class KPreloadStatisticMerge
{
public:
    // A request sample above this is dropped when it would join an existing day.
    static constexpr int maxRequestSampleMs = 3599999;

    static QString dateText(const QDate &date);
    // Days from the day's date to today; a date that does not parse is of today.
    static int dayAge(const QString &statisticDate, const QDate &today);
    // Time from start-up to the first request, in ms; 0 when there was no request after it.
    static int requestSample(qint64 initTimeMs, qint64 firstRequestTimeMs);

    // Merges the runs (one per page key, in key order) into the record read from the file.
    static void mergeStatisticInfo(PreloadStatisticCfg &record, QVector<KPreloadPageRun> runs,
        int maxStatisticDays, const QDate &today);
    // One entry of the file; run is null when the page key has no page in this run.
    static void mergePageLoadCollectInfo(PageLoadCollectInfo &entry, const KPreloadPageRun *run,
        int maxStatisticDays, const QDate &today);
    // A page the file lacks: today's samples join the page's own days.
    static void mergeTodayInfo(KPreloadPageRun &run, const QDate &today);

    // The learnt delay in ms (0: no preload); days older than the bound are removed first.
    static int calcPreloadDelay(
        PageLoadCollectInfo &history, const PageCommonInfo &bounds, const QDate &today);
};
