#pragma once

#include <QMap>
#include <QString>

// The upload state of a document as the share dialogs follow it.
struct StateData
{
    enum State {
        None = 0,
        Uploading = 1,
        Done = 2,
        SyncError = 3,
    };

    int state = None;
    int progress = 0;
    QString errorCode;
    QString errorMessage;

    // From the named fields of a file-state record: "status", "progress", "error_code" and
    // "error_message"; a missing status is None, a missing progress 0.
    [[nodiscard]] static StateData fromFileStateFields(const QMap<QString, QString> &fields);
};
