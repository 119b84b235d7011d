/*
 * Simulates uploads without timers or threads: start records an upload with a running clock, and
 * each query works out the phase afresh from the time elapsed. Uploads are keyed by local path, so
 * a later start for the same path replaces the earlier one. The cloudCache flag decides which of
 * the two state queries answers for an upload, and both rely on stateOf. The document enters the
 * model only when a query finds the upload done; until someone asks, nothing is added.
 */
#include "nubosimuploads.h"

#include "nubosimtext.h"

#include <QDateTime>
#include <QFileInfo>
#include <QStringList>

namespace {

// Milliseconds at the usual pace. An ordinary upload queues until 900, runs for 2000 and is done
// at 2900.
const qint64 waitingMs = 600;
const qint64 queueMs = 900;
const qint64 longQueueMs = 8000;
const qint64 runMs = 2000;
// Percent of the usual time the phases take; tests that follow every phase shorten it.
int pacePercent = 100;

// The time since the upload started, in the usual time's milliseconds.
qint64 pacedElapsed(const QElapsedTimer &clock)
{
    // At 50 percent, 1450 real milliseconds count as 2900, so an ordinary upload ends in half the
    // time. The divisor is never 0, as setPacePercent keeps it at 1 or more.
    return clock.elapsed() * 100 / pacePercent;
}

// The document's name picks how its upload ends; any other name uploads fine.
QString scenarioOf(const QString &localPath)
{
    // Only the last suffix is dropped and case is ignored: "My.Error19.docx" is searched as
    // "my.error19".
    const QString name = QFileInfo(localPath).completeBaseName().toLower();
    // The first match in this order wins, so "waiting-broken.docx" ends as "broken".
    for (const char *scenario :
        { "error19", "error32", "error18", "notask", "broken", "waiting", "longqueue" }) {
        if (name.contains(QLatin1String(scenario)))
            return QString::fromLatin1(scenario);
    }
    return QString();
}

} // namespace

void NuboSimUploads::setPacePercent(int percent)
{
    // The pace is shared by all instances and also rescales uploads already under way, because
    // elapsed time is converted at each query.
    pacePercent = qMax(1, percent);
}

NuboSimUploads::NuboSimUploads(NuboSimModel *model)
    : model(model)
{ }

bool NuboSimUploads::start(const QString &localPath, bool cloudCache)
{
    if (localPath.isEmpty() || !QFileInfo(localPath).isFile())
        return false;
    Upload upload;
    upload.taskId = model->newId(QStringLiteral("up"));
    upload.scenario = scenarioOf(localPath);
    upload.cloudCache = cloudCache;
    // The queue ends at 600 + 900 = 1500 for "waiting", at 8000 for "longqueue" and at 900 for all
    // others.
    upload.queueEndMs = (upload.scenario == QLatin1String("waiting") ? waitingMs : 0)
        + (upload.scenario == QLatin1String("longqueue") ? longQueueMs : queueMs);
    upload.clock.start();
    // Replaces any upload of the same path together with its sharing wish, so shareWhenDone has to
    // follow start.
    uploads.insert(localPath, upload);
    return true;
}

void NuboSimUploads::shareWhenDone(const QString &localPath, bool viewOnly)
{
    auto it = uploads.find(localPath);
    if (it == uploads.end())
        return;
    it->shares = true;
    it->viewOnly = viewOnly;
}

QString NuboSimUploads::taskOf(const QString &localPath) const
{
    // For an unknown path, value() gives a default Upload, whose task id is empty, and inserts
    // nothing.
    return uploads.value(localPath).taskId;
}

bool NuboSimUploads::uploadRightNow(const QString &taskId, const QString &localPath)
{
    // The id must match too: a task replaced by a newer start of the same document can no longer
    // be hurried.
    auto it = uploads.find(localPath);
    if (it == uploads.end() || it->taskId != taskId || pacedElapsed(it->clock) >= it->queueEndMs)
        return false;
    // Progress is counted from the queue's end, so moving it to now starts the run at 0 percent;
    // ended at 300, the run is over at 2300.
    it->queueEndMs = pacedElapsed(it->clock);
    return true;
}

// Runs again at each query after the end, so it must bear repetition: the path lookup prevents a
// second record, and the link check a second link.
const NuboSimModel::File *NuboSimUploads::finish(const QString &localPath, const Upload &upload)
{
    const QFileInfo local(localPath);
    NuboSimModel::File *file = model->fileByPath(localPath);
    if (!file) {
        NuboSimModel::File added;
        added.fileId = model->newFileId();
        added.groupId = QStringLiteral("g200");
        added.parentId = QStringLiteral("0");
        added.name = local.fileName();
        added.localPath = localPath;
        added.cloudPath = QStringLiteral("My Space\\%1").arg(local.fileName());
        added.cloudIdPath = QStringLiteral("0\\%1").arg(added.fileId);
        model->files.append(added);
        file = &model->files.last();
    }
    // Refreshed on each call, so a document changed on disk after its upload reports its new size
    // and time.
    file->size = local.size();
    file->mtime = local.lastModified().toSecsSinceEpoch();
    // A link that already exists keeps its range and permission, whatever shareWhenDone asked for.
    if (upload.shares && !model->linkByFile(file->fileId)) {
        NuboSimModel::Link &link = model->makeLink(file->fileId);
        link.range = QStringLiteral("anyone");
        link.permission = upload.viewOnly ? QStringLiteral("read") : QStringLiteral("write");
    }
    return file;
}

