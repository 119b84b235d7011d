/*
 * Answers the friend page's script calls. getCurrentFriendInfo() gathers the login, the display
 * texts and the link's members into one JSON reply, and okButtonClick() turns the list the page
 * sends back into three id lists. The texts and the link record are read from the web widget at
 * the moment of the call, so a later change there reaches the page when it asks again. Cancel,
 * confirm and add-contacts calls end as signals.
 */
#include "share19/kshare19friendwebviewapihandler.h"

#include "core/settingsreaders.h"
#include "core/stringhelpers.h"
#include "core/uihelpers.h"
#include "ipc/knuboipcclient.h"
#include "share19/kshare19friendwebwidget.h"
#include "zeqlite/kcloudsvrproxy.h"
#include "zeqlite/klitestyle.h"
#include "zeqlite/knuboipclogincache.h"

#include <QBuffer>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <json/json.h>

namespace {

// Draws the picture and encodes it on the first call, then returns the same string for the rest of
// the process; the scale in force at that first call therefore stays.
const QString &teamAvatarDataUrl()
{
    static const QString url = [] {
        const QPixmap picture
            = svgPixmap(QStringLiteral("res:/res/kshare19/svg/other/team_default_avatar.svg"),
                KLiteStyle::dpiScaledSize(20, 20));
        QByteArray png;
        QBuffer buffer(&png);
        buffer.open(QIODevice::WriteOnly);
        picture.save(&buffer, "PNG");
        return QStringLiteral("data:image/png;base64,") + QString::fromLatin1(png.toBase64());
    }();
    return url;
}

} // namespace

KShare19FriendWebViewApiHandler::KShare19FriendWebViewApiHandler(QObject *parent)
    : KxWebViewJSApiHandler(parent)
{ }

void KShare19FriendWebViewApiHandler::setWebWidget(KShare19FriendWebWidget *widget)
{
    // Kept as a QPointer, so calls that arrive after the widget is gone find null.
    webWidget = widget;
}

void KShare19FriendWebViewApiHandler::setReloadDataCallback(KxWebViewJSContext &context)
{
    const QVariantMap args = parseContextArgs(context, true);
    const QVariant name = args.value(QStringLiteral("callbackName"));
    // A call without arguments, or with a name that does not convert to text, leaves the earlier
    // callback name in place.
    if (!args.isEmpty() && name.canConvert<QString>())
        callbackName = name.toString();
}

void KShare19FriendWebViewApiHandler::getCurrentFriendInfo(KxWebViewJSContext &context)
{
    if (isDebugLogEnabled())
        writeDebugLog(QStringLiteral("getCurrentFriendInfo"));
    // Without a proxy this stays as constructed, and the reply is then built from those defaults.
    KNuboIpcLoginCache login;
    if (KCloudSvrProxy *proxy = KNuboIpcClient::instance()->cloudSvr())
        proxy->getUserLoginInfo(login);
    Json::Value result(Json::objectValue);
    // The user's own id goes out as a number, while the member ids below go out as strings.
    if (login.isLogined)
        result["userId"] = Json::Int64(login.userId.toLongLong());
    if (webWidget) {
        // The key is left out for an empty text, so the page can tell "not given" from a given
        // label.
        if (!webWidget->okText().isEmpty())
            result["ok_btn_text"] = qStringToUtf8(webWidget->okText());
        result["title"] = qStringToUtf8(webWidget->title());
        result["subTitle"] = qStringToUtf8(webWidget->subTitle());
        result["picData"] = qStringToUtf8(webWidget->picData());
    }
    // If the widget is gone an empty record stands in, and the page still gets a complete reply
    // with no members.
    const KShareLinkInfo record = webWidget ? webWidget->linkInfo() : KShareLinkInfo();
    if (isGroupLink(record)) {
        result["teamName"] = qStringToUtf8(record.groupName);
        result["teamPicData"] = qStringToUtf8(teamAvatarDataUrl());
        result["groupId"] = qStringToUtf8(record.groupId);
    }
    QJsonArray members;
    const QString ownId = login.isLogined ? login.userId : QString();
    for (const KShareLinkMember &member : record.members) {
        // The user is not listed among the people to choose from.
        if (member.id == ownId)
            continue;
        members.append(QJsonObject { { QStringLiteral("id"), member.id },
            { QStringLiteral("name"), member.name }, { QStringLiteral("avatar"), member.avatarUrl },
            { QStringLiteral("permission"), member.permission } });
    }
    // The member list is sent as a string holding JSON, not as a nested array, so the page has to
    // parse it a second time.
    result["link_members"] = QJsonDocument(members).toJson(QJsonDocument::Compact).toStdString();
    result["isLogined"] = login.isLogined;
    context.result()["result"] = result;
    context.result()["callstatus"] = "ok";
}

void KShare19FriendWebViewApiHandler::cancelButtonClick(KxWebViewJSContext &)
{
    emit cancelBtnClick();
}

// Sorts the entries by what must change on the link. An entry with "origin" true was already a
// member: "delete" puts it in the remove list, "modify" in the remove list and in the one for its
// new permission, and any other status in none. For example, user 7 with origin true, status
// "modify" and permission "write" gives remove [7], read [], write [7]. Input that is not a list
// gives three empty lists.
QList<QStringList> KShare19FriendWebViewApiHandler::memberChoice(const QVariant &linkMembers)
{
    QStringList removeIds, readIds, writeIds;
    if (linkMembers.type() == QVariant::List) {
        for (const QVariant &entry : linkMembers.toList()) {
            if (entry.type() != QVariant::Map)
                continue;
            const QVariantMap member = entry.toMap();
            const QString userId = member.value(QStringLiteral("userid")).toString();
            // Drops ids that are not positive whole numbers: text such as "abc" also converts to
            // 0.
            if (userId.toULongLong() == 0)
                continue;
            const QString permission = member.value(QStringLiteral("permission")).toString();
            const QString status = member.value(QStringLiteral("status")).toString();
            const QVariant origin = member.value(QStringLiteral("origin"));
            // Just the exact word "write" gives edit rights; a missing or unknown permission falls
            // back to view.
            QStringList &byPermission = permission == QLatin1String("write") ? writeIds : readIds;
            // The value must be a real boolean; the string "true" would make the entry count as a
            // new member.
            if (origin.type() == QVariant::Bool && origin.toBool()) {
                if (status == QLatin1String("delete")) {
                    removeIds << userId;
                } else if (status == QLatin1String("modify")) {
                    removeIds << userId;
                    byPermission << userId;
                }
            } else {
                byPermission << userId;
            }
        }
    }
    // The order is fixed: okButtonClick() takes the lists by position 0, 1 and 2, so three must
    // come back even when they are empty.
    return { removeIds, readIds, writeIds };
}

void KShare19FriendWebViewApiHandler::okButtonClick(KxWebViewJSContext &context)
{
    const QVariantMap args = parseContextArgs(context, true);
    const QList<QStringList> lists = memberChoice(args.value(QStringLiteral("link_members")));
    emit okBtnClick(lists.at(0), lists.at(1), lists.at(2));
}

void KShare19FriendWebViewApiHandler::openAddContacts(KxWebViewJSContext &)
{
    emit showAddContactsPage();
}
