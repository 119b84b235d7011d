/*
 * Lets a share settings page list, add, remove and change members of one group and look up users,
 * through asynchronous requests to the cloud process. A page call builds a request record and
 * hands it to sendLater, which launches it with the page's callback as context and answers "asyn"
 * at once. The reply arrives in the matching on... slot, which gets the callback back through
 * takeSucceededCallback and sends the final answer to it. The group id is shared by the member
 * requests, so setGroupId must run before them. Navigation calls such as close just become
 * signals.
 */
#include "foldershare/kfoldersharesettingwebviewbridge.h"

#include "classicshare/ksettingwebviewbridge.h"
#include "core/loginreaders.h"
#include "core/stringhelpers.h"
#include "ipc/kawaitedcall.h"
#include "ipc/knuboipcclient.h"
#include "services/telemetry/kinfocollectmanager.h"
#include "services/telemetry/ksharefiledlginfocollector.h"
#include "zeqlite/kxwebviewcontainer.h"

#include "nubo_types.h"

namespace {

Json::Value memberList(const std::vector<GroupMemberItem> &members)
{
    // Created as an array on purpose: with no members the page gets [] and can loop over it, where
    // a default Json::Value would arrive as null.
    Json::Value list(Json::arrayValue);
    for (const GroupMemberItem &member : members) {
        Json::Value item(Json::objectValue);
        item["id"] = member.id;
        item["name"] = member.name;
        item["avatar"] = member.avatar;
        item["userRole"] = member.userRole;
        list.append(item);
    }
    return list;
}

// "callstatus" is the field the page uses to tell answers apart: "ok" and "error" are final, while
// sendLater's "asyn" means that the answer comes later through the callback.
Json::Value statusAnswer(const char *status)
{
    Json::Value value(Json::objectValue);
    value["callstatus"] = status;
    return value;
}

Json::Value errorAnswer(const std::string &message)
{
    Json::Value value = statusAnswer("error");
    value["msg"] = message;
    return value;
}

// A succeeded answer with the share folder's members.
Json::Value membersAnswer(const std::vector<GroupMemberItem> &members)
{
    Json::Value value = statusAnswer("ok");
    value["members"] = memberList(members);
    return value;
}

// Two conditions must hold: the call itself went through, and the service's result code is 0. With
// ok true and code 5 the request still counts as failed.
bool succeeded(bool ok, int code)
{
    return ok && code == 0;
}

// A request about the share folder's members: the current user and the group.
template <typename Arg> Arg groupRequest(const QString &groupId)
{
    // Arg can be any record with userId and groupId fields that take this string type. The user id
    // is read anew for each request, so it is the one current at sending time.
    Arg arg;
    arg.userId = qStringToUtf8(currentUserId());
    arg.groupId = qStringToUtf8(groupId);
    return arg;
}

// A request about one member of the share folder, named by the page's "memberid".
template <typename Arg> Arg memberRequest(const QString &groupId, const QVariantMap &params)
{
    auto arg = groupRequest<Arg>(groupId);
    // A call without "memberid" sends an empty member id; nothing on this side rejects it.
    arg.memberId = qStringToUtf8(params.value(QStringLiteral("memberid")).toString());
    return arg;
}

} // namespace

KFolderShareSettingWebViewBridge::KFolderShareSettingWebViewBridge(
    QObject *parent, KxWebViewContainer *container)
    : KxWebViewJSObject(parent, container)
{ }

KFolderShareSettingWebViewBridge::~KFolderShareSettingWebViewBridge() = default;

// Affects requests built from now on. Those already sent carry their own copy of the earlier id,
// and their replies do not say which group they were for.
void KFolderShareSettingWebViewBridge::setGroupId(const QString &id)
{
    groupId = id;
}

void KFolderShareSettingWebViewBridge::backToLink(KxWebViewJSContext &)
{
    emit jsBackToLink();
}

void KFolderShareSettingWebViewBridge::onDataReady(KxWebViewJSContext &)
{
    emit jsDataReady();
}

void KFolderShareSettingWebViewBridge::close(KxWebViewJSContext &)
{
    emit jsClose();
}

