/*
 * Sends share-folder requests to a simulator process and compares the replies as lines of text, so
 * that plain string tables can hold both the requests and the expected answers.
 * TestNuboSimGroups::call turns "key=value" words into the struct a method needs, sends it and
 * waits; a GroupReceiver slot writes the typed result back as text. One test walks through the
 * life of a shared folder, with ids from earlier answers put into later requests. The other sends
 * requests that must be refused and checks that group 900 stays as seeded. Both use the same
 * process, so groups made by the first still count in the second.
 */
#include "nuboipc/nuboipc.h"
#include "nuboipc/nuboipcrecords.h"
#include "support/nubosimprocess.h"

#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QtTest>

#include "nubo_types.h"

namespace {

// "key=value" pairs of a record, the empty ones left out; the code is always there.
QString fields(int code, const QList<QPair<QString, QString>> &pairs)
{
    // Leaving out empty values keeps the expected lines short and still strict: an unexpected msg
    // appears in the line and breaks the comparison. For code 1, msg groupNotExists and an empty
    // url the result is "code=1 msg=groupNotExists".
    QStringList shown { QStringLiteral("code=%1").arg(code) };
    for (const auto &pair : pairs) {
        if (!pair.second.isEmpty())
            shown << pair.first + QLatin1Char('=') + pair.second;
    }
    return shown.join(QLatin1Char(' '));
}

QString text(const std::string &bytes)
{
    return QString::fromStdString(bytes);
}

// Writes id/name/role for each member, as in "1001/Tester/creator,1002/Second/read". The reply's
// order is kept, so a comparison also checks the order of the members.
QString members(const std::vector<GroupMemberItem> &items)
{
    QStringList shown;
    for (const GroupMemberItem &item : items)
        shown << QStringList { text(item.id), text(item.name), text(item.userRole) }.join('/');
    return shown.join(QLatin1Char(','));
}

// Returns a word for false too, so that fields() does not drop it as empty.
QString flag(bool value)
{
    return value ? QStringLiteral("true") : QStringLiteral("false");
}

} // namespace

// Receives the replies of the group requests, each written as one line of text.
class GroupReceiver : public QObject
{
    Q_OBJECT

public:
    // Takes one line per reply. call() makes a new receiver each time and reads the first line.
    QStringList answers;

public slots:
    // canShare and reason are never empty as text, so they are shown even when the request is
    // refused. That is why a row for an unknown folder expects "canShare=false reason=0" after its
    // msg.
    void onCanShare(bool ok, QString, CanShareFolderResult r)
    {
        add(ok,
            fields(r.code,
                { { "msg", text(r.msg) }, { "canShare", flag(r.canShare) },
                    { "reason", QString::number(r.reason) } }));
    }
    void onCreate(bool ok, QString, CreateShareFolderResult r)
    {
        add(ok,
            fields(r.code,
                { { "msg", text(r.msg) }, { "groupId", text(r.groupId) },
                    { "errorKey", text(r.errorKey) } }));
    }
    void onInviteLink(bool ok, QString, GetGroupInviteLinkResult r)
    {
        add(ok,
            fields(r.code,
                { { "msg", text(r.msg) }, { "url", text(r.url) },
                    { "groupName", text(r.groupName) }, { "inviteCode", text(r.inviteCode) } }));
    }
    void onMembers(bool ok, QString, GetGroupMembersResult r)
    {
        add(ok, fields(r.code, { { "msg", text(r.msg) }, { "members", members(r.members) } }));
    }
    // Members who joined and ids that were turned down come in the same reply. The latter are
    // written as id/reason, for instance "1001/alreadyMember,0/userNotExists".
    void onAdd(bool ok, QString, AddGroupMembersResult r)
    {
        QStringList failed;
        for (const AddMemberFailItem &item : r.failList)
            failed << text(item.userId) + QLatin1Char('/') + text(item.result);
        add(ok,
            fields(r.code,
                { { "msg", text(r.msg) }, { "members", members(r.members) },
                    { "failList", failed.join(QLatin1Char(',')) } }));
    }
    void onRemove(bool ok, QString, RemoveGroupMemberResult r)
    {
        add(ok, fields(r.code, { { "msg", text(r.msg) } }));
    }
    void onRole(bool ok, QString, ChangeMemberRoleResult r)
    {
        add(ok, fields(r.code, { { "msg", text(r.msg) } }));
    }
    // Serves openCloudDisk and the generic call alike, since both answer with the same record. The
    // pairs are written in the order the map yields them, and the expected line relies on action
    // coming before groupId.
    void onResult(bool ok, QString, NuboIpcResult r)
    {
        QStringList values;
        for (const auto &entry : r.result)
            values << text(entry.first) + QLatin1Char(':') + text(entry.second);
        add(ok, fields(r.code, { { "result", values.join(QLatin1Char(',')) } }));
    }
    void onUsers(bool ok, QString, GetUsersResult r)
    {
        add(ok,
            fields(r.code,
                { { "msg", text(r.msg) }, { "id", text(r.id) }, { "name", text(r.name) },
                    { "account", text(r.account) } }));
    }

private:
    // When ok is false the record is ignored and the line is just "failed". This keeps a request
    // that failed as a whole apart from one that was answered with code=1, and from the empty
    // string call() returns when nothing came.
    void add(bool ok, const QString &answer)
    {
        answers << (ok ? answer : QStringLiteral("failed"));
    }
};

