// Arbitrary bytes as the text of the preload statistics file, which every process of the user
// reads and rewrites: through the XML reader, the merge of a run and the learnt delay. A merged
// record must write a text that reads back as the same record.
#include "ui/preload/kpreloadstatisticfile.h"
#include "ui/preload/kpreloadstatisticmerge.h"
#include "ui/preload/preloadstatisticcfg.h"

#include <QCoreApplication>
#include <QDate>
#include <QTemporaryDir>

#include <cstddef>
#include <cstdint>

namespace {

const QDate today(2024, 3, 18);
const qint64 initTimeMs = 1710720000000;
// Runs for the file's first pages and one the file lacks.
const int filePagesMerged = 2;

KPreloadPageRun runOf(const QString &pageKey, qint64 requestAfterMs, const QVector<int> &loads)
{
    KPreloadPageRun run;
    run.pageKey = pageKey;
    run.initTimeMs = initTimeMs;
    run.firstRequestTimeMs = initTimeMs + requestAfterMs;
    run.loadIntervals = loads;
    return run;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static int argc = 1;
    static char name[] = "fuzz_preloadstats";
    static char *argv[] = { name, nullptr };
    static QTemporaryDir home;
    static const bool homeSet = qputenv("MARLO_HOST_HOME", home.path().toUtf8());
    static QCoreApplication app(argc, argv);
    Q_UNUSED(homeSet)

    const QByteArray text(reinterpret_cast<const char *>(data), static_cast<int>(size));
    PreloadStatisticCfg record;
    if (!record.fromXml(text))
        return 0;

    QVector<KPreloadPageRun> runs;
    for (int i = 0; i < record.PageLoadInfoCollection.size() && i < filePagesMerged; ++i)
        runs.append(runOf(record.PageLoadInfoCollection.at(i).pageTypeKey, 9000 + i, { 1500 }));
    runs.append(runOf(QStringLiteral("fuzzNewPage"), 4000, { 800, 1200 }));
    KPreloadStatisticMerge::mergeStatisticInfo(
        record, runs, record.commonInfo.maxStatisticDays, today);

    const QByteArray written = KPreloadStatisticFile::fileText(record);
    PreloadStatisticCfg reread;
    if (!reread.fromXml(written) || KPreloadStatisticFile::fileText(reread) != written)
        __builtin_trap();

    for (PageLoadCollectInfo &entry : record.PageLoadInfoCollection)
        KPreloadStatisticMerge::calcPreloadDelay(entry, record.commonInfo, today);
    return 0;
}