void KFolderShareSettingWebViewBridge::sendInfoCollect(KxWebViewJSContext &context)
{
    QStringList fields;
    // The emptiness test has to come before "linkset" is put in front, since afterwards the list
    // would always hold an entry. A page sending ["show", "3"] reports linkset, show, 3.
    for (const QVariant &value : context.getArray(QStringLiteral("params")))
        fields << value.toString();
    if (fields.isEmpty())
        return;
    fields.prepend(QStringLiteral("linkset"));
    KInfoCollectManager::instance()->shareFileDlgCollector()->sendFolderSettingShowInfo(
        currentUserId(), fields);
}

void KFolderShareSettingWebViewBridge::showUpgradeVip(KxWebViewJSContext &)
{
    KSettingWebViewBridge::openUpgradePage();
}

// Common path of the page's cloud requests. The reply slot is given as text, which the compiler
// does not check, so renaming a slot means changing the string as well. The generic argument holds
// just a pointer to the caller's record, which must therefore stay alive for the whole of this
// method.
void KFolderShareSettingWebViewBridge::sendLater(KxWebViewJSContext &context, const QString &method,
    const QGenericArgument &arg, const QString &replySlot)
{
    const QString callback = context.getValue(QStringLiteral("callback")).toString();
    // The sending lambda borrows this method's parameters by reference, so it may run only before
    // sendLater returns. The ending lambda can run later and so owns a copy of the callback. The
    // callback is also passed as the call's context, from where the reply slot reads it back.
    KAwaitedCall *call = KAwaitedCall::launch(
        this, method,
        [this, &method, &arg, &replySlot] {
            return KNuboIpcClient::instance()->asyncCallEx(method, arg, this, replySlot);
        },
        [this, callback](KAwaitedCall::End) { answer(callback, errorAnswer("error")); }, callback);
    if (call->callId().isEmpty()) {
        // Nothing will answer a request that was never sent: the page hears so now, once.
        call->abandon();
        // The object survives until control returns to the event loop, which is why the call is
        // abandoned first: an ending in between would send the page a second error.
        call->deleteLater();
        // This error is the direct result of the page's call, not a callback, and replaces the
        // whole result.
        context.result() = errorAnswer("error");
        return;
    }
    context.result()["callstatus"] = "asyn";
}

void KFolderShareSettingWebViewBridge::getGroupMembers(KxWebViewJSContext &context)
{
    auto arg = groupRequest<orvix::nubo::GetGroupMembersArg>(groupId);
    sendLater(context, QStringLiteral("getGroupMembers"),
        QGenericArgument("GetGroupMembersArg", &arg), QStringLiteral("onGetGroupMembers"));
}

// User ids may come as numbers or as numeric text: 42 and "42" give the same id. Without "userids"
// the request goes out with an empty list.
void KFolderShareSettingWebViewBridge::addGroupMembers(KxWebViewJSContext &context)
{
    const QVariantMap params = context.getMap(QStringLiteral("params"));
    auto arg = groupRequest<orvix::nubo::AddGroupMembersArg>(groupId);
    for (const QVariant &id : params.value(QStringLiteral("userids")).toList())
        arg.memberIds.push_back(stdStringFromUInt64(id.toULongLong()));
    arg.memberRole = qStringToUtf8(params.value(QStringLiteral("role")).toString());
    sendLater(context, QStringLiteral("addGroupMembers"),
        QGenericArgument("AddGroupMembersArg", &arg), QStringLiteral("onAddGroupMembers"));
}

// The reply goes through answerDone, so the page gets a bare status, not a fresh member list, and
// has to update its own view or ask again.
void KFolderShareSettingWebViewBridge::delGroupMember(KxWebViewJSContext &context)
{
    const QVariantMap params = context.getMap(QStringLiteral("params"));
    auto arg = memberRequest<orvix::nubo::RemoveGroupMemberArg>(groupId, params);
    sendLater(context, QStringLiteral("removeGroupMember"),
        QGenericArgument("RemoveGroupMemberArg", &arg), QStringLiteral("onRemoveGroupMember"));
}

void KFolderShareSettingWebViewBridge::modifyGroupMemberRole(KxWebViewJSContext &context)
{
    const QVariantMap params = context.getMap(QStringLiteral("params"));
    auto arg = memberRequest<orvix::nubo::ChangeMemberRoleArg>(groupId, params);
    arg.role = qStringToUtf8(params.value(QStringLiteral("role")).toString());
    sendLater(context, QStringLiteral("changeMemberRole"),
        QGenericArgument("ChangeMemberRoleArg", &arg), QStringLiteral("onModifyGroupMemberRole"));
}

