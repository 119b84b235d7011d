/*
 * Answers questions about the current login by asking the account proxy anew on each call, so a
 * login or logout shows at the next call. The user id also selects the settings group from which
 * the cache drive is found.
 */
#include "core/loginreaders.h"

#include "hux/korvixcloudsettings.h"
#include "ipc/knuboipcclient.h"
#include "win/diskspace.h"
#include "zeqlite/kcloudsvrproxy.h"

namespace {

// Without a proxy the caller gets a default-constructed record, so the readers need no null check
// of their own.
KNuboIpcLoginCache loginRecord()
{
    KNuboIpcLoginCache cache;
    if (KCloudSvrProxy *proxy = KNuboIpcClient::instance()->cloudSvr())
        proxy->getUserLoginInfo(cache);
    return cache;
}

} // namespace

QString currentUserId()
{
    // The login flag decides, not the id: an id still in the record of a logged-out user is not
    // handed out.
    const KNuboIpcLoginCache cache = loginRecord();
    return cache.isLogined ? cache.userId : QString();
}

QString currentSessionId()
{
    const KNuboIpcLoginCache cache = loginRecord();
    return cache.isLogined ? cache.sessionId : QString();
}

bool isAutoRoamingMode()
{
    KNuboIpcClient *client = KNuboIpcClient::instance();
    KCloudSvrProxy *proxy = client ? client->cloudSvr() : nullptr;
    if (!proxy)
        return false;
    return proxy->queryLoginInfo(QStringLiteral("roamingMode"))
               .toString()
               .compare(QLatin1String("auto"), Qt::CaseInsensitive)
        == 0;
}

uint64_t cacheDriveFreeSpace()
{
    hux::KOrvixCloudSettings settings;
    settings.beginGroup(QStringLiteral("usercenter"));
    // A logged-out user has no group of its own: the key is read in "usercenter" itself.
    settings.beginGroup(currentUserId());
    const QString root = settings.value(QStringLiteral("cacheFileRoot"), QString()).toString();
    settings.endGroup();
    settings.endGroup();
    if (root.isEmpty())
        return 0;
    // The first two characters name the drive: "D:/cache" gives "D:".
    const std::u16string drive = root.left(2).toStdU16String();
    uint64_t freeBytes = 0;
    if (!GetDiskFreeSpaceExW(drive.c_str(), nullptr, nullptr, &freeBytes))
        return 0;
    return freeBytes;
}