// The share-folder group road of the stand-in cloud process, as a process: sharing a folder,
// its invite link, its members and the user directory, and what it refuses.
class TestNuboSimGroups : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void shareFolderLifeStepByStep();
    void refusalsAnswerFailures_data();
    void refusalsAnswerFailures();

private:
    // Sends the request written as "key=value ..." (lists comma-separated) and returns the
    // reply as a line of text; empty when no reply came.
    QString call(const QString &method, const QString &arguments);

    // Declared before sim, so it is destroyed after it: the directory with the seed file outlives
    // the process that was given it.
    QTemporaryDir dir;
    NuboSimProcess sim;
};

// The seed sets up the grounds for refusal: folder 302 carries a shareRefusal of 3, g1 is a
// private group and not a share folder, and contact 1003 is in no group. The limit of 2 groups
// leaves room for one besides group 900.
void TestNuboSimGroups::initTestCase()
{
    QVERIFY(dir.isValid());
    // Group 900 is a share folder the user owns already; the user may own two.
    const QByteArray seed = R"({
        "user": { "id": "1001", "name": "Tester", "loggedIn": true },
        "files": [ { "fileId": "300", "groupId": "g1", "parentId": "0", "name": "Projects" },
                   { "fileId": "301", "groupId": "g1", "parentId": "0", "name": "Archive" },
                   { "fileId": "302", "groupId": "g1", "parentId": "0", "name": "Busy",
                     "shareRefusal": 3 } ],
        "groups": [ { "id": "g1", "name": "Space", "status": "private" },
                    { "id": "900", "name": "Team", "status": "normal",
                      "members": [ { "id": "1001", "name": "Tester", "role": "creator" },
                                   { "id": "1002", "name": "Second", "role": "read" } ] } ],
        "contacts": [ { "id": "1002", "name": "Second", "email": "second@orvix.example",
                        "phone": 13800000002, "account": "second" },
                      { "id": "1003", "name": "Third", "email": "third@orvix.example" } ],
        "limits": { "groupNumLimit": 2 }
    })";
    const QString seedPath = dir.filePath("seed.json");
    QFile seedFile(seedPath);
    QVERIFY(seedFile.open(QIODevice::WriteOnly));
    seedFile.write(seed);
    seedFile.close();
    // The log is kept because the step-by-step test reads it at its end. start() returns an error
    // text, empty on success.
    const QString error = sim.start({ "--seed", seedPath }, NuboSimProcess::Log::Kept);
    QVERIFY2(error.isEmpty(), qPrintable(error));
    QVERIFY(NuboIpcInit(false));
}

