#pragma once

#include "ui/preload/kpreloadpagerun.h"
#include "ui/preload/preloadstatisticcfg.h"

#include <QDate>
#include <QString>
#include <QVector>

#include <optional>

class KCloudSvrProxy;

// The user's preload statistics file "preLoadCfg/preLoadInfo.xml" under the data folder, shared
// by every process of the user under the lock "preLoadInfo".
class KPreloadStatisticFile
{
public:
    enum class ReadResult {
        Read,
        // No file: the record got the default bounds.
        Missing,
        // The file exists but cannot be opened or read.
        Unreadable,
        // The file's text is not a statistics document.
        Corrupt,
        NoPath,
    };

    enum class SaveResult {
        Saved,
        LockFailed,
        // The file could not be read back; it is left as it is so that no history is lost.
        ReadFailed,
        WriteFailed,
        NoPath,
    };

    static constexpr int defaultMaxStatisticDays = 15;
    static constexpr int defaultMaxPreLoadDelay = 10000;
    static constexpr int defaultMinPreLoadDelay = 2000;

    explicit KPreloadStatisticFile(const QString &dataDir);

    // The first cloud root folder of the user's login record; empty when there is none.
    static QString dataDirOfLogin(KCloudSvrProxy *proxy);
    static QString filePathIn(const QString &dataDir);

    QString filePath() const { return path; }
    // Creates the folder "preLoadCfg" when it is missing.
    bool ensureFolder() const;

    // Reads under the lock, or without it when the lock is not had.
    ReadResult read(PreloadStatisticCfg &record) const;
    // Reads as read() does, leaving out the days that the merge and the learnt delay drop: those
    // older than maxStatisticDays (the file's own bound when none is given) in entries with a
    // page key. What the read holds in memory is then bounded by the days kept.
    ReadResult readKept(PreloadStatisticCfg &record, std::optional<int> maxStatisticDays,
        const QDate &today = QDate::currentDate()) const;

    // Under the lock: reads the file afresh, merges the runs and replaces the file. The days are
    // pruned with this run's own bound; without one (its read failed) with the file's.
    SaveResult save(const QVector<KPreloadPageRun> &runs, std::optional<int> maxStatisticDays,
        const QDate &today = QDate::currentDate()) const;

    // Replaces the file by a complete new one; the caller holds the lock.
    bool write(const PreloadStatisticCfg &record) const;

    static QByteArray fileText(const PreloadStatisticCfg &record);

private:
    struct Pruning
    {
        std::optional<int> maxStatisticDays;
        QDate today;
    };

    ReadResult readFile(PreloadStatisticCfg &record, const std::optional<Pruning> &pruning) const;

    QString path;
};
