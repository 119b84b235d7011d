/*
 * Copies a save-task reply into typed fields. parse() returns true whatever it finds, so callers
 * must look at taskId and errorCode.
 */
#include "ipc/kfilesavetaskresult.h"

bool KFileSaveTaskResult::parse(const KRpcResponse &reply)
{
    const QMap<QString, QString> &map = reply.values;
    taskId = map.value(QStringLiteral("taskid"));
    errorCode = map.value(QStringLiteral("error_code")).toInt();
    errorDescription = map.value(QStringLiteral("error_description"));
    // A missing value gives false, although the field starts as true.
    canRetry = map.value(QStringLiteral("error_canretry")) == QLatin1String("true");
    fileCachePath = map.value(QStringLiteral("fileCachePath"));
    return true;
}
