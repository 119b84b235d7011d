#pragma once

#include "ui/preload/pagecommoninfo.h"
#include "ui/preload/pageloadcollectinfo.h"

#include <QAtomicInt>
#include <QMutex>
#include <QObject>
#include <QString>
#include <QVector>

// One page key inside a strategy: its history from the statistics file, its learnt delay and
// what this run measured. The strategy takes its own lock before the page's.
class KPagePreLoad : public QObject
{
    Q_OBJECT

public:
    KPagePreLoad(const QString &pageKey, const PageLoadCollectInfo &history,
        const PageCommonInfo &bounds, qint64 initTimeMs);

    // Once, at creation: days past the bound leave the history.
    void calcPreloadDelay();

    int preloadDelayMs() const { return preloadDelay; }
    QString key() const { return pageKey; }
    qint64 startTimeMs() const { return initTimeMs; }
    qint64 requestTimeMs() const { return firstRequestTimeMs; }
    PageLoadCollectInfo history() const;
    QVector<int> intervals() const;

    // Only the first request of a run counts.
    void setRequestTime(qint64 nowMs);
    void addLoadInterval(int ms);

private:
    PageLoadCollectInfo collectInfo;
    int preloadDelay = 0;
    qint64 initTimeMs = 0;
    qint64 firstRequestTimeMs = 0;
    PageCommonInfo commonInfo;
    QVector<int> loadIntervals;
    mutable QMutex mutex;
    QString pageKey;
    QAtomicInt firstRequestPending { 1 };
};
