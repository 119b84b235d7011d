/*
 * Reads, merges and replaces the statistics file that the user's processes share. read() and
 * readKept() both end in readFile(), which streams the file into a DOM document and hands the
 * record over only after an error-free parse. save() holds the cross-process lock over the whole
 * cycle of reading afresh, merging this run's samples and writing. An empty path, as when there is
 * no login folder, ends reading and saving with NoPath.
 */
#include "ui/preload/kpreloadstatisticfile.h"

#include "ui/preload/kpreloadfilelock.h"
#include "ui/preload/kpreloadstatisticmerge.h"
#include "ui/preload/kpreloadstatisticreader.h"
#include "ui/preload/preloadlog.h"
#include "zeqlite/kcloudsvrproxy.h"
#include "zeqlite/knuboipclogincache.h"
#include "zeqlite/kxloggerlite.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

namespace {

const QString folderName = QStringLiteral("preLoadCfg");
const QString fileName = QStringLiteral("preLoadInfo") + QStringLiteral(".xml");

} // namespace

KPreloadStatisticFile::KPreloadStatisticFile(const QString &dataDir)
    : path(filePathIn(dataDir))
{ }

QString KPreloadStatisticFile::dataDirOfLogin(KCloudSvrProxy *proxy)
{
    // The empty result travels on through filePathIn() as an empty path, so callers need no check
    // of their own.
    if (!proxy)
        return QString();
    KNuboIpcLoginCache cache;
    proxy->getUserLoginInfo(cache);
    return cache.cloudRootFolder;
}

QString KPreloadStatisticFile::filePathIn(const QString &dataDir)
{
    if (dataDir.isEmpty())
        return QString();
    const QString separator = QDir::separator();
    // On Windows "D:/data" gives "D:\data\preLoadCfg\preLoadInfo.xml".
    return QDir::toNativeSeparators(dataDir) + separator + folderName + separator + fileName;
}

bool KPreloadStatisticFile::ensureFolder() const
{
    // mkpath() also succeeds when the folder is already there, so repeated calls do no harm.
    return !path.isEmpty() && QDir().mkpath(QFileInfo(path).absolutePath());
}

KPreloadStatisticFile::ReadResult KPreloadStatisticFile::read(PreloadStatisticCfg &record) const
{
    return readFile(record, std::nullopt);
}

KPreloadStatisticFile::ReadResult KPreloadStatisticFile::readKept(
    PreloadStatisticCfg &record, std::optional<int> maxStatisticDays, const QDate &today) const
{
    return readFile(record, Pruning { maxStatisticDays, today });
}

