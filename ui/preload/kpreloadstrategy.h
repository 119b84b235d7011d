#pragma once

#include "ui/preload/kpreloadpagerun.h"
#include "ui/preload/kpreloadstatisticfile.h"
#include "ui/preload/preloadstatisticcfg.h"

#include <QAtomicInt>
#include <QMap>
#include <QMutex>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QThreadPool>
#include <QVector>

#include <memory>

class KPagePreLoad;

// The learnt preload delay of the page keys, from the user's statistics file; it measures this
// run and saves it into the file once, at release. The file is read and saved on a thread of
// the strategy's own, so that a large file never holds up the GUI thread.
class KPreloadStrategy : public QObject
{
    Q_OBJECT

public:
    explicit KPreloadStrategy(QObject *parent = nullptr);
    ~KPreloadStrategy() override;

    // The first call with a data folder initialises and starts reading the file; a call
    // without one leaves the strategy for a later call to initialise.
    void initPreLoad(const QString &pageKey, const QString &dataFolder);
    bool isInitialized() const { return initialized.loadAcquire() != 0; }
    // From initialisation until sigStatisticsRead: no page has its learnt delay yet.
    bool isReadingStatistics() const { return readPending; }
    bool isReleased() const { return released; }
    QString xmlPath() const { return xmlFilePath; }
    qint64 initTime() const { return initTimeMs; }
    PreloadStatisticCfg statistics() const { return statisticCfg; }

    // 0 when the key has no page: no preload.
    int getPreloadDelay(const QString &pageKey);
    void setPageRequestTime(const QString &pageKey, qint64 nowMs);
    void addPageLoadInterval(const QString &pageKey, int ms);

    // Reads the file of the data folder, keeping the days within its own bound; safe on any
    // thread.
    static KPreloadStatisticFile::ReadResult readStatisticInfoFromXml(
        const QString &dataFolder, PreloadStatisticCfg &record);
    // Merges this run into the file and deletes the pages; once. The file is written after the
    // call returns, unless the lock is not had: then a later call tries again.
    void unInititPreLoad();
    // Blocks until the reads and saves started so far have ended and their results are taken
    // in: for the quit and the module's release, after which no event loop runs them.
    void waitForFileWork();

signals:
    void sigStatisticsRead();

public slots:
    void onQuitRelease();

private:
    struct StatisticRead;

    void onStatisticsRead();
    void onStatisticsSaved(
        KPreloadStatisticFile::SaveResult result, const QVector<KPreloadPageRun> &runs);
    // The caller holds mutex.
    KPagePreLoad *pageOf(const QString &pageKey);
    void createPagesFromFile();
    void restorePages(const QVector<KPreloadPageRun> &runs);
    // The caller holds mutex.
    void addPage(KPagePreLoad *page);
    QVector<KPreloadPageRun> takePageRuns();

    PreloadStatisticCfg statisticCfg;
    QString xmlFilePath;
    QMutex mutex;
    QMap<QString, QPointer<KPagePreLoad>> pagePreLoads;
    QString dataDir;
    qint64 initTimeMs = 0;
    QAtomicInt initialized { 0 };
    bool released = false;
    bool readPending = false;
    // Filled by the read at initialisation; a save started before that read was taken in
    // gets its day bound from it on the file thread, which runs one job after another.
    std::shared_ptr<StatisticRead> startupRead;
    QThreadPool fileWork;
};