// Picks the struct and the slot by the method name. A method without a branch here sends nothing
// and returns an empty string at once, so a new method needs both a branch and a slot in
// GroupReceiver.
QString TestNuboSimGroups::call(const QString &method, const QString &arguments)
{
    QMap<QString, QString> args;
    // Each word is cut at its first equals sign, and later ones stay in the value. Values cannot
    // hold blanks, since a blank ends the word.
    for (const QString &pair : arguments.split(QLatin1Char(' '), Qt::SkipEmptyParts))
        args.insert(pair.section(QLatin1Char('='), 0, 0), pair.section(QLatin1Char('='), 1));
    // A key that was not given yields an empty string, so the field is sent empty. The rows
    // without a role rely on this.
    const auto value = [&args](const char *key) { return args.value(key).toStdString(); };
    GroupReceiver receiver;
    QString id;
    // The struct's name and its type are passed separately and nothing compares them, so they have
    // to be kept in step at each use.
    const auto send = [&](const char *structName, auto &arg, const char *slot) {
        id = NuboIpcAsynCallEx(method, QGenericArgument(structName, &arg), &receiver, slot);
    };
    // A request whose struct does not fit its method goes out under the struct "as".
    const QByteArray as = args.value("as").toLatin1();
    if (method == "canShareFolder") {
        orvix::nubo::CanShareFolderArg arg;
        arg.groupId = value("groupId");
        arg.fileId = value("fileId");
        send("CanShareFolderArg", arg, "onCanShare");
    } else if (method == "createShareFolder" && !as.isEmpty()) {
        // The struct behind the name is always a GetUsersArg here, so "as=GetUsersArg" is the one
        // value that describes the data truthfully.
        orvix::nubo::GetUsersArg arg;
        send(as.constData(), arg, "onCreate");
    } else if (method == "createShareFolder") {
        orvix::nubo::CreateShareFolderArg arg;
        arg.userId = value("userId");
        arg.folderId = value("folderId");
        send("CreateShareFolderArg", arg, "onCreate");
    } else if (method == "getGroupInviteLink") {
        orvix::nubo::GetGroupInviteLinkArg arg;
        arg.userId = value("userId");
        arg.groupId = value("groupId");
        send("GetGroupInviteLinkArg", arg, "onInviteLink");
    } else if (method == "getGroupMembers") {
        orvix::nubo::GetGroupMembersArg arg;
        arg.userId = value("userId");
        arg.groupId = value("groupId");
        send("GetGroupMembersArg", arg, "onMembers");
    } else if (method == "addGroupMembers") {
        orvix::nubo::AddGroupMembersArg arg;
        arg.userId = value("userId");
        arg.groupId = value("groupId");
        // The ids are added in the order written, so "1002,1001,0" gives three entries. The
        // expected failList depends on that order: 1001 before 0.
        for (const QString &member : args.value("memberIds").split(',', Qt::SkipEmptyParts))
            arg.memberIds.push_back(member.toStdString());
        arg.memberRole = value("memberRole");
        send("AddGroupMembersArg", arg, "onAdd");
    } else if (method == "removeGroupMember") {
        orvix::nubo::RemoveGroupMemberArg arg;
        arg.userId = value("userId");
        arg.groupId = value("groupId");
        arg.memberId = value("memberId");
        send("RemoveGroupMemberArg", arg, "onRemove");
    } else if (method == "changeMemberRole") {
        orvix::nubo::ChangeMemberRoleArg arg;
        arg.userId = value("userId");
        arg.groupId = value("groupId");
        arg.memberId = value("memberId");
        arg.role = value("role");
        send("ChangeMemberRoleArg", arg, "onRole");
    } else if (method == "openCloudDisk") {
        orvix::nubo::OpenCloudDiskArg arg;
        arg.fileId = value("fileId");
        arg.groupId = value("groupId");
        arg.openFrom = value("openFrom");
        send("OpenCloudDiskArg", arg, "onResult");
    } else if (method == "folderShareOption") {
        // This request has no struct of its own: the method name and its arguments travel as
        // strings inside NuboIpcArg, under the request name nuboIpcCall.
        orvix::nubo::NuboIpcArg arg;
        arg.method = method.toStdString();
        arg.argMap["groupId"] = value("groupId");
        arg.argMap["action"] = value("action");
        id = NuboIpcAsynCallEx(
            "nuboIpcCall", QGenericArgument("NuboIpcArg", &arg), &receiver, "onResult");
    } else if (method == "getUsers") {
        orvix::nubo::GetUsersArg arg;
        arg.email = value("email");
        // A missing phone converts to 0, so leaving it out and writing phone=0 send the same
        // request.
        arg.phone = args.value("phone").toLongLong();
        send("GetUsersArg", arg, "onUsers");
    }
    // The id is tested first, so a request that was not sent does not cost the five seconds of
    // waiting.
    if (id.isEmpty() || !QTest::qWaitFor([&] { return !receiver.answers.isEmpty(); }, 5000))
        return QString();
    return receiver.answers.first();
}

