/*
 * Plays the cloud's side of the share requests inside the test process. The constructor hooks a
 * fixed set of methods on the peer, and a request that arrives goes to answer, which either parks
 * it or passes it on to respond. respond reads and writes the public fields directly, so a test
 * can preset them before a request and read the effect of a change afterwards. describe is
 * separate from that path and only turns recorded requests into short text for comparison.
 */
#include "linkcloud.h"

#include "nuboipc/nuboipcrecords.h"

#include <QByteArray>

#include "nubo_types.h"

namespace {

QString text(const std::string &bytes)
{
    return QString::fromStdString(bytes);
}

QString joined(const std::vector<std::string> &list)
{
    QStringList texts;
    for (const std::string &item : list)
        texts << text(item);
    return texts.join(QLatin1Char(','));
}

// The constructor hooks exactly these names, so a new branch in respond has no effect until its
// method is listed here too. The command line, file transfer and notify methods have no branch in
// respond: they get no reply, but still count as answered.
const char *const methods[] = { "getLinkInfo", "getFileIdByFilePath", "makeLinkV3",
    "changeLinkSetting", "setLinkChkCode", "cancelLink", "editLinkMember", "cancelFileShare",
    "getGroupMembers", "uploadShareFile", "testUpload", "getFileState", "orvixBoxAsynCommandLine",
    "sendToFileTransfer", "notifyAllClientActionsMap" };

} // namespace

LinkCloud::LinkCloud(FakeNuboPeer &peer)
    : peer(peer)
{
    for (const char *method : methods) {
        // The handler keeps a plain pointer to this object and is not unhooked here, so no request
        // may reach the peer once the LinkCloud is gone.
        peer.onMethod(QString::fromLatin1(method),
            [this](FakeNuboPeer &p, const FakeNuboPeer::Request &r) { answer(p, r); });
    }
}

void LinkCloud::open(const QString &linkSid)
{
    sid = linkSid;
    status = QStringLiteral("open");
}

QStringList LinkCloud::requestTexts() const
{
    QStringList texts;
    for (const FakeNuboPeer::Request &request : peer.requests())
        texts << describe(request);
    return texts;
}

// Each branch decodes the request into its own record type before reading fields. A method without
// a branch, such as "testUpload", falls through to the last line and shows its raw arguments.
QString LinkCloud::describe(const FakeNuboPeer::Request &r) const
{
    const QString &m = r.method;
    if (m == QLatin1String("getLinkInfo")) {
        const auto a = peer.decode<orvix::nubo::GetLinkInfoArg>(r);
        return QStringLiteral("getLinkInfo %1 %2").arg(text(a.userId), text(a.fileId));
    }
    if (m == QLatin1String("getFileIdByFilePath"))
        return QStringLiteral("getFileIdByFilePath %1")
            .arg(text(peer.decode<orvix::nubo::GetFileIdByFilePathArg>(r).currentFilePath));
    if (m == QLatin1String("makeLinkV3")) {
        const auto a = peer.decode<orvix::nubo::MakeLinkV3Arg>(r);
        return QStringLiteral("makeLinkV3 %1 %2")
            .arg(text(a.fileId), a.bReset ? QStringLiteral("reset") : QStringLiteral("keep"));
    }
    if (m == QLatin1String("changeLinkSetting")) {
        const auto a = peer.decode<orvix::nubo::ChangeLinkSettingArg>(r);
        return QStringLiteral("changeLinkSetting %1 range=%2 permission=%3 period=%4")
            .arg(text(a.linkSid), text(a.range), text(a.permission), text(a.period));
    }
    if (m == QLatin1String("setLinkChkCode")) {
        const auto a = peer.decode<orvix::nubo::SetLinkChkCodeArg>(r);
        return QStringLiteral("setLinkChkCode %1 %2")
            .arg(text(a.linkSid), a.bChkCode ? QStringLiteral("on") : QStringLiteral("off"));
    }
    if (m == QLatin1String("cancelLink")) {
        const auto a = peer.decode<orvix::nubo::CancelLinkArg>(r);
        return QStringLiteral("cancelLink %1 %2 %3")
            .arg(text(a.userId), text(a.groupId), text(a.fileId));
    }
    if (m == QLatin1String("editLinkMember")) {
        const auto a = peer.decode<orvix::nubo::EditLinkMemberArg>(r);
        // Chained arg calls each fill the lowest markers still free: the sid takes %1, the number
        // %2, and the last call fills %3 and %4 together.
        return QStringLiteral("editLinkMember %1 type=%2 %3 %4")
            .arg(text(a.sid))
            .arg(a.type)
            .arg(joined(a.idList), text(a.permission));
    }
    if (m == QLatin1String("cancelFileShare")) {
        const auto a = peer.decode<orvix::nubo::CancelFileShareArg>(r);
        return QStringLiteral("cancelFileShare %1 %2 %3")
            .arg(text(a.userId), text(a.groupId), text(a.fileId));
    }
    if (m == QLatin1String("getGroupMembers")) {
        const auto a = peer.decode<orvix::nubo::GetGroupMembersArg>(r);
        return QStringLiteral("getGroupMembers %1 %2").arg(text(a.userId), text(a.groupId));
    }
    if (m == QLatin1String("uploadShareFile")) {
        const auto a = peer.decode<orvix::nubo::UploadShareFileArg>(r);
        // Step 1 of a 4-byte file "/a" with a process id and no view-only flag reads
        // "uploadShareFile step=1 /a size=4 viewOnly=0 pid". The process id itself is left out and
        // only its presence shows.
        return QStringLiteral("uploadShareFile step=%1 %2 size=%3 viewOnly=%4%5")
            .arg(a.step)
            .arg(text(a.filePath))
            .arg(a.fileSize)
            .arg(a.linkViewonly ? 1 : 0)
            .arg(a.processId.empty() ? QString() : QStringLiteral(" pid"));
    }
    if (m == QLatin1String("orvixBoxAsynCommandLine"))
        return QStringLiteral("orvixBoxAsynCommandLine %1")
            .arg(text(peer.decode<orvix::nubo::OrvixBoxAsynCommandLineArg>(r).commandline));
    if (m == QLatin1String("notifyAllClientActionsMap")) {
        const auto a = peer.decode<orvix::nubo::NotifyActionsMapArg>(r);
        QStringList entries;
        for (const auto &entry : a.mapArgs)
            entries << text(entry.first) + QLatin1Char('=') + text(entry.second);
        return QStringLiteral("notifyAllClientActionsMap %1").arg(entries.join(QLatin1Char(';')));
    }
    // value(1) gives an empty string when the second argument is absent, so a short request still
    // gets a text.
    if (m == QLatin1String("getFileState"))
        return QStringLiteral("getFileState %1").arg(r.args.value(1));
    return m + QLatin1Char(' ') + r.args.join(QLatin1Char('|'));
}

