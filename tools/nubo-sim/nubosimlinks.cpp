/*
 * Serves share-link requests by changing the links held in the model, announcing the change
 * through the sink as a string map, and returning a reply. Typed requests are decoded and
 * dispatched to one private handler each, while string-list and JSON requests are answered
 * directly from the same links. A handler finds its link by file id or sid, changes it, and only
 * then calls the sink, so a listener that looks at the model sees the new state. Link pointers
 * reach into the model's list and must not be used after links are added or removed.
 */
#include "nubosimlinks.h"

#include "nubosimmodel.h"
#include "nubosimtext.h"

#include "nuboipc/nuboipcrecords.h"
#include "nuboipc/nuboipcthrift.h"

#include <QJsonDocument>
#include <QJsonObject>

#include "nubo_types.h"

namespace {

const QString shareFileMethodKey = QStringLiteral("#method#");

using nubosimtext::text;
using nubosimtext::utf8;

// The number of links of the current user that count against the link quota.
int openLinksOfUser(const NuboSimModel *model)
{
    // A link without a creator counts as the current user's. With one open link of their own, one
    // closed and one open link of somebody else, the result is 1.
    int count = 0;
    for (const NuboSimModel::Link &link : model->links) {
        if (link.status != QLatin1String("close")
            && (link.creatorId.isEmpty() || link.creatorId == model->user.id))
            ++count;
    }
    return count;
}

} // namespace

// The model is borrowed and has to outlive this object. The sink is called without a check, so it
// must hold a callable; an empty std::function would throw.
NuboSimLinks::NuboSimLinks(NuboSimModel *model, EventSink sink)
    : model(model)
    , sink(std::move(sink))
{ }

QString NuboSimLinks::linkUrl(const QString &sid)
{
    return QStringLiteral("https://pan.orvix.example/l/%1").arg(sid);
}

bool NuboSimLinks::answerTyped(const QString &method, const QString &structName,
    const QByteArray &payload, QByteArray *record, QString *note)
{
    // Method and struct name must both match. A mismatch returns false with record and note
    // untouched.
    if (method == QLatin1String("makeLinkV3") && structName == QLatin1String("MakeLinkV3Arg"))
        *record = makeLink(payload, note);
    else if (method == QLatin1String("changeLinkSetting")
        && structName == QLatin1String("ChangeLinkSettingArg"))
        *record = changeSetting(payload, note);
    else if (method == QLatin1String("setLinkChkCode")
        && structName == QLatin1String("SetLinkChkCodeArg"))
        *record = setCheckCode(payload, note);
    else if (method == QLatin1String("cancelLink") && structName == QLatin1String("CancelLinkArg"))
        *record = cancelLink(payload, note);
    else if (method == QLatin1String("editLinkMember")
        && structName == QLatin1String("EditLinkMemberArg"))
        *record = editMembers(payload, note);
    else if (method == QLatin1String("cancelFileShare")
        && structName == QLatin1String("CancelFileShareArg"))
        *record = cancelFileShare(payload, note);
    else
        return false;
    // Handlers return a null array when the argument cannot be decoded, so that case also ends in
    // false; the note then tells it apart from a method not handled here. A request that fails for
    // want of a link still returns true, with the failure inside the record.
    return !record->isNull();
}

// Finds or creates the link of a file. Unlike the other handlers, which announce only a success,
// this one sends its event on failure too, so the event is filled step by step along with the
// result.
QByteArray NuboSimLinks::makeLink(const QByteArray &payload, QString *note)
{
    orvix::nubo::MakeLinkV3Arg arg;
    if (!nuboipc::fromBytes(payload, &arg)) {
        *note = QStringLiteral("undecodable argument");
        return QByteArray();
    }
    const QString fileId = text(arg.fileId);
    *note = QStringLiteral("fileId=%1 filePath=%2 bReset=%3")
                .arg(fileId, text(arg.filePath), arg.bReset ? "true" : "false");
    QMap<QString, QString> event { { shareFileMethodKey, QStringLiteral("makeLinkV3") },
        { QStringLiteral("fileId"), fileId } };
    MakeLinkV3Result result;
    const NuboSimModel::File *file = model->fileById(fileId);
    // The failure goes into the event and the record alike, as code 1 with the same message. No
    // link is made for a file the model does not know.
    if (!file) {
        event.insert(QStringLiteral("code"), QStringLiteral("1"));
        event.insert(QStringLiteral("errormsg"), QStringLiteral("fileNotExists"));
        result.code = 1;
        result.msg = "fileNotExists";
    } else {
        NuboSimModel::Link *link = model->linkByFile(fileId);
        // There are three cases: no link makes one with the model's defaults, a reset or closed
        // link is renewed, and an open link without bReset passes through with its sid and
        // settings unchanged. Asking twice for the same file therefore gives the same address.
        if (!link) {
            // The pointer refers to the element inside the model's list, so the changes below
            // reach the stored link.
            link = &model->makeLink(fileId);
        } else if (arg.bReset || link->status == QLatin1String("close")) {
            // A reset or a closed link gives the same link a new sid, open again.
            link->sid = model->newId(QStringLiteral("s"));
            // Only the switch is turned off. The old code text stays in the link, and setCheckCode
            // uses it again when the check is switched back on.
            link->status = QStringLiteral("open");
            link->checkCodeOn = false;
        }
        // Set for an existing link as well, which makes it count among the current user's links in
        // openLinksOfUser.
        link->creatorId = model->user.id;
        event.insert(QStringLiteral("sid"), link->sid);
        event.insert(QStringLiteral("status"), link->status);
        event.insert(QStringLiteral("permission"), link->permission);
        // An empty text tells the listener that no code is asked for, even if the link still
        // stores one.
        event.insert(QStringLiteral("checkCode"), link->checkCodeOn ? link->checkCode : QString());
        event.insert(QStringLiteral("groupid"), file->groupId);
        event.insert(QStringLiteral("code"), QStringLiteral("0"));
        result.sid = utf8(link->sid);
        result.url = utf8(linkUrl(link->sid));
        *note += QStringLiteral(" -> sid %1").arg(link->sid);
    }
    sink(event);
    return nuboipc::toBytes(result);
}