NuboSimUploads::Now NuboSimUploads::stateOf(const QString &localPath, Upload &upload)
{
    Now now;
    // Read once, so that all the comparisons below see the same moment.
    const qint64 elapsed = pacedElapsed(upload.clock);
    if (upload.scenario == QLatin1String("waiting") && elapsed < waitingMs)
        return now;
    if (elapsed < upload.queueEndMs) {
        now.phase = Phase::Queued;
        return now;
    }
    // With the queue ending at 900, an elapsed time of 1900 gives 1000 * 100 / 2000 = 50 percent;
    // from 2900 on it stays at 100.
    now.progress = int(qMin<qint64>(100, (elapsed - upload.queueEndMs) * 100 / runMs));
    // The names "waiting" and "longqueue" only delay an upload; the other scenarios make it fail.
    const bool fails = !upload.scenario.isEmpty() && upload.scenario != QLatin1String("waiting")
        && upload.scenario != QLatin1String("longqueue");
    // A failing upload runs up to 49 percent, then stays failed. Progress is set back to 50
    // because a late query would have computed more.
    if (fails && now.progress >= 50) {
        now.phase = Phase::Failed;
        now.progress = 50;
        if (upload.scenario == QLatin1String("error19"))
            now.error = 19;
        else if (upload.scenario == QLatin1String("error32"))
            now.error = 32;
        else if (upload.scenario == QLatin1String("error18"))
            now.error = 18;
        else
            now.error = 7;
        // Both of these carry error 7; the description tells them apart.
        if (upload.scenario == QLatin1String("notask"))
            now.description = QStringLiteral("create roaming task failed.");
        else if (upload.scenario == QLatin1String("broken"))
            now.description = QStringLiteral("upload failed");
        return now;
    }
    if (now.progress < 100) {
        now.phase = Phase::Running;
        return now;
    }
    now.phase = Phase::Done;
    now.file = finish(localPath, upload);
    return now;
}

std::map<std::string, std::string> NuboSimUploads::roamingState(const QString &localPath)
{
    std::map<std::string, std::string> map;
    // With no upload of this kind, the model alone decides between 0 and 1.
    const NuboSimModel::File *file = model->fileByPath(localPath);
    // Status numbers of this road: 0 not uploaded, 1 in the cloud, 2 failed, 3 uploading,
    // 4 queued.
    int status = file ? 1 : 0;
    auto it = uploads.find(localPath);
    if (it != uploads.end() && !it->cloudCache) {
        const Now now = stateOf(localPath, *it);
        map["taskId"] = nubosimtext::utf8(it->taskId);
        map["progress"] = std::to_string(now.progress);
        switch (now.phase) {
        case Phase::NotStarted:
            status = 0;
            map["error_code"] = "-2";
            break;
        case Phase::Queued:
            status = 4;
            break;
        case Phase::Running:
            status = 3;
            break;
        case Phase::Failed:
            status = 2;
            map["error"] = std::to_string(now.error);
            map["description"] = nubosimtext::utf8(now.description);
            break;
        case Phase::Done:
            status = 1;
            // The lookup above ran before stateOf could add the record, so the pointer is taken
            // from the result.
            file = now.file;
            break;
        }
    }
    map["status"] = std::to_string(status);
    // Status 0 hides the file even if the model knows it. In a queued, running or failed upload, a
    // record from earlier is still reported.
    if (file && status != 0) {
        map["fileId"] = nubosimtext::utf8(file->fileId);
        map["groupID"] = nubosimtext::utf8(file->groupId);
        map["fileSize"] = std::to_string(file->size);
        map["lastModify"] = std::to_string(file->mtime);
    }
    return map;
}

QString NuboSimUploads::cloudCacheStateText(const QString &localPath)
{
    auto it = uploads.find(localPath);
    if (it == uploads.end() || !it->cloudCache)
        return QString();
    const Now now = stateOf(localPath, *it);
    // Status numbers of this road: 1 in the cloud, 2 failed, 3 not started, 4 uploading,
    // 5 queued.
    int status = 3;
    switch (now.phase) {
    case Phase::NotStarted:
        status = 3;
        break;
    case Phase::Queued:
        status = 5;
        break;
    case Phase::Running:
        status = 4;
        break;
    case Phase::Failed:
        status = 2;
        break;
    case Phase::Done:
        status = 1;
        break;
    }
    // Set only once the upload is done; before that the path and ids stay empty, and size and time
    // are 0.
    const NuboSimModel::File *file = now.file;
    // The 25 fields have no names, only positions, so the empty and constant ones must keep their
    // places.
    QStringList fields { QString::number(status), QString::number(now.progress),
        file ? file->cloudPath : QString(), QString(), QStringLiteral("false"), model->user.name,
        QString::number(now.error), now.description, QStringLiteral("false"),
        QStringLiteral("false"), QStringLiteral("true"), QString(), QStringLiteral("1"), it->taskId,
        file ? file->fileId : QString(), file ? file->groupId : QString(),
        file ? file->parentId : QString(), QStringLiteral("0"), QStringLiteral("0"), localPath,
        QString::number(file ? file->size : 0), QString::number(file ? file->mtime : 0),
        QStringLiteral("0"), QStringLiteral("0"), QStringLiteral("0") };
    return fields.join(QLatin1Char('|'));
}
