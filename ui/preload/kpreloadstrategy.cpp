#include "ui/preload/kpreloadstrategy.h"

#include "ui/preload/kpagepreload.h"
#include "ui/preload/preloadlog.h"
#include "zeqlite/kxloggerlite.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QMutexLocker>

#include <optional>

struct KPreloadStrategy::StatisticRead
{
    KPreloadStatisticFile::ReadResult result = KPreloadStatisticFile::ReadResult::NoPath;
    PreloadStatisticCfg record;

    // The save prunes with the bound this read gave; none when the file could not be read.
    std::optional<int> saveBound() const
    {
        if (result == KPreloadStatisticFile::ReadResult::Read
            || result == KPreloadStatisticFile::ReadResult::Missing)
            return record.commonInfo.maxStatisticDays;
        return std::nullopt;
    }
};

KPreloadStrategy::KPreloadStrategy(QObject *parent)
    : QObject(parent)
    , startupRead(std::make_shared<StatisticRead>())
{
    // One job at a time, in order: a save queued behind the read merges into what it read.
    fileWork.setMaxThreadCount(1);
}

KPreloadStrategy::~KPreloadStrategy()
{
    // The jobs post their results to this object.
    fileWork.waitForDone();
    for (const QPointer<KPagePreLoad> &page : qAsConst(pagePreLoads))
        delete page.data();
}

void KPreloadStrategy::initPreLoad(const QString &pageKey, const QString &dataFolder)
{
    KxLoggerLite::writeInfo(
        preload::moduleLogTag, QStringLiteral("page %1 begin Init").arg(pageKey));
    // The login record may get its cloud root later in the run; a call without one must not
    // use up the single initialisation.
    if (dataFolder.isEmpty())
        return;
    if (!initialized.testAndSetOrdered(0, 1))
        return;
    dataDir = dataFolder;
    KxLoggerLite::writeInfo(preload::moduleLogTag,
        QStringLiteral("KPreloadStrategy:initPreLoad xmlfilepath %1").arg(dataFolder));
    initTimeMs = QDateTime::currentMSecsSinceEpoch();
    const KPreloadStatisticFile file(dataDir);
    file.ensureFolder();
    xmlFilePath = file.filePath();
    if (xmlFilePath.isEmpty()) {
        KxLoggerLite::writeInfo(preload::moduleLogTag,
            QStringLiteral("KPreloadStrategy::initPreLoad xmlfilepath is empty"));
        return;
    }
    readPending = true;
    const std::shared_ptr<StatisticRead> read = startupRead;
    const QString folder = dataDir;
    fileWork.start([this, read, folder] {
        read->result = readStatisticInfoFromXml(folder, read->record);
        // The destructor waits for this job, so the object is still there to post to.
        QMetaObject::invokeMethod(this, &KPreloadStrategy::onStatisticsRead, Qt::QueuedConnection);
    });
}

void KPreloadStrategy::onStatisticsRead()
{
    readPending = false;
    statisticCfg = startupRead->record;
    if (startupRead->result != KPreloadStatisticFile::ReadResult::Read) {
        KxLoggerLite::writeInfo(preload::moduleLogTag,
            QStringLiteral(
                "KPreloadStrategy::initPreLoad read preLoad statistic info from xml failed"));
    } else if (!released) {
        createPagesFromFile();
    }
    emit sigStatisticsRead();
}

void KPreloadStrategy::createPagesFromFile()
{
    QMutexLocker locker(&mutex);
    for (const PageLoadCollectInfo &entry : qAsConst(statisticCfg.PageLoadInfoCollection)) {
        auto *page
            = new KPagePreLoad(entry.pageTypeKey, entry, statisticCfg.commonInfo, initTimeMs);
        page->calcPreloadDelay();
        // A key twice in the file: the later entry gives the page.
        addPage(page);
    }
}

void KPreloadStrategy::restorePages(const QVector<KPreloadPageRun> &runs)
{
    QMutexLocker locker(&mutex);
    for (const KPreloadPageRun &run : runs) {
        auto *page = new KPagePreLoad(
            run.pageKey, run.collectInfo, statisticCfg.commonInfo, run.initTimeMs);
        page->calcPreloadDelay();
        if (run.firstRequestTimeMs > 0)
            page->setRequestTime(run.firstRequestTimeMs);
        for (int ms : run.loadIntervals)
            page->addLoadInterval(ms);
        addPage(page);
    }
}

void KPreloadStrategy::addPage(KPagePreLoad *page)
{
    // The page it replaces may have been made by a request while the file was read: what it
    // measured stays with the key.
    if (KPagePreLoad *earlier = pagePreLoads.value(page->key()).data()) {
        if (earlier->requestTimeMs() > 0)
            page->setRequestTime(earlier->requestTimeMs());
        const QVector<int> intervals = earlier->intervals();
        for (int ms : intervals)
            page->addLoadInterval(ms);
        delete earlier;
    }
    pagePreLoads.insert(page->key(), page);
}