// Changes only the settings that the request fills in, then announces the resulting values of all
// three, including those left as they were.
QByteArray NuboSimLinks::changeSetting(const QByteArray &payload, QString *note)
{
    orvix::nubo::ChangeLinkSettingArg arg;
    if (!nuboipc::fromBytes(payload, &arg)) {
        *note = QStringLiteral("undecodable argument");
        return QByteArray();
    }
    const QString sid = text(arg.linkSid);
    *note = QStringLiteral("linkSid=%1 range=%2 permission=%3 period=%4")
                .arg(sid, text(arg.range), text(arg.permission), text(arg.period));
    ChangeLinkSettingResult result;
    NuboSimModel::Link *link = model->linkBySid(sid);
    // An unknown sid is answered with code 1, and no event is sent because nothing changed.
    if (!link) {
        result.code = 1;
        result.msg = "linkNotExists";
        return nuboipc::toBytes(result);
    }
    // An empty text leaves that setting as it is.
    if (!arg.range.empty())
        link->range = text(arg.range);
    if (!arg.permission.empty())
        link->permission = text(arg.permission);
    // The period is in seconds, as getLightLink adds it to createTime. The text "0" is not empty,
    // so it is stored and means no expiry; text that is not a number also becomes 0.
    if (!arg.period.empty())
        link->period = text(arg.period).toLongLong();
    // The event uses the key names of the getLightLink answer, so range goes out as "ranges" and
    // period as "expire_period".
    sink({ { shareFileMethodKey, QStringLiteral("changeLinkSetting") },
        { QStringLiteral("linkSid"), sid }, { QStringLiteral("permission"), link->permission },
        { QStringLiteral("ranges"), link->range },
        { QStringLiteral("expire_period"), QString::number(link->period) } });
    return nuboipc::toBytes(result);
}

// Switches the check code on or off. The code itself is made once and kept in the link, so
// switching off and on again brings back the same one.
QByteArray NuboSimLinks::setCheckCode(const QByteArray &payload, QString *note)
{
    orvix::nubo::SetLinkChkCodeArg arg;
    if (!nuboipc::fromBytes(payload, &arg)) {
        *note = QStringLiteral("undecodable argument");
        return QByteArray();
    }
    const QString sid = text(arg.linkSid);
    *note = QStringLiteral("linkSid=%1 bChkCode=%2").arg(sid, arg.bChkCode ? "true" : "false");
    SetLinkChkCodeResult result;
    NuboSimModel::Link *link = model->linkBySid(sid);
    if (!link) {
        result.code = 1;
        result.msg = "linkNotExists";
        return nuboipc::toBytes(result);
    }
    link->checkCodeOn = arg.bChkCode;
    // The last four characters of a new id serve as the code: "csim7" gives "sim7", and "csim1234"
    // gives "1234".
    if (link->checkCodeOn && link->checkCode.isEmpty())
        link->checkCode = model->newId(QStringLiteral("c")).right(4);
    // While the check is off, the record and the event both carry an empty code, although the link
    // keeps its own.
    const QString code = link->checkCodeOn ? link->checkCode : QString();
    result.checkCode = utf8(code);
    sink({ { shareFileMethodKey, QStringLiteral("setLinkChkCode") },
        { QStringLiteral("linkSid"), sid }, { QStringLiteral("chkcode"), code } });
    return nuboipc::toBytes(result);
}