// A look-up that does not involve the group. Both search fields are filled in regardless: a
// missing email is sent as empty text and a missing phone as 0.
void KFolderShareSettingWebViewBridge::getUsers(KxWebViewJSContext &context)
{
    const QVariantMap params = context.getMap(QStringLiteral("params"));
    orvix::nubo::GetUsersArg arg;
    arg.email = qStringToUtf8(params.value(QStringLiteral("email")).toString());
    arg.phone = params.value(QStringLiteral("phone")).toLongLong();
    sendLater(context, QStringLiteral("getUsers"), QGenericArgument("GetUsersArg", &arg),
        QStringLiteral("onGetUsers"));
}

// Returns a callback just when the caller still has a successful answer to build. An empty return
// means there is nothing left to do: no call was found for the id, the page gave no callback, or
// the request failed and the error has been sent from here. For example, ok with code 7 and
// callback "cb1" sends the error to cb1 and returns empty.
QString KFolderShareSettingWebViewBridge::takeSucceededCallback(
    const QString &callId, bool ok, int code, const std::string &failureMessage)
{
    KAwaitedCall *call = KAwaitedCall::taking(this, ok, callId);
    if (!call)
        return QString();
    const QString callback = call->context().toString();
    if (callback.isEmpty() || succeeded(ok, code))
        return callback;
    answer(callback, errorAnswer(failureMessage));
    return QString();
}

// For requests whose success carries no data. The service's own message is passed on when they
// fail, where the list requests send a plain "error".
void KFolderShareSettingWebViewBridge::answerDone(
    const QString &callId, bool ok, int code, const std::string &failureMessage)
{
    const QString callback = takeSucceededCallback(callId, ok, code, failureMessage);
    if (!callback.isEmpty())
        answer(callback, statusAnswer("ok"));
}

// A page that gave no callback has chosen not to be told, so the answer is dropped.
void KFolderShareSettingWebViewBridge::answer(const QString &callback, const Json::Value &value)
{
    if (!callback.isEmpty())
        KSettingWebViewBridge::answerCallback(*this, callback, value);
}

void KFolderShareSettingWebViewBridge::onGetGroupMembers(
    bool ok, QString callId, GetGroupMembersResult result)
{
    const QString callback = takeSucceededCallback(callId, ok, result.code, "error");
    if (callback.isEmpty())
        return;
    answer(callback, membersAnswer(result.members));
}

// "ok" here means that the request was carried out, not that everyone was added. If one of three
// people is refused while the code is 0, the page still gets "ok", with that person in "failList",
// so it has to read both. "failList" is present even when empty.
void KFolderShareSettingWebViewBridge::onAddGroupMembers(
    bool ok, QString callId, AddGroupMembersResult result)
{
    const QString callback = takeSucceededCallback(callId, ok, result.code, "error");
    if (callback.isEmpty())
        return;
    Json::Value value = membersAnswer(result.members);
    Json::Value failList(Json::arrayValue);
    for (const AddMemberFailItem &failed : result.failList) {
        Json::Value item(Json::objectValue);
        item["userId"] = failed.userId;
        item["name"] = failed.name;
        item["result"] = failed.result;
        item["msg"] = failed.msg;
        failList.append(item);
    }
    value["failList"] = failList;
    answer(callback, value);
}

void KFolderShareSettingWebViewBridge::onRemoveGroupMember(
    bool ok, QString callId, RemoveGroupMemberResult result)
{
    answerDone(callId, ok, result.code, result.msg);
}

void KFolderShareSettingWebViewBridge::onModifyGroupMemberRole(
    bool ok, QString callId, ChangeMemberRoleResult result)
{
    answerDone(callId, ok, result.code, result.msg);
}

// The user's fields lie directly beside "callstatus" in the answer; "status" is the user's own
// value and says nothing about the success of the call.
void KFolderShareSettingWebViewBridge::onGetUsers(bool ok, QString callId, GetUsersResult result)
{
    const QString callback = takeSucceededCallback(callId, ok, result.code, "error");
    if (callback.isEmpty())
        return;
    Json::Value value = statusAnswer("ok");
    value["avatar"] = result.avatar;
    value["corpId"] = result.corpId;
    value["id"] = result.id;
    value["name"] = result.name;
    value["status"] = result.status;
    value["account"] = result.account;
    answer(callback, value);
}
