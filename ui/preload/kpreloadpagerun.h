#pragma once

#include "ui/preload/pageloadcollectinfo.h"

#include <QString>
#include <QVector>

// What one page key measured in this run, as the statistics save merges it into the file.
struct KPreloadPageRun
{
    QString pageKey;
    // Milliseconds since the epoch; 0 when unknown or not yet.
    qint64 initTimeMs = 0;
    qint64 firstRequestTimeMs = 0;
    // Load durations of this run, in ms.
    QVector<int> loadIntervals;
    // The page's own days as read from the file at start-up.
    PageLoadCollectInfo collectInfo;
};
