/*
 * Fills the link record when the reply's code is 0. Any other code stores the error message alone
 * and returns false, leaving the link fields as they were.
 */
#include "ipc/klightlinkresult.h"

bool KLightLinkResult::parse(const KRpcResponse &reply)
{
    const QMap<QString, QString> &map = reply.values;
    // A missing or non-numeric code reads as 0 and takes the success path.
    code = map.value(QStringLiteral("code")).toInt();
    if (code != 0) {
        errormsg = map.value(QStringLiteral("errormsg"));
        return false;
    }
    checkCode = map.value(QStringLiteral("checkCode"));
    url = map.value(QStringLiteral("url"));
    sid = map.value(QStringLiteral("sid"));
    status = map.value(QStringLiteral("status"));
    expire_time = map.value(QStringLiteral("expire_time"));
    expire_period = map.value(QStringLiteral("expire_period"));
    permission = map.value(QStringLiteral("permission"));
    creatorId = map.value(QStringLiteral("creatorId"));
    creatorName = map.value(QStringLiteral("creatorName"));
    ranges = map.value(QStringLiteral("ranges"));
    return true;
}
