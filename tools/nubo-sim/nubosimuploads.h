#pragma once

#include "nubosimmodel.h"

#include <QElapsedTimer>
#include <QMap>
#include <QString>

#include <map>
#include <string>

// Uploads of local documents into the model. An upload waits in the queue, runs with rising
// progress and ends in the cloud (a model file) or, when the document's name asks for it, with
// an error; its state follows from the time since it started.
class NuboSimUploads
{
public:
    explicit NuboSimUploads(NuboSimModel *model);

    // The phases take this percent of their usual time (100); the order of states stays.
    static void setPacePercent(int percent);

    // False when there is no local file to upload.
    bool start(const QString &localPath, bool cloudCache);
    // The upload ends with the document shared by a link anyone may open (view only or edit),
    // unless it has one.
    void shareWhenDone(const QString &localPath, bool viewOnly);
    // The task id of the document's upload; empty when there is none.
    QString taskOf(const QString &localPath) const;
    // Ends the queueing of the task now; false when no such task waits.
    bool uploadRightNow(const QString &taskId, const QString &localPath);

    // The map of a "getRoamingFileStateEx" reply.
    std::map<std::string, std::string> roamingState(const QString &localPath);
    // The state text of a "getFileState" reply while an upload from the cloud cache exists;
    // empty otherwise.
    QString cloudCacheStateText(const QString &localPath);

private:
    enum class Phase {
        NotStarted,
        Queued,
        Running,
        Failed,
        Done,
    };
    struct Upload
    {
        QString taskId;
        QString scenario;
        bool cloudCache = false;
        bool shares = false;
        bool viewOnly = false;
        qint64 queueEndMs = 0;
        QElapsedTimer clock;
    };
    struct Now
    {
        Phase phase = Phase::NotStarted;
        int progress = 0;
        int error = 0;
        QString description;
        const NuboSimModel::File *file = nullptr;
    };

    Now stateOf(const QString &localPath, Upload &upload);
    const NuboSimModel::File *finish(const QString &localPath, const Upload &upload);

    NuboSimModel *model;
    QMap<QString, Upload> uploads;
};
