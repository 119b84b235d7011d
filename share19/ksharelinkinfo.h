#pragma once

#include "share19/ksharelinkmember.h"

#include <QDateTime>
#include <QList>
#include <QMap>
#include <QString>

class GetGroupMembersResult;
class GetLinkInfoResult;

// A document's share link as the cloud process last reported it.
struct KShareLinkInfo
{
    QString sid;
    QString fileId;
    QString groupId;
    QString creatorId;
    QString creatorName;
    QDateTime createTime;
    // Invalid when the link never expires.
    QDateTime expireTime;
    // Seconds; 0 is permanent.
    qint64 period = 0;
    bool viewOnly = false;
    bool open = false;
    // False is the company range.
    bool anyone = false;
    QList<KShareLinkMember> members;
    QString groupName;
    QString groupStatus;
    QString url;
    QString fileName;
    QString userPermission;
    QString checkCode;
    // "ok", "lightLinkNotExist" or an error code in decimal.
    QString resultState;
    QString errorMessage;
    QList<KShareLinkMember> groupMembers;
    QMap<QString, KShareLinkMember> membersById;
};

// 1 anyone may view, 2 anyone may edit, 3 closed (members only), 4 company may view, 5 company may
// edit.
int linkShareType(const KShareLinkInfo &info);
// 1 to 6 the listed periods from one hour to thirty days, 7 permanent, 0 no listed period.
int linkExpiresId(const KShareLinkInfo &info);
// The period in seconds of a validity id 1 to 7; -1 for any other id.
qint64 linkPeriodSeconds(int expiresId);
// 0 good, 2 no link yet, -1 an error (resultState holds its code).
int linkResultState(const KShareLinkInfo &info);
bool isGroupLink(const KShareLinkInfo &info);
bool isCompanyGroupLink(const KShareLinkInfo &info);
bool isLinkExpired(
    const KShareLinkInfo &info, const QDateTime &now = QDateTime::currentDateTimeUtc());

// The record a counted "getLinkInfo" reply describes; serverUrls allows the reply's own link URL.
[[nodiscard]] KShareLinkInfo linkInfoFromReply(const GetLinkInfoResult &reply, bool serverUrls);
// Appends the reply's group members; a failed call adds nothing.
void addGroupMembers(KShareLinkInfo *info, bool ok, const GetGroupMembersResult &reply);