void LinkCloud::holdAfter(int count, const std::function<void()> &onReached)
{
    // The limit is a running total counted from now: with 3 requests answered already and a count
    // of 2 it becomes 5.
    answerLimit = answered + count;
    onLimitReached = onReached;
    // With a count of 0 answer holds the next request before it counts anything, so the callback
    // could not run from there.
    if (count == 0 && onReached)
        onReached();
}

void LinkCloud::releaseHeld()
{
    // The list is copied and cleared first, so a request held while these replies go out lands in
    // the fresh list and is not lost. The replies bypass answer: they do not raise the answered
    // count, and the limit and the held methods stay in force for new requests. They show the
    // fields as they are now, not as they were when the requests came.
    const QList<FakeNuboPeer::Request> requests = heldRequests;
    heldRequests.clear();
    for (const FakeNuboPeer::Request &request : requests)
        respond(peer, request);
}

void LinkCloud::answer(FakeNuboPeer &p, const FakeNuboPeer::Request &r)
{
    // With 4 answered and a limit of 5, the next request is answered and raises the count to 5;
    // the one after it is held because 5 >= 5. Held requests are not counted.
    if (held.contains(r.method) || (answerLimit >= 0 && answered >= answerLimit)) {
        heldRequests.append(r);
        return;
    }
    respond(p, r);
    // The count goes up after respond, so the callback runs with the reply already handed to the
    // peer, and only at the request that meets the limit exactly.
    if (++answered == answerLimit && onLimitReached)
        onLimitReached();
}

