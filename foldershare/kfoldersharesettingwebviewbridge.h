#pragma once

#include "nuboipc/nuboipcrecords.h"
#include "zeqlite/kxwebviewjsobject.h"

#include <QString>

#include <string>

class KxWebViewContainer;

// The bridge of the share folder's members page ("sharingFolderQuery"): the page lists, adds
// and removes members, changes their roles and looks users up; the bridge forwards each to the
// cloud process and answers the page's callback when the reply comes. It also tells the dialog
// when the page is ready, goes back or closes.
class KFolderShareSettingWebViewBridge : public KxWebViewJSObject
{
    Q_OBJECT
public:
    KFolderShareSettingWebViewBridge(QObject *parent, KxWebViewContainer *container);
    ~KFolderShareSettingWebViewBridge() override;

    void setGroupId(const QString &groupId);

signals:
    void jsClose();
    void jsBackToLink();
    void jsDataReady();

public slots:
    void backToLink(KxWebViewJSContext &context);
    void onDataReady(KxWebViewJSContext &context);
    void close(KxWebViewJSContext &context);
    void sendInfoCollect(KxWebViewJSContext &context);
    void showUpgradeVip(KxWebViewJSContext &context);
    void getGroupMembers(KxWebViewJSContext &context);
    void addGroupMembers(KxWebViewJSContext &context);
    void delGroupMember(KxWebViewJSContext &context);
    void modifyGroupMemberRole(KxWebViewJSContext &context);
    void getUsers(KxWebViewJSContext &context);

private slots:
    void onGetGroupMembers(bool ok, QString callId, GetGroupMembersResult result);
    void onAddGroupMembers(bool ok, QString callId, AddGroupMembersResult result);
    void onRemoveGroupMember(bool ok, QString callId, RemoveGroupMemberResult result);
    void onModifyGroupMemberRole(bool ok, QString callId, ChangeMemberRoleResult result);
    void onGetUsers(bool ok, QString callId, GetUsersResult result);

private:
    // Sends the request as an awaited call of its own that keeps the page's callback; a request
    // that cannot be sent is answered at once, one that gets no reply when its wait ends.
    void sendLater(KxWebViewJSContext &context, const QString &method, const QGenericArgument &arg,
        const QString &replySlot);
    // The callback of the call that callId answers when the reply succeeded; a failed reply is
    // answered here with failureMessage and leaves nothing to fill in. Empty for a late or
    // foreign reply, which is dropped.
    QString takeSucceededCallback(
        const QString &callId, bool ok, int code, const std::string &failureMessage);
    // A reply that carries nothing for the page: "ok" when it succeeded.
    void answerDone(const QString &callId, bool ok, int code, const std::string &failureMessage);
    void answer(const QString &callback, const Json::Value &value);

    QString groupId;
};