// Closes the link but keeps it in the model with its members and settings, so that makeLink can
// reopen it under a new sid. The file id alone selects the link; user and group ids go only into
// the note.
QByteArray NuboSimLinks::cancelLink(const QByteArray &payload, QString *note)
{
    orvix::nubo::CancelLinkArg arg;
    if (!nuboipc::fromBytes(payload, &arg)) {
        *note = QStringLiteral("undecodable argument");
        return QByteArray();
    }
    const QString fileId = text(arg.fileId);
    *note = QStringLiteral("userId=%1 groupId=%2 fileId=%3")
                .arg(text(arg.userId), text(arg.groupId), fileId);
    CancelLinkResult result;
    NuboSimModel::Link *link = model->linkByFile(fileId);
    if (!link) {
        result.code = 1;
        result.msg = "linkNotExists";
        return nuboipc::toBytes(result);
    }
    // Closed, the link opens only for its members.
    link->status = QStringLiteral("close");
    sink({ { shareFileMethodKey, QStringLiteral("cancelLink") },
        { QStringLiteral("fileId"), fileId }, { QStringLiteral("sid"), link->sid },
        { QStringLiteral("status"), link->status } });
    return nuboipc::toBytes(result);
}

QByteArray NuboSimLinks::editMembers(const QByteArray &payload, QString *note)
{
    orvix::nubo::EditLinkMemberArg arg;
    if (!nuboipc::fromBytes(payload, &arg)) {
        *note = QStringLiteral("undecodable argument");
        return QByteArray();
    }
    const QString sid = text(arg.sid);
    QStringList ids;
    for (const std::string &id : arg.idList)
        ids << text(id);
    const QString permission = text(arg.permission);
    *note = QStringLiteral("sid=%1 type=%2 ids=%3 permission=%4")
                .arg(sid)
                .arg(arg.type)
                .arg(ids.join(QLatin1Char(',')), permission);
    EditLinkMemberResult result;
    NuboSimModel::Link *link = model->linkBySid(sid);
    // Checked before any member is touched, so a refused request changes nothing. When the link is
    // missing and the type is wrong too, the missing link is the one reported.
    if (!link || arg.type < 0 || arg.type > 2) {
        result.code = 1;
        result.msg = link ? "badType" : "linkNotExists";
        return nuboipc::toBytes(result);
    }
    // Type 0 adds with a permission, 1 removes, 2 changes a member's permission.
    for (const QString &id : qAsConst(ids)) {
        // The members are searched afresh for each id. An id listed twice in an add request is
        // therefore found the second time and not appended again.
        int found = -1;
        for (int i = 0; i < link->members.size(); ++i) {
            if (link->members.at(i).id == id)
                found = i;
        }
        if (arg.type == 1) {
            // Removing somebody who is not a member does nothing, and the request still succeeds.
            if (found >= 0)
                link->members.removeAt(found);
        } else if (found >= 0) {
            // Reached by types 0 and 2: adding a person who is already a member only updates the
            // permission.
            link->members[found].permission = permission;
        } else if (arg.type == 0) {
            // Only type 0 gets this far for an unknown id; type 2 passes over it. personName falls
            // back to the id, so a stranger is listed under the id.
            NuboSimModel::Member member;
            member.id = id;
            member.name = model->personName(id);
            member.permission = permission;
            link->members.append(member);
        }
    }
    // One event covers the whole request. It names the link and the type but not the ids, so a
    // listener has to look up the members itself.
    sink({ { shareFileMethodKey, QStringLiteral("editLinkMember") },
        { QStringLiteral("linkSid"), sid },
        { QStringLiteral("type"), QString::number(arg.type) } });
    return nuboipc::toBytes(result);
}

// Removes the file's links from the model altogether, where cancelLink only closes one. Afterwards
// getLightLink finds no link, and makeLink starts a new one with default settings.
QByteArray NuboSimLinks::cancelFileShare(const QByteArray &payload, QString *note)
{
    orvix::nubo::CancelFileShareArg arg;
    if (!nuboipc::fromBytes(payload, &arg)) {
        *note = QStringLiteral("undecodable argument");
        return QByteArray();
    }
    const QString fileId = text(arg.fileId);
    *note = QStringLiteral("userId=%1 groupId=%2 fileId=%3")
                .arg(text(arg.userId), text(arg.groupId), fileId);
    CancelFileShareResult result;
    bool removed = false;
    // Walking down from the end keeps the indexes still to be visited valid. Going up with matches
    // at 1 and 2, removing 1 would move the other into its place and the loop would step over it.
    for (int i = model->links.size() - 1; i >= 0; --i) {
        if (model->links.at(i).fileId == fileId) {
            model->links.removeAt(i);
            removed = true;
        }
    }
    // With nothing removed the model is as before, so the reply is code 1 and no event goes out.
    if (!removed) {
        result.code = 1;
        result.msg = "linkNotExists";
        return nuboipc::toBytes(result);
    }
    sink({ { shareFileMethodKey, QStringLiteral("cancelFileShare") },
        { QStringLiteral("fileId"), fileId } });
    return nuboipc::toBytes(result);
}