// Runs the table of steps against the one simulator, learning generated ids on the way, and then
// checks that the log tells the same story. A failed step leaves the function, so later steps do
// not run on a state they were not written for.
void TestNuboSimGroups::shareFolderLifeStepByStep()
{
    // Each step builds on the ones before. {group} and {code} are taken from the first answer
    // that holds them (the group id must be decimal) and must read the same in later ones.
    struct Step
    {
        const char *method;
        const char *arguments;
        const char *answer;
    };
    // The limit of 2 explains the order. Group 900 and the group of folder 300 make two, so
    // sharing folder 301 is refused; after the dissolve one is left and folder 300 can be shared
    // again. That last step uses {again}, because {group} would demand the old id.
    const Step steps[] = {
        { "canShareFolder", "groupId=g1 fileId=300", "code=0 canShare=true reason=0" },
        { "createShareFolder", "userId=1001 folderId=300", "code=0 groupId={group}" },
        // Asked again, the folder shared already answers its group.
        { "canShareFolder", "groupId=g1 fileId=300", "code=0 canShare=true reason=0" },
        { "createShareFolder", "userId=1001 folderId=300", "code=0 groupId={group}" },
        { "getGroupInviteLink", "userId=1001 groupId={group}",
            "code=0 url=https://pan.orvix.example/join/{code} groupName=Projects "
            "inviteCode={code}" },
        { "getGroupInviteLink", "userId=1001 groupId={group}",
            "code=0 url=https://pan.orvix.example/join/{code} groupName=Projects "
            "inviteCode={code}" },
        { "getGroupMembers", "userId=1001 groupId={group}", "code=0 members=1001/Tester/creator" },
        // Someone already in and an id nobody has are left out, the others join.
        { "addGroupMembers", "userId=1001 groupId={group} memberIds=1002,1001,0 memberRole=write",
            "code=0 members=1001/Tester/creator,1002/Second/write "
            "failList=1001/alreadyMember,0/userNotExists" },
        { "changeMemberRole", "userId=1001 groupId={group} memberId=1002 role=read", "code=0" },
        { "getGroupMembers", "userId=1001 groupId={group}",
            "code=0 members=1001/Tester/creator,1002/Second/read" },
        { "removeGroupMember", "userId=1001 groupId={group} memberId=1002", "code=0" },
        { "getGroupMembers", "userId=1001 groupId={group}", "code=0 members=1001/Tester/creator" },
        // Team and Projects: the user owns as many share folders as allowed.
        { "createShareFolder", "userId=1001 folderId=301", "code=1 errorKey=groupNumLimit" },
        { "getUsers", "email=Second@Orvix.example phone=0",
            "code=0 id=1002 name=Second account=second" },
        { "getUsers", "phone=13800000002", "code=0 id=1002 name=Second account=second" },
        { "openCloudDisk", "fileId=300 groupId=g1 openFrom=newshare", "code=0" },
        // Once the share has ended the folder may be shared again, in a new group.
        { "folderShareOption", "groupId={group} action=dissolve",
            "code=0 result=action:dissolve,groupId:{group}" },
        { "getGroupInviteLink", "userId=1001 groupId={group}", "code=1 msg=groupNotShared" },
        { "createShareFolder", "userId=1001 folderId=300", "code=0 groupId={again}" },
    };
    QMap<QString, QString> known;
    // Says what a placeholder may match the first time it is met. A new placeholder needs an entry
    // here: without one its group has an empty pattern and matches nothing but empty text.
    const QMap<QString, QString> patterns { { "group", "[0-9]+" }, { "again", "[0-9]+" },
        { "code", "[0-9a-z]+" } };
    const QRegularExpression placeholder(QStringLiteral("\\{(\\w+)\\}"));
    for (const Step &step : steps) {
        // Puts in the ids learned so far. A placeholder that no earlier answer has filled stays in
        // the request with its braces.
        QString arguments = QString::fromLatin1(step.arguments);
        for (auto it = known.cbegin(); it != known.cend(); ++it)
            arguments.replace('{' + it.key() + '}', it.value());
        const QString answer = call(QString::fromLatin1(step.method), arguments);
        // The expected answer as a pattern: known values in place, unknown ones captured.
        const QString expected = QString::fromLatin1(step.answer);
        QString pattern;
        QStringList captured;
        int at = 0;
        // Builds the pattern piece by piece, with the fixed text escaped so that dots and the like
        // match themselves. In the first invite link answer {code} occurs twice: the first becomes
        // a named group, the second a back-reference to it, so both must read the same. In the
        // next step the code is known and both are plain text.
        for (auto match = placeholder.globalMatch(expected); match.hasNext();) {
            const QRegularExpressionMatch m = match.next();
            pattern += QRegularExpression::escape(expected.mid(at, m.capturedStart() - at));
            const QString name = m.captured(1);
            if (known.contains(name)) {
                pattern += QRegularExpression::escape(known.value(name));
            } else if (captured.contains(name)) {
                pattern += QStringLiteral("\\k<%1>").arg(name);
            } else {
                pattern += QStringLiteral("(?<%1>%2)").arg(name, patterns.value(name));
                captured << name;
            }
            at = m.capturedEnd();
        }
        // Adds the text after the last placeholder, or the whole answer when it has none, since
        // the position is then still 0.
        pattern += QRegularExpression::escape(expected.mid(at));
        // Anchored at both ends, so that an extra field in the answer fails the step and is not
        // passed over.
        const QRegularExpressionMatch m
            = QRegularExpression(QRegularExpression::anchoredPattern(pattern)).match(answer);
        QVERIFY2(m.hasMatch(),
            qPrintable(QStringLiteral("%1 %2\n  answered: %3\n  expected: %4")
                           .arg(step.method, arguments, answer, expected)));
        // Values are stored after the whole answer has matched, and from then on they are fixed
        // for the steps that follow.
        for (const QString &name : qAsConst(captured))
            known.insert(name, m.captured(name));
    }

    // Sharing the folder again must make a new group and not bring the dissolved one back.
    QVERIFY(known.value("again") != known.value("group"));

    // The log shows the link made and the members after each change.
    const QString group = known.value("group");
    // Pieces of the log in the order they must appear. The wait below stops at the last piece, so
    // that one has to belong to the latest of these requests.
    const QStringList lines {
        "getGroupInviteLink GetGroupInviteLinkArg -> ok (userId=1001 groupId=" + group
            + " -> link https://pan.orvix.example/join/" + known.value("code") + " (Projects))",
        "memberRole=write -> members: 1001 creator, 1002 write; not added: 1001 alreadyMember, 0 "
        "userNotExists)",
        "memberId=1002 role=read -> members: 1001 creator, 1002 read)",
        "removeGroupMember RemoveGroupMemberArg -> ok (userId=1001 groupId=" + group
            + " memberId=1002 -> members: 1001 creator)",
        "openCloudDisk OpenCloudDiskArg -> ok (cloud disk opened at fileId=300 groupId=g1 "
        "openFrom=newshare)",
    };
    // What takeLog returns is joined over repeated calls, so a line that arrives in two parts is
    // still found.
    QString log;
    QVERIFY2(QTest::qWaitFor([&] { return (log += sim.takeLog()).contains(lines.last()); }, 5000),
        qPrintable(log));
    int at = 0;
    // Each search starts at the previous hit, so a piece logged too early is not found. The check
    // comes before the position is moved, because indexOf takes -1 as the last character and later
    // searches would go wrong.
    for (const QString &line : lines) {
        const int found = log.indexOf(line, at);
        QVERIFY2(found >= 0, qPrintable(line + "\n" + log));
        at = found;
    }
}

