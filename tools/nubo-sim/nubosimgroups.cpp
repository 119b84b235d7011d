/*
 * Answers typed share-group, member, user look-up and cloud-disk requests against the simulator's
 * model. answerTyped() finds the route by method and argument record name, decoded() turns the
 * payload into that record, and the handler returns an encoded result. Handlers change the model
 * in place, so a later request on the same model sees new groups, members and roles. Each handler
 * first overwrites the note with the request's values, and the outcome is then appended to it, so
 * the note must be set before a failure helper is called. A refusal is still an encoded record,
 * not a missing answer.
 */
#include "nubosimgroups.h"

#include "nubosimmodel.h"
#include "nubosimtext.h"

#include "nuboipc/nuboipcrecords.h"
#include "nuboipc/nuboipcthrift.h"
#include "zeqlite/kdomainmgr.h"

#include <QCryptographicHash>
#include <QStringList>

#include "nubo_types.h"

namespace nubosimgroups {
namespace {

using nubosimtext::text;
using nubosimtext::utf8;

// Marks a group's owner. Only createShareFolder() gives this role out here; adding a member with
// it or changing a role to or from it is refused.
const QString creatorRole = QStringLiteral("creator");
// Characters of an invite code.
const int inviteCodeLength = 12;

// The same group always has the same code, so a reopened dialog shows the same link.
QString inviteCode(const QString &groupId)
{
    // SHA-1 gives 40 hex digits and the first 12 are kept. The code depends on nothing but the
    // group id and the prefix, so changing either the prefix or the length changes every link.
    // Nothing is stored, and a code cannot be turned back into its group id except by hashing
    // known ids.
    return QString::fromLatin1(
        QCryptographicHash::hash("invite:" + groupId.toUtf8(), QCryptographicHash::Sha1)
            .toHex()
            .left(inviteCodeLength));
}

// "1001 creator, 1002 write" for the log.
QString membersText(const NuboSimModel::Group &group)
{
    // Joining a list leaves no trailing separator, and a group without members gives an empty
    // text.
    QStringList entries;
    for (const NuboSimModel::Member &member : group.members)
        entries << member.id + QLatin1Char(' ') + member.role;
    return entries.join(QStringLiteral(", "));
}

// Keeps the model's member order in the reply.
std::vector<GroupMemberItem> memberItems(const NuboSimModel::Group &group)
{
    std::vector<GroupMemberItem> items;
    for (const NuboSimModel::Member &member : group.members) {
        GroupMemberItem item;
        item.id = utf8(member.id);
        item.name = utf8(member.name);
        item.avatar = utf8(member.avatar);
        item.userRole = utf8(member.role);
        items.push_back(item);
    }
    return items;
}

// Returns the position of the first member with this id, or -1. Callers must test for -1 before
// they index the list, and the position holds only until the list changes.
int memberIndex(const NuboSimModel::Group &group, const QString &id)
{
    for (int i = 0; i < group.members.size(); ++i) {
        if (group.members.at(i).id == id)
            return i;
    }
    return -1;
}

// Share groups the user owns count against the seeded limit.
int ownedShareGroups(const NuboSimModel *model)
{
    // A group counts when it is "normal" and the user is its creator. A user who created two
    // normal groups and one dissolved one, and has the role "write" in a fourth, gets 2.
    int count = 0;
    for (const NuboSimModel::Group &group : model->groups) {
        const int at = memberIndex(group, model->user.id);
        if (group.status == QLatin1String("normal") && at >= 0
            && group.members.at(at).role == creatorRole)
            ++count;
    }
    return count;
}

// A creation refused with the error key the dialog reads, said so in the log.
QByteArray keyFailure(const char *key, QString *note)
{
    // Unlike failure(), this puts the reason in errorKey and leaves msg unset; createShareFolder()
    // is the handler that refuses this way.
    CreateShareFolderResult result;
    result.code = 1;
    result.errorKey = key;
    *note += QStringLiteral(" -> %1").arg(QLatin1String(key));
    return nuboipc::toBytes(result);
}

// Fills the reply's code and message for a failure, and says so in the log.
template <class Result> QByteArray failure(Result &result, const char *word, QString *note)
{
    // Works for any result record with code and msg. Callers pass a result they have not filled
    // yet, so the other fields keep their defaults.
    result.code = 1;
    result.msg = word;
    *note += QStringLiteral(" -> %1").arg(QLatin1String(word));
    return nuboipc::toBytes(result);
}

// Changes nothing in the model. An unknown folder is a failure with a message, while a folder that
// may not be shared is a normal reply that carries a reason.
QByteArray canShareFolder(
    NuboSimModel *model, const orvix::nubo::CanShareFolderArg &arg, QString *note)
{
    const QString fileId = text(arg.fileId);
    *note = QStringLiteral("groupId=%1 fileId=%2").arg(text(arg.groupId), fileId);
    CanShareFolderResult result;
    const NuboSimModel::File *folder = model->fileById(fileId);
    if (!folder)
        return failure(result, "fileNotExists", note);
    // A folder shared already may be asked for again: its group is answered then.
    if (folder->shareRefusal != 0 && !model->groupOfFolder(fileId)) {
        // The code stays at its default here, so the reader must look at canShare and reason. A
        // folder with shareRefusal 2 and no group answers reason 2; the same folder with a group
        // already answers canShare.
        result.reason = folder->shareRefusal;
        *note += QStringLiteral(" -> refused, reason %1").arg(result.reason);
    } else {
        result.canShare = true;
        *note += QStringLiteral(" -> can share");
    }
    return nuboipc::toBytes(result);
}

// Creates the group with the user as its first member, then ties the folder to it. All refusals
// come before the first change, so a refused request leaves the model as it was.
QByteArray createShareFolder(
    NuboSimModel *model, const orvix::nubo::CreateShareFolderArg &arg, QString *note)
{
    const QString folderId = text(arg.folderId);
    *note = QStringLiteral("userId=%1 folderId=%2").arg(text(arg.userId), folderId);
    CreateShareFolderResult result;
    NuboSimModel::File *folder = model->fileById(folderId);
    if (!folder)
        return keyFailure("fileNotExists", note);
    // Asking again returns the same group rather than a second one. This comes before the limit
    // check, so a user who is at the limit still gets the group of a folder shared earlier.
    if (const NuboSimModel::Group *existing = model->groupOfFolder(folderId)) {
        result.groupId = utf8(existing->id);
        *note += QStringLiteral(" -> shared already in group %1").arg(existing->id);
        return nuboipc::toBytes(result);
    }
    // A limit of 0 or less means no limit. With a limit of 3, a user who owns 2 groups may create
    // the third, and the next request is refused.
    if (model->groupNumLimit > 0 && ownedShareGroups(model) >= model->groupNumLimit)
        return keyFailure("groupNumLimit", note);
    NuboSimModel::Group group;
    group.id = model->newFileId();
    group.name = folder->name;
    group.status = QStringLiteral("normal");
    group.folderId = folderId;
    // The user's name and avatar are copied, so the member entry does not follow later changes to
    // model->user.
    NuboSimModel::Member creator;
    creator.id = model->user.id;
    creator.name = model->user.name;
    creator.avatar = model->user.avatar;
    creator.role = creatorRole;
    group.members.append(creator);
    // The list stores a copy, so the group must be complete by now: later changes to the local one
    // would not reach the model.
    model->groups.append(group);
    // The folder moves into its share group.
    folder->groupId = group.id;
    // Keeps each folder from being listed twice when its id is there already.
    if (!model->shareFolderIds.contains(folderId))
        model->shareFolderIds.append(folderId);
    result.groupId = utf8(group.id);
    *note += QStringLiteral(" -> group %1 (%2): %3").arg(group.id, group.name, membersText(group));
    return nuboipc::toBytes(result);
}

// Only computes the link; the model keeps no record that one was asked for.
QByteArray groupInviteLink(
    NuboSimModel *model, const orvix::nubo::GetGroupInviteLinkArg &arg, QString *note)
{
    const QString groupId = text(arg.groupId);
    *note = QStringLiteral("userId=%1 groupId=%2").arg(text(arg.userId), groupId);
    GetGroupInviteLinkResult result;
    const NuboSimModel::Group *group = model->group(groupId);
    if (!group)
        return failure(result, "groupNotExists", note);
    // The user's own space and an ended share have nobody to invite.
    if (group->status == QLatin1String("private") || group->status == QLatin1String("dissolved"))
        return failure(result, "groupNotShared", note);
    const QString code = inviteCode(groupId);
    // The domain part comes from KDomainMgr, so the link follows whatever it returns for "pan";
    // the path and the 12-digit code are added here.
    const QString link
        = KDomainMgr().getDomainUrl(QStringLiteral("pan")) + QStringLiteral("/join/") + code;
    result.url = utf8(link);
    result.inviteCode = utf8(code);
    result.groupName = utf8(group->name);
    *note += QStringLiteral(" -> link %1 (%2)").arg(link, group->name);
    return nuboipc::toBytes(result);
}

// Does not look at the group's status, so the members of a dissolved group are listed too,
// although no invite link is given for it.
QByteArray groupMembers(
    NuboSimModel *model, const orvix::nubo::GetGroupMembersArg &arg, QString *note)
{
    const QString groupId = text(arg.groupId);
    *note = QStringLiteral("userId=%1 groupId=%2").arg(text(arg.userId), groupId);
    GetGroupMembersResult result;
    const NuboSimModel::Group *group = model->group(groupId);
    if (!group)
        return failure(result, "groupNotExists", note);
    result.members = memberItems(*group);
    *note += QStringLiteral(" -> members: %1").arg(membersText(*group));
    return nuboipc::toBytes(result);
}

// Can succeed in part. Only an unknown group or a bad role fails the whole request; otherwise each
// id is judged by itself, and those not added are returned in failList while the code keeps its
// default.
QByteArray addGroupMembers(
    NuboSimModel *model, const orvix::nubo::AddGroupMembersArg &arg, QString *note)
{
    const QString groupId = text(arg.groupId);
    const QString role = text(arg.memberRole);
    QStringList ids;
    for (const std::string &id : arg.memberIds)
        ids << text(id);
    *note = QStringLiteral("userId=%1 groupId=%2 memberIds=%3 memberRole=%4")
                .arg(text(arg.userId), groupId, ids.join(QLatin1Char(',')), role);
    AddGroupMembersResult result;
    NuboSimModel::Group *group = model->group(groupId);
    if (!group)
        return failure(result, "groupNotExists", note);
    // Checked once before the loop, so a bad role adds nobody. Any other non-empty role is stored
    // as given.
    if (role.isEmpty() || role == creatorRole)
        return failure(result, "badRole", note);
    QStringList failed;
    for (const QString &id : qAsConst(ids)) {
        AddMemberFailItem item;
        item.userId = utf8(id);
        const NuboSimModel::Contact *contact = model->contact(id);
        // Tested against the group as it grows, so an id given twice is added the first time and
        // reported as alreadyMember the second. Asking for 1002,1002 gives one new member and one
        // failList entry.
        if (memberIndex(*group, id) >= 0) {
            // The name comes from personName() and not from contact, which may be null here: a
            // member need not be among the contacts.
            item.name = utf8(model->personName(id));
            item.result = "alreadyMember";
            item.msg = "already a member of the group";
        } else if (!contact) {
            // No name is set, since no contact was found to take it from.
            item.result = "userNotExists";
            item.msg = "no such user";
        } else {
            NuboSimModel::Member member;
            member.id = id;
            member.name = contact->name;
            member.avatar = contact->avatar;
            member.role = role;
            group->members.append(member);
            // Skips the failure bookkeeping below, which every other branch must reach.
            continue;
        }
        failed << id + QLatin1Char(' ') + text(item.result);
        result.failList.push_back(item);
    }
    // The whole list after the additions, earlier members included, so the caller can replace its
    // own list with it.
    result.members = memberItems(*group);
    *note += QStringLiteral(" -> members: %1").arg(membersText(*group));
    if (!failed.isEmpty())
        *note += QStringLiteral("; not added: %1").arg(failed.join(QStringLiteral(", ")));
    return nuboipc::toBytes(result);
}

// Removes one member and leaves the group itself and its folder alone. The reply carries no member
// list; the remaining members appear only in the note.
QByteArray removeGroupMember(
    NuboSimModel *model, const orvix::nubo::RemoveGroupMemberArg &arg, QString *note)
{
    const QString groupId = text(arg.groupId);
    const QString memberId = text(arg.memberId);
    *note = QStringLiteral("userId=%1 groupId=%2 memberId=%3")
                .arg(text(arg.userId), groupId, memberId);
    RemoveGroupMemberResult result;
    NuboSimModel::Group *group = model->group(groupId);
    if (!group)
        return failure(result, "groupNotExists", note);
    // The same position serves the role check and the removal, so the list must not change in
    // between.
    const int at = memberIndex(*group, memberId);
    if (at < 0)
        return failure(result, "memberNotExists", note);
    // The owner leaves only by ending the share or handing it over.
    if (group->members.at(at).role == creatorRole)
        return failure(result, "permissionDenied", note);
    group->members.removeAt(at);
    *note += QStringLiteral(" -> members: %1").arg(membersText(*group));
    return nuboipc::toBytes(result);
}

// Replaces a member's role in place, keeping the member's position in the list. Giving the role
// the member already has succeeds and changes nothing.
QByteArray changeMemberRole(
    NuboSimModel *model, const orvix::nubo::ChangeMemberRoleArg &arg, QString *note)
{
    const QString groupId = text(arg.groupId);
    const QString memberId = text(arg.memberId);
    const QString role = text(arg.role);
    *note = QStringLiteral("userId=%1 groupId=%2 memberId=%3 role=%4")
                .arg(text(arg.userId), groupId, memberId, role);
    ChangeMemberRoleResult result;
    NuboSimModel::Group *group = model->group(groupId);
    if (!group)
        return failure(result, "groupNotExists", note);
    const int at = memberIndex(*group, memberId);
    if (at < 0)
        return failure(result, "memberNotExists", note);
    // An empty role is badRole, as in addGroupMembers(), but "creator" is answered with
    // permissionDenied here and with badRole there.
    if (role.isEmpty())
        return failure(result, "badRole", note);
    // Ownership changes hands by its own request, never by a role.
    if (role == creatorRole || group->members.at(at).role == creatorRole)
        return failure(result, "permissionDenied", note);
    group->members[at].role = role;
    *note += QStringLiteral(" -> members: %1").arg(membersText(*group));
    return nuboipc::toBytes(result);
}

// Finds one contact by address or phone; either match is enough. If the address belongs to one
// contact and the phone to another, the one earlier in the model's list is returned.
QByteArray users(NuboSimModel *model, const orvix::nubo::GetUsersArg &arg, QString *note)
{
    const QString email = text(arg.email);
    *note = QStringLiteral("email=%1 phone=%2").arg(email).arg(arg.phone);
    GetUsersResult result;
    const NuboSimModel::Contact *found = nullptr;
    for (const NuboSimModel::Contact &contact : model->contacts) {
        // Letter case and spaces around the requested address do not matter. The empty test keeps
        // a request by phone alone from matching contacts that have no address.
        const bool byMail
            = !email.isEmpty() && contact.email.compare(email.trimmed(), Qt::CaseInsensitive) == 0;
        // A phone of 0 or less counts as not given, so it cannot match a contact whose phone is 0.
        const bool byPhone = arg.phone > 0 && contact.phone == arg.phone;
        if (byMail || byPhone) {
            // Points into the model's own list, which stays unchanged until the reply is built.
            found = &contact;
            break;
        }
    }
    if (!found)
        return failure(result, "userNotExists", note);
    result.id = utf8(found->id);
    result.name = utf8(found->name);
    result.avatar = utf8(found->avatar);
    result.corpId = utf8(found->corpId);
    result.status = utf8(found->status);
    result.account = utf8(found->account);
    *note += QStringLiteral(" -> user %1 (%2)").arg(found->id, found->name);
    return nuboipc::toBytes(result);
}

// Only notes the request and answers with a default result; the model is not used.
QByteArray openCloudDisk(NuboSimModel *, const orvix::nubo::OpenCloudDiskArg &arg, QString *note)
{
    *note = QStringLiteral("cloud disk opened at fileId=%1 groupId=%2 openFrom=%3")
                .arg(text(arg.fileId), text(arg.groupId), text(arg.openFrom));
    return nuboipc::toBytes(NuboIpcResult());
}

// The answer to the request's argument once it is decoded; an empty record when it cannot be.
template <class Arg, QByteArray (*answer)(NuboSimModel *, const Arg &, QString *)>
QByteArray decoded(NuboSimModel *model, const QByteArray &payload, QString *note)
{
    // Being a template over the handler, this gives handlers with different argument types the one
    // signature that Route stores.
    Arg arg;
    if (!nuboipc::fromBytes(payload, &arg)) {
        *note = QStringLiteral("undecodable argument");
        // The handler is not run, so the model stays untouched. answerTyped() still returns true
        // in this case, and the caller tells it by the empty record.
        return QByteArray();
    }
    return answer(model, arg, note);
}

// One request kind. The method and the argument's record name must both match, so a known method
// sent with another record is not decoded as the wrong type.
struct Route
{
    const char *method;
    const char *structName;
    QByteArray (*answer)(NuboSimModel *model, const QByteArray &payload, QString *note);
};

using namespace orvix::nubo;
// A new request needs a handler and a row here. The compiler checks that the handler takes the
// type given to decoded, but not that the record name in the string is that type's.
const Route routes[] = {
    { "canShareFolder", "CanShareFolderArg", decoded<CanShareFolderArg, canShareFolder> },
    { "createShareFolder", "CreateShareFolderArg",
        decoded<CreateShareFolderArg, createShareFolder> },
    { "getGroupInviteLink", "GetGroupInviteLinkArg",
        decoded<GetGroupInviteLinkArg, groupInviteLink> },
    { "getGroupMembers", "GetGroupMembersArg", decoded<GetGroupMembersArg, groupMembers> },
    { "addGroupMembers", "AddGroupMembersArg", decoded<AddGroupMembersArg, addGroupMembers> },
    { "removeGroupMember", "RemoveGroupMemberArg",
        decoded<RemoveGroupMemberArg, removeGroupMember> },
    { "changeMemberRole", "ChangeMemberRoleArg", decoded<ChangeMemberRoleArg, changeMemberRole> },
    { "getUsers", "GetUsersArg", decoded<GetUsersArg, users> },
    { "openCloudDisk", "OpenCloudDiskArg", decoded<OpenCloudDiskArg, openCloudDisk> },
};

} // namespace

// True means that a route was found, not that the request succeeded: refusals also return true. On
// false, record and note are left untouched. Both pointers are written without a check, so they
// must not be null.
bool answerTyped(NuboSimModel *model, const QString &method, const QString &structName,
    const QByteArray &payload, QByteArray *record, QString *note)
{
    for (const Route &route : routes) {
        if (method == QLatin1String(route.method)
            && structName == QLatin1String(route.structName)) {
            *record = route.answer(model, payload, note);
            return true;
        }
    }
    return false;
}

} // namespace nubosimgroups
