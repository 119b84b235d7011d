/*
 * Reads a file-state reply either as values for the wanted keys or, when it is not logged in, as
 * an error code derived from its error text.
 */
#include "ipc/kfilestateresult.h"

KFileStateResult::KFileStateResult(const QStringList &keys)
    : keys(keys)
{ }

bool KFileStateResult::parse(const KRpcResponse &reply)
{
    values.clear();
    // Remains the result when the error text is missing or unknown.
    errorCode = NotLoggedInError;
    if (reply.values.value(QStringLiteral("logined")) == QLatin1String("true")) {
        // A key that the reply lacks gets an empty value, so each wanted key is present.
        for (const QString &key : qAsConst(keys))
            values.insert(key, reply.values.value(key));
        errorCode = 0;
        return true;
    }
    const QString error = reply.values.value(QStringLiteral("error"));
    if (error == QLatin1String("waitWrittenError") || error == QLatin1String("waitReadError"))
        errorCode = ConnectionWaitError;
    else if (error == QLatin1String("connectError"))
        errorCode = ConnectError;
    else if (error == QLatin1String("serverBlokingError"))
        errorCode = ServerBlockingError;
    return false;
}
