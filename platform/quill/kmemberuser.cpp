/*
 * Reads the member type from a freshly loaded login cache on each call, so the shared instance
 * holds no state.
 */
#include "quill/kmemberuser.h"

#include "zeqlite/knuboipclogincache.h"

KMemberUser *KMemberUser::instance()
{
    static KMemberUser user;
    return &user;
}

int KMemberUser::getUserType(bool) const
{
    KNuboIpcLoginCache cache;
    if (!loadLoginCache(cache) || !cache.isLogined)
        return 0;
    return cache.others.value(QStringLiteral("userType")).toInt();
}