KPreloadStatisticFile::ReadResult KPreloadStatisticFile::readFile(
    PreloadStatisticCfg &record, const std::optional<Pruning> &pruning) const
{
    KPreloadFileLock lock;
    // The result is not checked, so a busy lock delays the read but does not prevent it. write()
    // swaps in a complete file, so even a reader without the lock does not meet a half-written
    // one.
    lock.wait();
    if (path.isEmpty())
        return ReadResult::NoPath;
    if (!QFileInfo::exists(path)) {
        KxLoggerLite::writeError(preload::strategyLogTag,
            QStringLiteral("KPreloadStrategy::readStatisticInfoFromXml xml:%1 not exist")
                .arg(path));
        // Only the bounds are set; days already in the caller's record stay, so the caller should
        // pass a fresh one.
        record.commonInfo.maxStatisticDays = defaultMaxStatisticDays;
        record.commonInfo.maxPreLoadDelay = defaultMaxPreLoadDelay;
        record.commonInfo.minPreLoadDelay = defaultMinPreLoadDelay;
        return ReadResult::Missing;
    }
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        KxLoggerLite::writeError(preload::strategyLogTag,
            QStringLiteral("preload statistics %1 cannot be opened: %2")
                .arg(path, file.errorString()));
        return ReadResult::Unreadable;
    }
    // Streamed, not read whole: the file may have grown large.
    QDomDocument document;
    KPreloadStatisticReader reader = pruning
        ? KPreloadStatisticReader(pruning->maxStatisticDays, pruning->today)
        : KPreloadStatisticReader();
    const KPreloadStatisticReader::Result parsedAs = reader.read(&file, &document);
    PreloadStatisticCfg parsed;
    bool isRecord = false;
    if (parsedAs == KPreloadStatisticReader::Result::Unsupported) {
        // The streaming reader has already consumed part of the file, so the fallback must go back
        // to the start before it parses the whole text. No days are left out on this path.
        file.seek(0);
        const QByteArray bytes = file.readAll();
        // Bytes cut short by a read error are not parsed.
        if (file.error() == QFileDevice::NoError)
            isRecord = parsed.fromXml(bytes);
    } else if (parsedAs == KPreloadStatisticReader::Result::Parsed) {
        isRecord = parsed.fromXml(document);
        if (reader.daysLeftOut() > 0)
            KxLoggerLite::writeInfo(preload::strategyLogTag,
                QStringLiteral("preload statistics %1: %2 days past the bound left out")
                    .arg(path)
                    .arg(reader.daysLeftOut()));
    }
    // Checked before isRecord, because a read error in the middle also leaves no valid record and
    // would otherwise be reported as Corrupt.
    if (file.error() != QFileDevice::NoError) {
        KxLoggerLite::writeError(preload::strategyLogTag,
            QStringLiteral("preload statistics %1 cannot be read: %2")
                .arg(path, file.errorString()));
        return ReadResult::Unreadable;
    }
    if (!isRecord) {
        KxLoggerLite::writeError(preload::strategyLogTag,
            QStringLiteral("preload statistics %1 is not a statistics document").arg(path));
        return ReadResult::Corrupt;
    }
    // The caller's record is replaced only here, so after Unreadable or Corrupt it still holds
    // what it held before.
    record = parsed;
    return ReadResult::Read;
}

KPreloadStatisticFile::SaveResult KPreloadStatisticFile::save(const QVector<KPreloadPageRun> &runs,
    std::optional<int> maxStatisticDays, const QDate &today) const
{
    if (path.isEmpty())
        return SaveResult::NoPath;
    KPreloadFileLock lock;
    // Unlike a read, a save needs the lock: two processes that read the same state and then both
    // wrote would lose the samples of the first. The guard lives until the method returns and so
    // covers write() too.
    if (!lock.wait())
        return SaveResult::LockFailed;
    PreloadStatisticCfg record;
    const ReadResult readResult = readKept(record, maxStatisticDays, today);
    // Missing is accepted, so the first save creates the file from an empty record with default
    // bounds. Other failures stop here, since writing would replace the existing history with this
    // run alone.
    if (readResult != ReadResult::Read && readResult != ReadResult::Missing) {
        KxLoggerLite::writeError(preload::logTag,
            QStringLiteral("preload statistics %1 left unchanged: it could not be read back")
                .arg(path));
        return SaveResult::ReadFailed;
    }
    // This run's bound wins over the file's: with 7 given and 15 in the file, 7 applies. With none
    // given and no file, the default of 15 applies.
    KPreloadStatisticMerge::mergeStatisticInfo(
        record, runs, maxStatisticDays.value_or(record.commonInfo.maxStatisticDays), today);
    return write(record) ? SaveResult::Saved : SaveResult::WriteFailed;
}

bool KPreloadStatisticFile::write(const PreloadStatisticCfg &record) const
{
    if (path.isEmpty())
        return false;
    // A reader in another process sees the old file or the new one, never a part of it.
    QSaveFile file(path);
    // With the fallback on, QSaveFile would write straight into the target when it cannot create
    // its temporary file, and a reader could see part of it. Off, open() fails instead.
    file.setDirectWriteFallback(false);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    // The result need not be checked: after a failed write, commit() returns false and leaves the
    // old file in place.
    file.write(fileText(record));
    return file.commit();
}

QByteArray KPreloadStatisticFile::fileText(const PreloadStatisticCfg &record)
{
    return record.toXml().toDocument().toString(1).toUtf8();
}