KPagePreLoad *KPreloadStrategy::pageOf(const QString &pageKey)
{
    KPagePreLoad *page = pagePreLoads.value(pageKey).data();
    if (page)
        return page;
    page = new KPagePreLoad(pageKey, PageLoadCollectInfo(), statisticCfg.commonInfo, initTimeMs);
    page->calcPreloadDelay();
    pagePreLoads.insert(pageKey, page);
    return page;
}

int KPreloadStrategy::getPreloadDelay(const QString &pageKey)
{
    QMutexLocker locker(&mutex);
    KPagePreLoad *page = pagePreLoads.value(pageKey).data();
    return page ? page->preloadDelayMs() : 0;
}

void KPreloadStrategy::setPageRequestTime(const QString &pageKey, qint64 nowMs)
{
    QMutexLocker locker(&mutex);
    pageOf(pageKey)->setRequestTime(nowMs);
}

void KPreloadStrategy::addPageLoadInterval(const QString &pageKey, int ms)
{
    QMutexLocker locker(&mutex);
    pageOf(pageKey)->addLoadInterval(ms);
}

KPreloadStatisticFile::ReadResult KPreloadStrategy::readStatisticInfoFromXml(
    const QString &dataFolder, PreloadStatisticCfg &record)
{
    return KPreloadStatisticFile(dataFolder).readKept(record, std::nullopt);
}

QVector<KPreloadPageRun> KPreloadStrategy::takePageRuns()
{
    QVector<KPreloadPageRun> runs;
    QMutexLocker locker(&mutex);
    for (auto it = pagePreLoads.cbegin(); it != pagePreLoads.cend(); ++it) {
        const KPagePreLoad *page = it.value().data();
        if (!page)
            continue;
        KPreloadPageRun run;
        run.pageKey = page->key();
        run.initTimeMs = page->startTimeMs();
        run.firstRequestTimeMs = page->requestTimeMs();
        run.loadIntervals = page->intervals();
        run.collectInfo = page->history();
        runs.append(run);
        delete page;
    }
    pagePreLoads.clear();
    return runs;
}

void KPreloadStrategy::unInititPreLoad()
{
    KxLoggerLite::writeInfo(
        preload::logTag, QStringLiteral("KPreloadStrategy::unInititPreLoad begin"));
    if (xmlFilePath.isEmpty() || released) {
        KxLoggerLite::writeInfo(
            preload::logTag, QStringLiteral("KPreloadStrategy::unInititPreLoad has called"));
        return;
    }
    released = true;
    const QVector<KPreloadPageRun> runs = takePageRuns();
    const std::shared_ptr<const StatisticRead> read = startupRead;
    const QString folder = dataDir;
    // Behind the read of the initialisation when that is still running.
    fileWork.start([this, read, folder, runs] {
        const KPreloadStatisticFile::SaveResult result
            = KPreloadStatisticFile(folder).save(runs, read->saveBound());
        QMetaObject::invokeMethod(
            this, [this, result, runs] { onStatisticsSaved(result, runs); }, Qt::QueuedConnection);
    });
}

void KPreloadStrategy::onStatisticsSaved(
    KPreloadStatisticFile::SaveResult result, const QVector<KPreloadPageRun> &runs)
{
    if (result == KPreloadStatisticFile::SaveResult::LockFailed) {
        KxLoggerLite::writeInfo(preload::logTag,
            QStringLiteral("KPreloadStrategy::unInititPreLoad get writelock failed"));
        // Nothing was saved: the run's pages come back for a later call to save.
        released = false;
        restorePages(runs);
        return;
    }
    if (result != KPreloadStatisticFile::SaveResult::Saved) {
        KxLoggerLite::writeError(preload::logTag,
            QStringLiteral("KPreloadStrategy::unInititPreLoad %1 not saved").arg(xmlFilePath));
    }
    KxLoggerLite::writeInfo(
        preload::logTag, QStringLiteral("KPreloadStrategy::unInititPreLoad end"));
}

void KPreloadStrategy::waitForFileWork()
{
    fileWork.waitForDone();
    QCoreApplication::sendPostedEvents(this, QEvent::MetaCall);
}

void KPreloadStrategy::onQuitRelease()
{
    KxLoggerLite::writeInfo(
        preload::logTag, QStringLiteral("KPreloadStrategy recv app quit signal"));
    unInititPreLoad();
    // The event loop has ended: the save must be done before the process goes.
    waitForFileWork();
}
