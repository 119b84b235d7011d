/*
 * Turns the cloud's link reply into a KShareLinkInfo and derives from that record the numbers used
 * for share type, validity period and result. linkInfoFromReply builds the record, addGroupMembers
 * extends it once the group reply is in, and the remaining functions read it without changing it.
 * They keep no state between calls.
 */
#include "share19/ksharelinkinfo.h"

#include "core/pageurls.h"
#include "core/stringhelpers.h"
#include "nuboipc/nuboipcrecords.h"

#include <QStringList>

namespace {

// Stands between the result word and the link address in the reply's state field.
const QString urlSeparator = QStringLiteral("****");

// The listed validity periods in seconds, by validity id 1 to 7.
const qint64 periodSecondsById[] = { 3600, 21600, 86400, 259200, 604800, 2592000, 0 };

bool equalsNoCase(const QString &text, const char *word)
{
    return text.compare(QLatin1String(word), Qt::CaseInsensitive) == 0;
}

// Negative seconds give an invalid time too, which isLinkExpired takes as no expiry.
QDateTime timeFromSeconds(qint64 seconds)
{
    // 0 is the cloud's "no time", not the epoch.
    return seconds > 0 ? QDateTime::fromSecsSinceEpoch(seconds, Qt::UTC) : QDateTime();
}

} // namespace

// A link that is not open is type 3 whatever its other fields say. An open link for anyone that is
// not view-only gives 2; a view-only one with a narrower range gives 4.
int linkShareType(const KShareLinkInfo &info)
{
    if (!info.open)
        return 3;
    if (info.anyone)
        return info.viewOnly ? 1 : 2;
    return info.viewOnly ? 4 : 5;
}

// A period of 86400 gives 3 and 0 gives 7, the entry without an end. One that is not listed, such
// as 7200, gives 0.
int linkExpiresId(const KShareLinkInfo &info)
{
    for (int id = 1; id <= 7; ++id) {
        if (periodSecondsById[id - 1] == info.period)
            return id;
    }
    return 0;
}

qint64 linkPeriodSeconds(int expiresId)
{
    // An id out of range gives -1, because 0 is the real answer for id 7.
    return expiresId >= 1 && expiresId <= 7 ? periodSecondsById[expiresId - 1] : -1;
}

int linkResultState(const KShareLinkInfo &info)
{
    if (info.resultState.isEmpty() || equalsNoCase(info.resultState, "ok"))
        return 0;
    if (equalsNoCase(info.resultState, "lightLinkNotExist"))
        return 2;
    return -1;
}

bool isGroupLink(const KShareLinkInfo &info)
{
    // The group status is compared with exact case, unlike the words read through equalsNoCase.
    return info.groupStatus == QLatin1String("normal") || isCompanyGroupLink(info);
}

bool isCompanyGroupLink(const KShareLinkInfo &info)
{
    return info.groupStatus == QLatin1String("corpnormal");
}

bool isLinkExpired(const KShareLinkInfo &info, const QDateTime &now)
{
    // Id 7 does not expire even if the record carries an expire time. The comparison is strict and
    // in whole seconds: a link expiring at 1000 still holds at 1000 and is expired at 1001.
    return linkExpiresId(info) != 7 && info.expireTime.isValid()
        && info.expireTime.toSecsSinceEpoch() < now.toSecsSinceEpoch();
}

KShareLinkInfo linkInfoFromReply(const GetLinkInfoResult &reply, bool serverUrls)
{
    KShareLinkInfo info;
    info.sid = utf8ToQString(reply.sid);
    info.fileId = utf8ToQString(reply.fileId);
    info.groupId = utf8ToQString(reply.groupId);
    info.creatorId = utf8ToQString(reply.creatorId);
    info.creatorName = utf8ToQString(reply.creatorName);
    info.createTime = timeFromSeconds(reply.createTime);
    info.expireTime = timeFromSeconds(reply.expireTime);
    info.period = reply.period;
    info.viewOnly = equalsNoCase(utf8ToQString(reply.permission), "read");
    // Any other word, or none, reads as not open, and linkShareType then answers 3.
    info.open = equalsNoCase(utf8ToQString(reply.status), "open");
    info.anyone = equalsNoCase(utf8ToQString(reply.range), "anyone");
    info.groupName = utf8ToQString(reply.groupName);
    info.groupStatus = utf8ToQString(reply.groupStatus);

    const QString combined = utf8ToQString(reply.state);
    const QStringList parts = combined.split(urlSeparator, Qt::KeepEmptyParts);
    // "ok****address" gives two parts. Without the separator, or with more than one, the whole
    // text stays the result word and no server address is taken.
    const bool withUrl = parts.size() == 2;
    info.resultState = withUrl ? parts.at(0) : combined;
    const QString serverUrl = withUrl ? parts.at(1) : QString();
    // The server's address needs the caller's consent; otherwise the address is built from the
    // sid, and without a sid none is set.
    if (serverUrls && !serverUrl.isEmpty())
        info.url = serverUrl;
    else if (!info.sid.isEmpty())
        info.url = domainUrlWithPath(QStringLiteral("pan"), QStringLiteral("/l/") + info.sid);

    info.fileName = utf8ToQString(reply.fileName);
    info.userPermission = utf8ToQString(reply.userPermission);
    info.checkCode = utf8ToQString(reply.checkCode);
    info.errorMessage = utf8ToQString(reply.msg);
    for (const LinkMemberItem &item : reply.members) {
        KShareLinkMember member;
        member.id = utf8ToQString(item.id);
        member.name = utf8ToQString(item.name);
        member.avatarUrl = utf8ToQString(item.avatarUrl);
        member.permission = utf8ToQString(item.permission);
        info.members.append(member);
        // The list keeps the reply's order, the map serves lookups by id.
        info.membersById.insert(member.id, member);
    }
    return info;
}

void addGroupMembers(KShareLinkInfo *info, bool ok, const GetGroupMembersResult &reply)
{
    // A failed reply leaves the record as it was. Members are appended, so a second call on the
    // same record would list them twice.
    if (!ok || !info)
        return;
    for (const GroupMemberItem &item : reply.members) {
        KShareLinkMember member;
        member.id = utf8ToQString(item.id);
        member.name = utf8ToQString(item.name);
        member.avatarUrl = utf8ToQString(item.avatar);
        info->groupMembers.append(member);
        info->membersById.insert(member.id, member);
    }
}
