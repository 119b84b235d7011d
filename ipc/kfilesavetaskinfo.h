#pragma once

#include <QString>

#include <cstdint>

// One save-to-cloud task as the classic link logic hands it to the IPC client; the fields are in
// the order in which the task text carries them.
struct KFileSaveTaskInfo
{
    QString savePath;
    QString fileId;
    uint64_t parentId = 0;
    QString fileName;
    QString groupId;
    uint32_t size = 0;

    // The six fields joined by ":".
    QString taskText() const;
};
