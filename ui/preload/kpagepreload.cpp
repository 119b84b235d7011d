/*
 * Keeps one page's history, learnt delay and measurements of this run; the mutex covers the copies
 * handed out and the appended load times.
 */
#include "ui/preload/kpagepreload.h"

#include "ui/preload/kpreloadstatisticmerge.h"

#include <QDate>
#include <QMutexLocker>

KPagePreLoad::KPagePreLoad(const QString &key, const PageLoadCollectInfo &history,
    const PageCommonInfo &bounds, qint64 startMs)
    : collectInfo(history)
    , initTimeMs(startMs)
    , commonInfo(bounds)
    , pageKey(key)
{ }

void KPagePreLoad::calcPreloadDelay()
{
    // Works on the history without taking the mutex, so it has to run before other threads use the
    // page.
    preloadDelay
        = KPreloadStatisticMerge::calcPreloadDelay(collectInfo, commonInfo, QDate::currentDate());
}

PageLoadCollectInfo KPagePreLoad::history() const
{
    QMutexLocker locker(&mutex);
    return collectInfo;
}

QVector<int> KPagePreLoad::intervals() const
{
    QMutexLocker locker(&mutex);
    return loadIntervals;
}

void KPagePreLoad::setRequestTime(qint64 nowMs)
{
    // The atomic swap from 1 to 0 succeeds for one caller only, so later requests leave the time
    // as it is.
    if (firstRequestPending.testAndSetOrdered(1, 0))
        firstRequestTimeMs = nowMs;
}

void KPagePreLoad::addLoadInterval(int ms)
{
    QMutexLocker locker(&mutex);
    loadIntervals.append(ms);
}
