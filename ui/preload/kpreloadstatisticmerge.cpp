/*
 * Turns one run's measurements into per-day history and that history into a preload delay. The
 * merge walks the stored entries first, ageing out old days and adding the run's samples to
 * today's, then appends the pages the record lacks. The delay calculation applies the same age
 * rule, so both depend on how a stored date text is parsed and compared. Nothing is kept between
 * calls: the record, runs and history passed in are edited in place or as copies.
 */
#include "ui/preload/kpreloadstatisticmerge.h"

#include "ui/preload/preloadlog.h"
#include "zeqlite/kxloggerlite.h"

#include <limits>

namespace {

// Dates are written, parsed and compared as text in this one format. With another format, stored
// dates that no longer parse would count as age 0 and stop expiring.
const QString dateFormat = QStringLiteral("yyyy-MM-dd");

// The sample limit for existing days is not applied here: a sample of 4000000 ms is stored in a
// new day.
DailyPageLoadInfo newDay(const QDate &today, int requestSample, const QVector<int> &loads)
{
    DailyPageLoadInfo day;
    day.statisticDate = KPreloadStatisticMerge::dateText(today);
    if (requestSample > 0)
        day.processStartLoadPageCollection.append(requestSample);
    day.pageLoadIntervalCollection = loads;
    return day;
}

} // namespace

QString KPreloadStatisticMerge::dateText(const QDate &date)
{
    return date.toString(dateFormat);
}

int KPreloadStatisticMerge::dayAge(const QString &statisticDate, const QDate &today)
{
    const QDate date = QDate::fromString(statisticDate, dateFormat);
    // Such a day survives any bound of 0 or more, yet the merges do not take it for today, because
    // they compare the date text.
    if (!date.isValid())
        return 0;
    return static_cast<int>(date.daysTo(today));
}

int KPreloadStatisticMerge::requestSample(qint64 initTimeMs, qint64 firstRequestTimeMs)
{
    // Covers unset times too: 1000 and 4500 give 3500, while 1000 and 0 give 0.
    if (initTimeMs <= 0 || firstRequestTimeMs <= initTimeMs)
        return 0;
    // A gap beyond the int range stays large instead of wrapping into a plausible sample.
    return static_cast<int>(
        qMin<qint64>(firstRequestTimeMs - initTimeMs, std::numeric_limits<int>::max()));
}

// The runs come by value because mergeTodayInfo edits them on the way into the record.
void KPreloadStatisticMerge::mergeStatisticInfo(PreloadStatisticCfg &record,
    QVector<KPreloadPageRun> runs, int maxStatisticDays, const QDate &today)
{
    for (PageLoadCollectInfo &entry : record.PageLoadInfoCollection) {
        if (entry.pageTypeKey.isEmpty())
            continue;
        const KPreloadPageRun *run = nullptr;
        for (const KPreloadPageRun &candidate : qAsConst(runs)) {
            if (candidate.pageKey == entry.pageTypeKey) {
                run = &candidate;
                break;
            }
        }
        mergePageLoadCollectInfo(entry, run, maxStatisticDays, today);
    }
    // The check sees entries appended by this same loop, so a second run with the same key is
    // skipped.
    for (KPreloadPageRun &run : runs) {
        if (run.pageKey.isEmpty())
            continue;
        bool inRecord = false;
        for (const PageLoadCollectInfo &entry : qAsConst(record.PageLoadInfoCollection))
            inRecord = inRecord || entry.pageTypeKey == run.pageKey;
        if (inRecord)
            continue;
        mergeTodayInfo(run, today);
        record.PageLoadInfoCollection.append(run.collectInfo);
    }
}

