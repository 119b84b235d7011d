#pragma once

#include "nuboipc/krpcresponse.h"

#include <QString>

// Reads a "newFileSaveTask" reply; an empty taskId means the reply was malformed.
class KFileSaveTaskResult
{
public:
    [[nodiscard]] bool parse(const KRpcResponse &reply);

    int32_t errorCode = -1;
    bool canRetry = true;
    QString errorDescription;
    QString taskId;
    QString fileCachePath;
};
