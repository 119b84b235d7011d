#pragma once

#include "nuboipc/krpcresponse.h"

#include <QMap>
#include <QString>
#include <QStringList>

// Reads a "getFileState" reply: the value of every wanted key, or why there is none.
class KFileStateResult
{
public:
    enum ErrorCode {
        ServerBlockingError = 0xF0004,
        NotLoggedInError = 0xF0005,
        ConnectionWaitError = 0xF0006,
        ConnectError = 0xF0007,
    };

    explicit KFileStateResult(const QStringList &keys = QStringList());

    [[nodiscard]] bool parse(const KRpcResponse &reply);

    QMap<QString, QString> values;
    QStringList keys;
    int32_t errorCode = 0;
};
