#pragma once

#include "ui/preload/preloadstatisticcfg.h"

#include <QAtomicInt>
#include <QMap>
#include <QMutex>
#include <QObject>
#include <QPointer>
#include <QString>

class KPagePreLoad;

// The learnt preload delay of the page keys, from the user's statistics file; it measures this
// run and saves it into the file once, at release.
class KPreloadStrategy : public QObject
{
    Q_OBJECT

public:
    explicit KPreloadStrategy(QObject *parent = nullptr);
    ~KPreloadStrategy() override;

    // The first call with a data folder initialises; a call without one leaves the strategy
    // for a later call to initialise.
    void initPreLoad(const QString &pageKey, const QString &dataFolder);
    bool isInitialized() const { return initialized.loadAcquire() != 0; }
    bool isReleased() const { return released; }
    QString xmlPath() const { return xmlFilePath; }
    qint64 initTime() const { return initTimeMs; }
    PreloadStatisticCfg statistics() const { return statisticCfg; }

    // 0 when the key has no page: no preload.
    int getPreloadDelay(const QString &pageKey);
    void setPageRequestTime(const QString &pageKey, qint64 nowMs);
    void addPageLoadInterval(const QString &pageKey, int ms);

    // True when the file was read; false when it is missing (the default bounds apply then) or
    // could not be read.
    bool readStatisticInfoFromXml(PreloadStatisticCfg &record);
    // Merges this run into the file and deletes the pages; once.
    void unInititPreLoad();

public slots:
    void onQuitRelease();

private:
    // The caller holds mutex.
    KPagePreLoad *pageOf(const QString &pageKey);
    void createPagesFromFile();

    PreloadStatisticCfg statisticCfg;
    QString xmlFilePath;
    QMutex mutex;
    QMap<QString, QPointer<KPagePreLoad>> pagePreLoads;
    QString dataDir;
    qint64 initTimeMs = 0;
    QAtomicInt initialized { 0 };
    bool released = false;
    // Whether the file was readable at initialisation, so that its day bound can prune.
    bool boundsRead = false;
};
