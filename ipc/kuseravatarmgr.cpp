/*
 * Keeps one picture per user, stored with the address it came from, and tells listeners when an
 * awaited picture is there. requestAvatar notes the user as waiting and sends one call; its reply
 * and the pictures that the cloud process pushes both end in onAvatarArrived, which updates the
 * cache and signals only for waiting users. requestAvatar does not look in the cache, so
 * cachedAvatar has to be asked first.
 */
#include "ipc/kuseravatarmgr.h"

#include "core/stringhelpers.h"
#include "core/uihelpers.h"
#include "ipc/kawaitedcall.h"
#include "ipc/knuboipcclient.h"
#include "zeqlite/kcloudsvrproxy.h"
#include "zeqlite/klitestyle.h"

#include <QFileInfo>

#include "nubo_types.h"

namespace {

const int defaultAvatarSidePx = 20;

} // namespace

KUserAvatarMgr::KUserAvatarMgr(KNuboIpcClient *client)
    : QObject(client)
    , client(client)
{ }

KUserAvatarMgr::~KUserAvatarMgr() = default;

void KUserAvatarMgr::connectIpcEvents(QObject *events)
{
    // A second connection would deliver each pushed picture twice, so later calls return here.
    if (eventsConnected || !client || !events)
        return;
    eventsConnected = true;
    connect(events, SIGNAL(signal_notifyUserThumbnail(const NotifyUserThumbnailArg &)), this,
        SLOT(onNotifyUserThumbnail(NotifyUserThumbnailArg)));
}

QPixmap KUserAvatarMgr::defaultAvatar()
{
    // Rendered on the first call and then shared, so it keeps the display scale of that moment.
    static const QPixmap avatar
        = svgPixmap(QStringLiteral("res:/res/kshare19/svg/other/default_avatar.svg"),
            KLiteStyle::dpiScaledSize(defaultAvatarSidePx, defaultAvatarSidePx));
    return avatar;
}

bool KUserAvatarMgr::cachedAvatar(const QString &userId, const QString &url, QPixmap &out) const
{
    const auto address = urls.constFind(userId);
    if (address == urls.constEnd() || address->compare(url, Qt::CaseInsensitive) != 0)
        return false;
    const auto picture = pixmaps.constFind(userId);
    if (picture == pixmaps.constEnd())
        return false;
    out = *picture;
    return true;
}

void KUserAvatarMgr::requestAvatar(const QString &userId, const QString &url)
{
    if (!client || !client->cloudSvr() || userId.isEmpty() || url.isEmpty())
        return;
    KCloudSvrProxy *proxy = client->cloudSvr();
    KNuboIpcLoginCache login;
    proxy->getUserLoginInfo(login);

    // Noted before the call goes out, so the user is already waiting whenever the answer comes. A
    // user asked for twice stands here twice, and onAvatarArrived removes both entries with one
    // signal.
    pending.append(userId);
    // One call per picture asked; one that ends without a reply leaves the user waiting, as a
    // failed reply does, for a picture the cloud process pushes later.
    KAwaitedCall::launch(
        this, QStringLiteral("getUserThumbnail"),
        [&] {
            orvix::nubo::GetUserThumbnailArgEntry entry;
            entry.url = qStringToUtf8(url);
            entry.userId = qStringToUtf8(userId);
            entry.size = 0;
            entry.checkCache = false;
            // QGenericArgument holds just a pointer to this record, which lives only until the
            // lambda returns.
            orvix::nubo::GetUserThumbnailArg arg;
            arg.userId = qStringToUtf8(login.userId);
            arg.thumbnailItems.push_back(entry);
            return proxy->asynCallEx(QStringLiteral("getUserThumbnail"),
                QGenericArgument("GetUserThumbnailArg", &arg), this,
                QStringLiteral("onGetUserThumbnail"));
        },
        KAwaitedCall::Handler());
}

void KUserAvatarMgr::onGetUserThumbnail(bool ok, QString callId, GetUserThumbnailResult result)
{
    if (!KAwaitedCall::taking(this, ok, callId) || !ok)
        return;
    for (const UserThumbnailItem &item : result.items) {
        onAvatarArrived(
            utf8ToQString(item.userId), utf8ToQString(item.url), utf8ToQString(item.localPath));
    }
}

void KUserAvatarMgr::onNotifyUserThumbnail(NotifyUserThumbnailArg arg)
{
    if (arg.items.empty())
        return;
    const UserThumbnailItem &item = arg.items.front();
    onAvatarArrived(
        utf8ToQString(item.userId), utf8ToQString(item.url), utf8ToQString(item.localPath));
}

void KUserAvatarMgr::onAvatarArrived(
    const QString &userId, const QString &url, const QString &localPath)
{
    QPixmap picture;
    const auto address = urls.constFind(userId);
    // With the address already known, the file is not read again. With a new address and no file
    // on disk, nothing is stored: a waiting user gets the default picture, and cachedAvatar goes
    // on missing for that address.
    if (address != urls.constEnd() && address->compare(url, Qt::CaseInsensitive) == 0) {
        picture = pixmaps.value(userId);
    } else if (!localPath.isEmpty() && QFileInfo::exists(localPath)) {
        picture.load(localPath);
        pixmaps.insert(userId, picture);
        urls.insert(userId, url);
    }
    if (picture.isNull())
        picture = defaultAvatar();
    // A pushed picture for a user nobody asked about ends here, cached but without a signal.
    if (!pending.contains(userId))
        return;
    pending.removeAll(userId);
    emit sigUserAvatarArrive(userId, picture);
}
