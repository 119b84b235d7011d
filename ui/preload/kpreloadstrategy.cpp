#include "ui/preload/kpreloadstrategy.h"

#include "ui/preload/kpagepreload.h"
#include "ui/preload/kpreloadfilelock.h"
#include "ui/preload/kpreloadpagerun.h"
#include "ui/preload/kpreloadstatisticfile.h"
#include "ui/preload/preloadlog.h"
#include "zeqlite/kxloggerlite.h"

#include <QDateTime>
#include <QMutexLocker>

#include <optional>

namespace { } // namespace

KPreloadStrategy::KPreloadStrategy(QObject *parent)
    : QObject(parent)
{ }

KPreloadStrategy::~KPreloadStrategy()
{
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
    if (readStatisticInfoFromXml(statisticCfg)) {
        createPagesFromFile();
        return;
    }
    KxLoggerLite::writeInfo(preload::moduleLogTag,
        QStringLiteral(
            "KPreloadStrategy::initPreLoad read preLoad statistic info from xml failed"));
}

void KPreloadStrategy::createPagesFromFile()
{
    for (const PageLoadCollectInfo &entry : qAsConst(statisticCfg.PageLoadInfoCollection)) {
        auto *page
            = new KPagePreLoad(entry.pageTypeKey, entry, statisticCfg.commonInfo, initTimeMs);
        page->calcPreloadDelay();
        // A key twice in the file: the later entry gives the page.
        delete pagePreLoads.value(entry.pageTypeKey).data();
        pagePreLoads.insert(entry.pageTypeKey, page);
    }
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

bool KPreloadStrategy::readStatisticInfoFromXml(PreloadStatisticCfg &record)
{
    const KPreloadStatisticFile::ReadResult result
        = KPreloadStatisticFile(dataDir).readKept(record, std::nullopt);
    if (result == KPreloadStatisticFile::ReadResult::Read
        || result == KPreloadStatisticFile::ReadResult::Missing)
        boundsRead = true;
    return result == KPreloadStatisticFile::ReadResult::Read;
}

void KPreloadStrategy::unInititPreLoad()
{
    KxLoggerLite::writeInfo(
        preload::logTag, QStringLiteral("KPreloadStrategy::unInititPreLoad begin"));
    KPreloadFileLock lock;
    if (!lock.wait()) {
        KxLoggerLite::writeInfo(preload::logTag,
            QStringLiteral("KPreloadStrategy::unInititPreLoad get writelock failed"));
        return;
    }
    if (xmlFilePath.isEmpty() || released) {
        KxLoggerLite::writeInfo(
            preload::logTag, QStringLiteral("KPreloadStrategy::unInititPreLoad has called"));
        return;
    }
    released = true;
    QVector<KPreloadPageRun> runs;
    {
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
        }
    }
    std::optional<int> maxStatisticDays;
    if (boundsRead)
        maxStatisticDays = statisticCfg.commonInfo.maxStatisticDays;
    const KPreloadStatisticFile::SaveResult result
        = KPreloadStatisticFile(dataDir).save(runs, maxStatisticDays);
    if (result != KPreloadStatisticFile::SaveResult::Saved) {
        KxLoggerLite::writeError(preload::logTag,
            QStringLiteral("KPreloadStrategy::unInititPreLoad %1 not saved").arg(xmlFilePath));
    }
    for (const QPointer<KPagePreLoad> &page : qAsConst(pagePreLoads))
        delete page.data();
    pagePreLoads.clear();
    KxLoggerLite::writeInfo(
        preload::logTag, QStringLiteral("KPreloadStrategy::unInititPreLoad end"));
}

void KPreloadStrategy::onQuitRelease()
{
    KxLoggerLite::writeInfo(
        preload::logTag, QStringLiteral("KPreloadStrategy recv app quit signal"));
    unInititPreLoad();
}