void LinkCloud::respond(FakeNuboPeer &p, const FakeNuboPeer::Request &r)
{
    const QString &m = r.method;
    if (m == QLatin1String("getLinkInfo")) {
        GetLinkInfoResult result;
        // The code is reported beside the other fields and does not suppress them, so a nonzero
        // linkInfoCode still comes with file, group and link data.
        result.code = linkInfoCode;
        result.fileId = fileId.toStdString();
        result.fileName = fileName.toStdString();
        result.groupId = groupId.toStdString();
        result.groupStatus = groupStatus.toStdString();
        // The creator is fixed; the dialog tests sign in as this same id and so see the link as
        // its owner.
        result.creatorId = "u-7";
        // Without a sid the range, permission, period and members are left at their defaults in
        // the reply, even if the test has set them.
        if (sid.isEmpty()) {
            result.state = "lightLinkNotExist";
        } else {
            result.sid = sid.toStdString();
            result.state = QStringLiteral("ok****https://srv.example/l/%1").arg(sid).toStdString();
            result.status = status.toStdString();
            result.range = range.toStdString();
            result.permission = permission.toStdString();
            result.period = period;
            result.expireTime = expireTime;
            result.checkCode = checkCode.toStdString();
            // Each entry is an id followed by a permission. A shorter list yields empty strings
            // through value, and the id doubles as the name.
            for (const QStringList &member : qAsConst(members)) {
                LinkMemberItem item;
                item.id = member.value(0).toStdString();
                item.name = item.id;
                item.permission = member.value(1).toStdString();
                result.members.push_back(item);
            }
        }
        p.reply(r, true, result);
    } else if (m == QLatin1String("getFileIdByFilePath")) {
        GetFileIdByFilePathResult result;
        result.fileId = fileIdForPath.toStdString();
        p.reply(r, true, result);
    } else if (m == QLatin1String("makeLinkV3")) {
        const auto a = p.decode<orvix::nubo::MakeLinkV3Arg>(r);
        MakeLinkV3Result result;
        result.code = makeLinkCode;
        // A nonzero code leaves the file id, sid and status untouched, so a later "getLinkInfo"
        // shows the link as it was before the failed call.
        if (makeLinkCode == 0) {
            fileId = text(a.fileId);
            // The first link becomes "s1". Asking again without reset keeps it, while a reset
            // turns "s1" into "s1r" and then "s1rr", so a test can tell a new link from the old
            // one.
            if (sid.isEmpty() || a.bReset)
                sid = sid.isEmpty() ? QStringLiteral("s1") : sid + QStringLiteral("r");
            status = QStringLiteral("open");
        }
        p.reply(r, true, result);
    } else if (m == QLatin1String("changeLinkSetting")) {
        const auto a = p.decode<orvix::nubo::ChangeLinkSettingArg>(r);
        // An empty field means no change: a request that carries only a range leaves the
        // permission and period alone. The expiry time is not recalculated from a new period.
        if (!a.range.empty())
            range = text(a.range);
        if (!a.permission.empty())
            permission = text(a.permission);
        if (!a.period.empty())
            period = text(a.period).toLongLong();
        p.reply(r, true, ChangeLinkSettingResult());
    } else if (m == QLatin1String("setLinkChkCode")) {
        checkCode = p.decode<orvix::nubo::SetLinkChkCodeArg>(r).bChkCode ? QStringLiteral("k3x9")
                                                                         : QString();
        p.reply(r, true, SetLinkChkCodeResult());
    } else if (m == QLatin1String("cancelLink")) {
        // Closing keeps the sid and the members, so the link is still reported, with the status
        // "close". "cancelFileShare" is the one that makes it vanish, by clearing the sid.
        status = QStringLiteral("close");
        p.reply(r, true, CancelLinkResult());
    } else if (m == QLatin1String("editLinkMember")) {
        const auto a = p.decode<orvix::nubo::EditLinkMemberArg>(r);
        for (const std::string &id : a.idList) {
            // Runs backwards so that removeAt does not shift entries still to be visited.
            for (int i = members.size() - 1; i >= 0; --i) {
                if (members.at(i).value(0) == text(id))
                    members.removeAt(i);
            }
            // Type 1 only removes; any other type removes the old entry and appends a new one.
            // With m1 read and m2 write, setting m1 to write gives m2 write, m1 write: one entry
            // per id, but the order changes.
            if (a.type != 1)
                members.append(QStringList { text(id), text(a.permission) });
        }
        p.reply(r, true, EditLinkMemberResult());
    } else if (m == QLatin1String("cancelFileShare")) {
        CancelFileShareResult result;
        result.code = cancelShareCode;
        if (cancelShareCode == 0)
            sid.clear();
        p.reply(r, true, result);
    } else if (m == QLatin1String("getGroupMembers")) {
        GetGroupMembersResult result;
        for (const QString &id : qAsConst(groupMemberIds)) {
            GroupMemberItem item;
            item.id = id.toStdString();
            result.members.push_back(item);
        }
        p.reply(r, true, result);
    } else if (m == QLatin1String("uploadShareFile")) {
        const auto a = p.decode<orvix::nubo::UploadShareFileArg>(r);
        // A step with no prepared reply gives an empty list, which reads as empty ids, an empty
        // cache path and error 0, that is, success.
        const QStringList values = uploadReplies.value(a.step);
        UploadShareFileResult result;
        result.fileId = values.value(0).toStdString();
        result.taskId = values.value(1).toStdString();
        result.errorCode = values.value(2).toInt();
        result.code = result.errorCode;
        result.fileCachePath = values.value(3).toStdString();
        p.reply(r, true, result);
    } else if (m == QLatin1String("testUpload")) {
        p.replyRpc(r, true, testUploadReply);
    } else if (m == QLatin1String("getFileState")) {
        QMap<QString, QString> values;
        values.insert(
            QStringLiteral("logined"), loggedIn ? QStringLiteral("true") : QStringLiteral("false"));
        // Only the part before the first '|' is the path, and the reply uses it as the key for the
        // state.
        const QString path = r.args.value(1).section(QLatin1Char('|'), 0, 0);
        // With two states the requests get index 0, 1, 1 and so on. An empty list gives index -1,
        // for which value returns an empty string. The index is shared by all paths, so it suits
        // one document at a time.
        values.insert(path, fileStates.value(qMin(fileStateIndex, fileStates.size() - 1)));
        ++fileStateIndex;
        p.replyRpc(r, true, values);
    }
}
