#pragma once

#include <QMap>
#include <QString>

// The reply record of a string-list request: the reply's named values.
struct KRpcResponse
{
    QMap<QString, QString> values;
};