// A refusal comes in two forms: code=1 with a reason in a normal reply, or "failed" when the
// request as a whole did not succeed. The values are chosen so that one ground applies to a row
// where possible, for example an existing contact when just the role is missing.
void TestNuboSimGroups::refusalsAnswerFailures_data()
{
    QTest::addColumn<QString>("method");
    QTest::addColumn<QString>("arguments");
    QTest::addColumn<QString>("answer");
    // The code is 0 because the check itself worked. The refusal is in canShare, and the reason 3
    // is the shareRefusal seeded for folder 302.
    QTest::newRow("folder with a file open") << "canShareFolder"
                                             << "groupId=g1 fileId=302"
                                             << "code=0 canShare=false reason=3";
    QTest::newRow("unknown folder checked") << "canShareFolder"
                                            << "groupId=g1 fileId=999"
                                            << "code=1 msg=fileNotExists canShare=false reason=0";
    // After the step-by-step test the user already owns two groups, the limit. The answer
    // fileNotExists, not groupNumLimit, then also shows that the folder is looked up first.
    QTest::newRow("unknown folder shared") << "createShareFolder"
                                           << "userId=1001 folderId=999"
                                           << "code=1 errorKey=fileNotExists";
    // Names a struct that does not belong to the method, so the request fails as a whole and no
    // result code is shown.
    QTest::newRow("struct of another request") << "createShareFolder"
                                               << "as=GetUsersArg"
                                               << "failed";
    QTest::newRow("link of an unknown group") << "getGroupInviteLink"
                                              << "userId=1001 groupId=424242"
                                              << "code=1 msg=groupNotExists";
    // An id that is not a number must be answered like an unknown one, not cut down to the digits
    // it starts with.
    QTest::newRow("link of a group id with letters") << "getGroupInviteLink"
                                                     << "userId=1001 groupId=9x0"
                                                     << "code=1 msg=groupNotExists";
    // Group g1 exists but is private, hence a message different from the one for an unknown group.
    QTest::newRow("link of the user's own space") << "getGroupInviteLink"
                                                  << "userId=1001 groupId=g1"
                                                  << "code=1 msg=groupNotShared";
    QTest::newRow("members of an unknown group") << "getGroupMembers"
                                                 << "userId=1001 groupId=424242"
                                                 << "code=1 msg=groupNotExists";
    QTest::newRow("adding to an unknown group")
        << "addGroupMembers"
        << "userId=1001 groupId=424242 memberIds=1003 memberRole=write"
        << "code=1 msg=groupNotExists";
    // Contact 1003 exists and is not in group 900, so the missing role is the one thing wrong.
    QTest::newRow("adding without a role") << "addGroupMembers"
                                           << "userId=1001 groupId=900 memberIds=1003"
                                           << "code=1 msg=badRole";
    QTest::newRow("removing someone not in it") << "removeGroupMember"
                                                << "userId=1001 groupId=900 memberId=1003"
                                                << "code=1 msg=memberNotExists";
    QTest::newRow("removing the owner") << "removeGroupMember"
                                        << "userId=1001 groupId=900 memberId=1001"
                                        << "code=1 msg=permissionDenied";
    QTest::newRow("role of someone not in it") << "changeMemberRole"
                                               << "userId=1001 groupId=900 memberId=1003 role=write"
                                               << "code=1 msg=memberNotExists";
    QTest::newRow("empty role") << "changeMemberRole"
                                << "userId=1001 groupId=900 memberId=1002"
                                << "code=1 msg=badRole";
    // User 1002 is a member and the role is a real one, so what is refused is making a second
    // owner by a role change.
    QTest::newRow("owner by a role") << "changeMemberRole"
                                     << "userId=1001 groupId=900 memberId=1002 role=creator"
                                     << "code=1 msg=permissionDenied";
    QTest::newRow("owner's role") << "changeMemberRole"
                                  << "userId=1001 groupId=900 memberId=1001 role=read"
                                  << "code=1 msg=permissionDenied";
    QTest::newRow("unknown mail address") << "getUsers"
                                          << "email=nobody@orvix.example"
                                          << "code=1 msg=userNotExists";
    QTest::newRow("neither address nor phone") << "getUsers"
                                               << ""
                                               << "code=1 msg=userNotExists";
}

// Reads group 900 again after each refusal. The step-by-step test changes members in its own group
// alone, so the expected two members hold whether or not it ran before.
void TestNuboSimGroups::refusalsAnswerFailures()
{
    QFETCH(QString, method);
    QFETCH(QString, arguments);
    QFETCH(QString, answer);
    QCOMPARE(call(method, arguments), answer);
    // A refusal changes nothing: the owned share folder keeps its two members.
    QCOMPARE(call("getGroupMembers", "userId=1001 groupId=900"),
        QStringLiteral("code=0 members=1001/Tester/creator,1002/Second/read"));
    QCOMPARE(sim.state(), QProcess::Running);
}

QTEST_GUILESS_MAIN(TestNuboSimGroups)
#include "tst_nubosimgroups.moc"