bool NuboSimLinks::answerList(
    const QString &method, const QStringList &args, QMap<QString, QString> *values, QString *note)
{
    // value(0) gives an empty string when the list has no arguments, where at(0) would be out of
    // range.
    const QString first = args.value(0);
    if (method == QLatin1String("getLightLink")) {
        *note = QStringLiteral("fileId=%1").arg(first);
        values->insert(QStringLiteral("code"), QStringLiteral("0"));
        // A closed link is found too; the caller learns of it from the status.
        const NuboSimModel::Link *link = model->linkByFile(first);
        // No link yet: code 0 without a sid, so the caller makes one.
        if (!link)
            return true;
        values->insert(
            QStringLiteral("checkCode"), link->checkCodeOn ? link->checkCode : QString());
        values->insert(QStringLiteral("url"), linkUrl(link->sid));
        values->insert(QStringLiteral("sid"), link->sid);
        values->insert(QStringLiteral("status"), link->status);
        // The expiry is creation plus period, both in seconds: 1000 and 604800 give 605800. A
        // period of 0 is reported as expiry 0, meaning the link does not run out.
        const qint64 expire = link->period > 0 ? link->createTime + link->period : 0;
        values->insert(QStringLiteral("expire_time"), QString::number(expire));
        values->insert(QStringLiteral("expire_period"), QString::number(link->period));
        values->insert(QStringLiteral("permission"), link->permission);
        // A link loaded without a creator is taken as the current user's, the same rule
        // openLinksOfUser follows.
        const QString creator = link->creatorId.isEmpty() ? model->user.id : link->creatorId;
        values->insert(QStringLiteral("creatorId"), creator);
        values->insert(QStringLiteral("creatorName"),
            creator == model->user.id ? model->user.name : QStringLiteral("Another User"));
        values->insert(QStringLiteral("ranges"), link->range);
        return true;
    }
    if (method == QLatin1String("closeLinkV3")) {
        *note = QStringLiteral("fileId=%1").arg(first);
        // The argument is tried as a file id first and as a sid only when no file matches.
        NuboSimModel::Link *link = model->linkByFile(first);
        if (!link)
            link = model->linkBySid(first);
        // The method counts as handled either way. Code 2 in the values tells the caller that
        // there was no such link.
        values->insert(QStringLiteral("code"), link ? QStringLiteral("0") : QStringLiteral("2"));
        if (link) {
            link->status = QStringLiteral("close");
            // Sent whenever a link was found, even if it was closed already.
            sink({ { shareFileMethodKey, QStringLiteral("closeLinkV3") },
                { QStringLiteral("fileId"), link->fileId }, { QStringLiteral("sid"), link->sid },
                { QStringLiteral("status"), link->status } });
        }
        return true;
    }
    return false;
}

// Chooses the answer by the authData path alone; method, url and the cache filter only go into the
// note. Text that is not a JSON object yields an empty path and so the empty answer for unknown
// paths.
QString NuboSimLinks::authHttpResponse(const QString &requestJson, QString *note)
{
    const QJsonObject request = QJsonDocument::fromJson(requestJson.toUtf8()).object();
    const QString path = request.value(QStringLiteral("authData")).toString();
    *note = QStringLiteral("method=%1 url=%2 authData=%3 cacheDisableFilter=%4")
                .arg(request.value(QStringLiteral("method")).toString(),
                    request.value(QStringLiteral("url")).toString(), path,
                    request.value(QStringLiteral("cacheDisableFilter")).toString());
    QJsonObject answer;
    if (path == QLatin1String("/api/groups/private")) {
        QString groupId;
        // The first private group wins. Without one the answer is still "ok", with an empty group
        // id.
        for (const NuboSimModel::Group &group : model->groups) {
            if (group.status == QLatin1String("private")) {
                groupId = group.id;
                break;
            }
        }
        answer = QJsonObject { { QStringLiteral("result"), QStringLiteral("ok") },
            { QStringLiteral("group"),
                QJsonObject { { QStringLiteral("groupid"), groupId },
                    { QStringLiteral("type"), QStringLiteral("private") } } } };
    } else if (path == QLatin1String("/api/v3/links/create_info")) {
        answer = QJsonObject { { QStringLiteral("result"), QStringLiteral("ok") },
            { QStringLiteral("created"), openLinksOfUser(model) },
            { QStringLiteral("limit"), model->linkLimit } };
    } else {
        return QString();
    }
    return QString::fromUtf8(QJsonDocument(answer).toJson(QJsonDocument::Compact));
}