void KPreloadStatisticMerge::mergePageLoadCollectInfo(PageLoadCollectInfo &entry,
    const KPreloadPageRun *run, int maxStatisticDays, const QDate &today)
{
    if (entry.pageTypeKey.isEmpty())
        return;
    const int sample = run ? requestSample(run->initTimeMs, run->firstRequestTimeMs) : 0;
    // Without a run the entry still loses its old days and gains an empty one for today.
    const QVector<int> loads = run ? run->loadIntervals : QVector<int>();
    const QString todayText = dateText(today);
    bool todayMet = false;
    QVector<DailyPageLoadInfo> &days = entry.dailyPageLoadInfoCollection;
    for (auto day = days.begin(); day != days.end();) {
        // A day exactly at the bound stays: with 7, age 7 is kept and age 8 goes.
        if (dayAge(day->statisticDate, today) > maxStatisticDays) {
            day = days.erase(day);
            continue;
        }
        if (day->statisticDate == todayText) {
            todayMet = true;
            day->pageLoadIntervalCollection += loads;
            if (sample >= 1 && sample <= maxRequestSampleMs)
                day->processStartLoadPageCollection.append(sample);
        }
        ++day;
    }
    if (!todayMet)
        days.append(newDay(today, sample, loads));
}

// Only the first day dated today takes the samples, and no day is removed for its age.
void KPreloadStatisticMerge::mergeTodayInfo(KPreloadPageRun &run, const QDate &today)
{
    const int sample = requestSample(run.initTimeMs, run.firstRequestTimeMs);
    const QString todayText = dateText(today);
    bool todayMet = false;
    for (DailyPageLoadInfo &day : run.collectInfo.dailyPageLoadInfoCollection) {
        if (day.statisticDate != todayText)
            continue;
        day.pageLoadIntervalCollection += run.loadIntervals;
        if (sample > 0)
            day.processStartLoadPageCollection.append(sample);
        todayMet = true;
        break;
    }
    if (!todayMet)
        run.collectInfo.dailyPageLoadInfoCollection.append(
            newDay(today, sample, run.loadIntervals));
    // An entry left with an empty key would be passed over by later merges.
    run.collectInfo.pageTypeKey = run.pageKey;
}

int KPreloadStatisticMerge::calcPreloadDelay(
    PageLoadCollectInfo &history, const PageCommonInfo &bounds, const QDate &today)
{
    QVector<DailyPageLoadInfo> &days = history.dailyPageLoadInfoCollection;
    if (days.isEmpty())
        return 0;
    // Sums of many samples exceed the int range; the averages do not.
    qint64 requestSum = 0;
    qint64 requestCount = 0;
    qint64 loadSum = 0;
    qint64 loadCount = 0;
    for (auto day = days.begin(); day != days.end();) {
        if (dayAge(day->statisticDate, today) > bounds.maxStatisticDays) {
            day = days.erase(day);
            continue;
        }
        for (int value : qAsConst(day->processStartLoadPageCollection))
            requestSum += value;
        requestCount += day->processStartLoadPageCollection.size();
        for (int value : qAsConst(day->pageLoadIntervalCollection))
            loadSum += value;
        loadCount += day->pageLoadIntervalCollection.size();
        ++day;
    }
    int delay = 0;
    if (requestCount > 0) {
        const qint64 averageRequest = requestSum / requestCount;
        // Averages weigh every sample equally, whatever its day; without load samples the whole
        // request average counts.
        const qint64 averageLoad = loadCount > 0 ? loadSum / loadCount : 0;
        const qint64 difference = averageRequest - averageLoad;
        // Requests averaging 4000 ms and loads averaging 1250 ms differ by 2750, which bounds of
        // 500 to 2000 cut to 2000.
        if (difference > bounds.maxPreLoadDelay)
            delay = bounds.maxPreLoadDelay;
        else if (difference < bounds.minPreLoadDelay)
            delay = bounds.minPreLoadDelay;
        else
            delay = static_cast<int>(difference);
    }
    KxLoggerLite::writeInfo(preload::logTag,
        QStringLiteral("[KPagePreLoad] current pageKey %1, preload delay %2 ms")
            .arg(history.pageTypeKey)
            .arg(delay));
    return delay;
}
