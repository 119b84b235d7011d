/*
 * Drives the folder-sharing settings bridge from both ends, with a fake page that calls its
 * methods by name and a fake peer that records the resulting requests and replies only when a test
 * tells it to. Each page call returns a call id, and the tests use that id to find the answer, so
 * a call can be inspected while pending, after its reply or after its loss. The data-driven cases
 * cover the way out (page params to request text) and the way back (reply record to answer JSON).
 * The others cover reply order, stray replies, lost requests and calls answered without a reply.
 * Before each case, init() attaches a new bridge to the page.
 */
#include "foldershare/kfoldersharesettingwebviewbridge.h"

#include "cloudwaits.h"

#include "core/pageurls.h"
#include "ipc/kawaitedcall.h"
#include "support/fakenubopeer.h"
#include "support/pagefixtures.h"
#include "zeqlite/kdcinfoc.h"
#include "zeqlite/kxfakewebpage.h"
#include "zeqlite/kxwebviewcontainer.h"

#include <QSignalSpy>
#include <QtTest>

#include <functional>
#include <memory>

#include "nubo_types.h"

namespace {

// The page calls must use the same object name under which init() registers the bridge, so both
// take it from here.
const QString bridgeName = QStringLiteral("sharingFolderQuery");
// Used twice: as the library's time-out for a pending call, and as the extra wait after the
// answer, which therefore spans one more full time-out.
const int shortTimeoutMs = 300;
// The general error form, with the fixed text "error" in place of a message from the cloud
// process.
const QString errorJson = QStringLiteral(R"({"callstatus":"error","msg":"error"})");
using CloudWaits::Lost;
using Answer = std::function<void(FakeNuboPeer &, const FakeNuboPeer::Request &, bool ok)>;

// Name and avatar derive from the id, so the expected JSON can be written by hand: member("12",
// "owner") has the name "Name 12" and an avatar address ending in /12.
GroupMemberItem member(const std::string &id, const std::string &role)
{
    GroupMemberItem item;
    item.id = id;
    item.name = "Name " + id;
    item.avatar = "https://img.orvix.example/" + id;
    item.userRole = role;
    return item;
}

// Record strings are std::string; fromStdString reads them as UTF-8.
QString text(const std::string &value)
{
    return QString::fromStdString(value);
}

// The request's method and the fields of its argument struct that the cloud process reads.
QString requestText(const FakeNuboPeer &peer, const FakeNuboPeer::Request &r)
{
    // The method name comes first, so a method without a branch below still yields text, just
    // without fields.
    QStringList parts { r.method };
    // Each method has its own argument struct, so the name has to pick the type to decode before
    // any field can be read.
    if (r.method == QLatin1String("getGroupMembers")) {
        const auto a = peer.decode<orvix::nubo::GetGroupMembersArg>(r);
        parts << "userId=" + text(a.userId) << "groupId=" + text(a.groupId);
    } else if (r.method == QLatin1String("addGroupMembers")) {
        const auto a = peer.decode<orvix::nubo::AddGroupMembersArg>(r);
        QStringList ids;
        for (const std::string &id : a.memberIds)
            ids << text(id);
        // The ids are joined without spaces inside the brackets, so the list stays one part: ids
        // 12 and 0 give memberIds=[12,0].
        parts << "userId=" + text(a.userId) << "groupId=" + text(a.groupId)
              << "memberIds=[" + ids.join(',') + ']' << "memberRole=" + text(a.memberRole);
    } else if (r.method == QLatin1String("removeGroupMember")) {
        const auto a = peer.decode<orvix::nubo::RemoveGroupMemberArg>(r);
        parts << "userId=" + text(a.userId) << "groupId=" + text(a.groupId)
              << "memberId=" + text(a.memberId);
    } else if (r.method == QLatin1String("changeMemberRole")) {
        const auto a = peer.decode<orvix::nubo::ChangeMemberRoleArg>(r);
        parts << "userId=" + text(a.userId) << "groupId=" + text(a.groupId)
              << "memberId=" + text(a.memberId) << "role=" + text(a.role);
    } else if (r.method == QLatin1String("getUsers")) {
        const auto a = peer.decode<orvix::nubo::GetUsersArg>(r);
        // The phone is a number in the struct, unlike the text fields, so it goes through
        // QString::number.
        parts << "email=" + text(a.email) << "phone=" + QString::number(a.phone);
    }
    // One space between parts gives a single comparable line, such as "removeGroupMember
    // userId=u-7 groupId=9001 memberId=77".
    return parts.join(' ');
}

// The lambda holds a copy of the record, because the local records of a _data function are gone by
// the time its rows run. The ok flag stays a parameter, so one record can serve both a delivered
// and a failed call.
template <class R> Answer answerWith(R record)
{
    return [record](FakeNuboPeer &peer, const FakeNuboPeer::Request &request, bool ok) {
        peer.reply(request, ok, record);
    };
}

} // namespace

// QTest::addColumn and QFETCH carry values through QVariant, which needs the function type
// declared as a metatype.
Q_DECLARE_METATYPE(Answer)

class TestFolderShareSettingWebViewBridge : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test runs this before each test function and again before each data row, so no row sees
    // the requests or answers of another.
    void init();
    void pageMethods_data();
    void pageMethods();
    void pageSignalsAndUsage();
    void answersPerRecord_data();
    void answersPerRecord();
    void repliesInReverseOrderReachTheirCallbacks();
    void replyForNoPendingCallIsDropped();
    void requestNotSentIsAnsweredAtOnce();
    void requestWithoutReplyIsAnsweredOnce_data();
    void requestWithoutReplyIsAnsweredOnce();

private:
    // Undefined while the call has no answer yet; the tests rely on this to tell a pending call
    // from an answered one.
    QJsonValue answerOf(const QString &callId) const
    {
        return PageFixtures::singleAnswer(container->fakePage(), callId);
    }

    // Members are destroyed in reverse order, so the container goes before the peer.
    std::unique_ptr<FakeNuboPeer> peer;
    std::unique_ptr<KxWebViewContainer> container;
    // Not owned here: the container is handed to the bridge's constructor, and init() sets a new
    // pointer for each case.
    KFolderShareSettingWebViewBridge *bridge = nullptr;
};

void TestFolderShareSettingWebViewBridge::init()
{
    // Cleared first, because QVERIFY returns from init() on failure and would otherwise leave the
    // pointer of the previous case in place.
    bridge = nullptr;
    QVERIFY(PageFixtures::freshPage(peer, container));
    bridge = new KFolderShareSettingWebViewBridge(container.get(), container.get());
    // The page params in these tests never name a group, so the groupId=9001 in the expected
    // requests has to come from this call.
    bridge->setGroupId(QStringLiteral("9001"));
    // Registered before the browser is created and the load is reported, so the object is already
    // in place when the page counts as loaded.
    container->setJavaScriptObject(bridgeName, bridge);
    QUrl page = QUrl::fromLocalFile(
        localPagePath(QStringLiteral("mui/default/res/foldersharingweb/folder-share.html")));
    page.setQuery(QStringLiteral("groupId=9001"));
    container->createBrowser(page);
    // The fake page's load is ended by hand, so the page calls in the tests start after a
    // successful load.
    container->fakePage()->finishLoad(true);
}

// Each row pairs a page method and its params with the request text expected at the peer. The two
// sides use different names for some methods: delGroupMember goes out as removeGroupMember, and
// modifyGroupMemberRole as changeMemberRole.
void TestFolderShareSettingWebViewBridge::pageMethods_data()
{
    QTest::addColumn<QString>("method");
    QTest::addColumn<QString>("params");
    QTest::addColumn<QString>("request");

    // Empty params are enough here: the bridge itself adds the user id u-7 and the group id. The
    // same holds for the other rows except getUsers, which carries neither.
    QTest::newRow("members") << "getGroupMembers"
                             << "{}"
                             << "getGroupMembers userId=u-7 groupId=9001";
    // Ids may arrive as JSON numbers or as text. The number 12 is sent as 12, while "ab", which
    // holds no digits, is sent as 0 and keeps its place in the list.
    QTest::newRow("add: a number and a text")
        << "addGroupMembers"
        << R"({"userids":[12,"ab"],"role":"write"})"
        << "addGroupMembers userId=u-7 groupId=9001 memberIds=[12,0] "
           "memberRole=write";
    // Text made of digits gives the same id as the number would. With no role in the params,
    // memberRole is sent empty.
    QTest::newRow("add: digits as text") << "addGroupMembers"
                                         << R"({"userids":["12"]})"
                                         << "addGroupMembers userId=u-7 "
                                            "groupId=9001 memberIds=[12] memberRole=";
    QTest::newRow("remove") << "delGroupMember"
                            << R"({"memberid":"77"})"
                            << "removeGroupMember userId=u-7 groupId=9001 "
                               "memberId=77";
    QTest::newRow("role") << "modifyGroupMemberRole"
                          << R"({"memberid":"77","role":"read"})"
                          << "changeMemberRole userId=u-7 groupId=9001 "
                             "memberId=77 role=read";
    QTest::newRow("user by phone") << "getUsers"
                                   << R"({"email":"a@b.example","phone":13800})"
                                   << "getUsers email=a@b.example phone=13800";
}

void TestFolderShareSettingWebViewBridge::pageMethods()
{
    QFETCH(QString, method);
    QFETCH(QString, params);
    QFETCH(QString, request);

    const QString callId = container->fakePage()->call(
        bridgeName, method, QJsonObject { { "params", PageFixtures::objectOf(params) } });
    // The request has to arrive at the peer before it can be read, so the wait precedes the access
    // to the first entry.
    QVERIFY(peer->waitForRequests(1));
    QCOMPARE(requestText(*peer, peer->requests().first()), request);
    // Answered later, by the reply.
    QVERIFY(answerOf(callId).isUndefined());
}

void TestFolderShareSettingWebViewBridge::pageSignalsAndUsage()
{
    KDcInfoC dcInfo;
    // The posted events are reached through static functions, so events from earlier cases could
    // otherwise add to the count checked below.
    KDcInfoC::clearPostedEvents();
    QSignalSpy back(bridge, &KFolderShareSettingWebViewBridge::jsBackToLink);
    QSignalSpy closed(bridge, &KFolderShareSettingWebViewBridge::jsClose);
    QSignalSpy ready(bridge, &KFolderShareSettingWebViewBridge::jsDataReady);
    // The test never replies to the peer's requests here, so the ok answers expected for these
    // calls cannot depend on a reply.
    const QStringList immediate { "onDataReady", "backToLink", "close", "showUpgradeVip" };
    QStringList callIds;
    for (const QString &method : immediate)
        callIds << container->fakePage()->call(bridgeName, method);
    // The params are a JSON array here, not an object as in the member methods.
    callIds << container->fakePage()->call(
        bridgeName, "sendInfoCollect", QJsonObject { { "params", QJsonArray { "members", 3 } } });
    // An empty array is still answered with ok, but must not add a second event.
    callIds << container->fakePage()->call(
        bridgeName, "sendInfoCollect", QJsonObject { { "params", QJsonArray() } });
    for (const QString &callId : callIds)
        QTRY_COMPARE(
            answerOf(callId), QJsonValue(PageFixtures::objectOf(R"({"callstatus":"ok"})")));
    QCOMPARE(ready.size(), 1);
    QCOMPARE(back.size(), 1);
    QCOMPARE(closed.size(), 1);
    QVERIFY(peer->waitForRequests(1));
    // The request carries two arguments: the upgrade text and an empty string.
    QCOMPARE(peer->requests().first().args,
        (QStringList {
            "cloud_space_disk&position=upgrade_svip&component=public&payconfig=pc_svip", "" }));
    // Only the call with values reports the page's show.
    QCOMPARE(KDcInfoC::postedEvents().size(), 1);
    QCOMPARE(
        KDcInfoC::postedEvents().first().name, QStringLiteral("orvixshare_folder_settingshow"));
}

// Each row gives a reply and the answer the page should get from it. A reply has two levels: the
// ok flag tells whether the call itself succeeded, and the record's code whether the cloud process
// accepted it.
void TestFolderShareSettingWebViewBridge::answersPerRecord_data()
{
    QTest::addColumn<QString>("method");
    QTest::addColumn<QString>("params");
    QTest::addColumn<Answer>("reply");
    QTest::addColumn<bool>("ok");
    QTest::addColumn<QString>("answer");

    GetGroupMembersResult members;
    members.members = { member("12", "owner"), member("40", "write") };
    // Key order does not matter, since both sides are compared as parsed JSON values and not as
    // text.
    const QString membersJson
        = R"([{"avatar":"https://img.orvix.example/12","id":"12","name":"Name 12","userRole":"owner"},{"avatar":"https://img.orvix.example/40","id":"40","name":"Name 40","userRole":"write"}])";
    QTest::newRow("members") << "getGroupMembers"
                             << "{}" << answerWith(members) << true
                             << R"({"callstatus":"ok","members":)" + membersJson + "}";
    // A nonzero code turns the answer into an error. For this method the record's own message is
    // not passed on: "no such group" becomes "error".
    GetGroupMembersResult refused;
    refused.code = 3;
    refused.msg = "no such group";
    QTest::newRow("members refused")
        << "getGroupMembers"
        << "{}" << answerWith(refused) << true << R"({"callstatus":"error","msg":"error"})";
    // The record is the good one from the first row, so the error can only come from the false ok
    // flag.
    QTest::newRow("members ipc failed")
        << "getGroupMembers"
        << "{}" << answerWith(members) << false << R"({"callstatus":"error","msg":"error"})";

    AddGroupMembersResult added;
    added.members = members.members;
    // A partial success stays ok: user 55 is listed in failList with its reason, next to the full
    // member list.
    AddMemberFailItem failed;
    failed.userId = "55";
    failed.name = "Name 55";
    failed.result = "exist";
    failed.msg = "already a member";
    added.failList = { failed };
    QTest::newRow("added, one left out")
        << "addGroupMembers"
        << R"({"userids":[40,55],"role":"write"})" << answerWith(added) << true
        << R"({"callstatus":"ok","failList":[{"msg":"already a member","name":"Name 55","result":"exist","userId":"55"}],"members":)"
            + membersJson + "}";

    // A record left at its defaults counts as success, and the answer then holds nothing but the
    // status.
    RemoveGroupMemberResult removed;
    QTest::newRow("removed") << "delGroupMember"
                             << R"({"memberid":"40"})" << answerWith(removed) << true
                             << R"({"callstatus":"ok"})";
    // Unlike the member list, removing a member and changing a role pass the record's message on
    // to the page, so the user can be told why.
    RemoveGroupMemberResult notRemoved;
    notRemoved.code = 9;
    notRemoved.msg = "owner cannot leave";
    QTest::newRow("not removed: its message")
        << "delGroupMember"
        << R"({"memberid":"12"})" << answerWith(notRemoved) << true
        << R"({"callstatus":"error","msg":"owner cannot leave"})";

    ChangeMemberRoleResult changed;
    QTest::newRow("role changed") << "modifyGroupMemberRole"
                                  << R"({"memberid":"40","role":"read"})" << answerWith(changed)
                                  << true << R"({"callstatus":"ok"})";
    ChangeMemberRoleResult notChanged;
    notChanged.code = 2;
    notChanged.msg = "not allowed";
    QTest::newRow("role refused: its message")
        << "modifyGroupMemberRole"
        << R"({"memberid":"40","role":"read"})" << answerWith(notChanged) << true
        << R"({"callstatus":"error","msg":"not allowed"})";

    // The user's fields lie directly in the answer beside callstatus, not in a nested object.
    GetUsersResult user;
    user.id = "77";
    user.name = "Name 77";
    user.avatar = "https://img.orvix.example/77";
    user.corpId = "c-1";
    user.status = "active";
    user.account = "a@b.example";
    QTest::newRow("user found")
        << "getUsers"
        << R"({"email":"a@b.example"})" << answerWith(user) << true
        << R"({"account":"a@b.example","avatar":"https://img.orvix.example/77","callstatus":"ok","corpId":"c-1","id":"77","name":"Name 77","status":"active"})";
    // The record has a code but no message, and the page gets the general error text.
    GetUsersResult noUser;
    noUser.code = 4;
    QTest::newRow("no user") << "getUsers"
                             << R"({"phone":1})" << answerWith(noUser) << true
                             << R"({"callstatus":"error","msg":"error"})";
}

void TestFolderShareSettingWebViewBridge::answersPerRecord()
{
    QFETCH(QString, method);
    QFETCH(QString, params);
    QFETCH(Answer, reply);
    QFETCH(bool, ok);
    QFETCH(QString, answer);

    const QString callId = container->fakePage()->call(
        bridgeName, method, QJsonObject { { "params", PageFixtures::objectOf(params) } });
    QVERIFY(peer->waitForRequests(1));
    // The reply is tied to the recorded request, which lets the bridge find the page call it
    // belongs to.
    reply(*peer, peer->requests().first(), ok);
    // Waiting for any answer first means a wrong one fails at once in the comparison below, which
    // prints both values.
    QTRY_VERIFY(!answerOf(callId).isUndefined());
    QCOMPARE(answerOf(callId), QJsonValue(PageFixtures::objectOf(answer)));
}

void TestFolderShareSettingWebViewBridge::repliesInReverseOrderReachTheirCallbacks()
{
    const QString first = container->fakePage()->call(bridgeName, "getGroupMembers");
    const QString second = container->fakePage()->call(bridgeName, "delGroupMember",
        QJsonObject { { "params", QJsonObject { { "memberid", "40" } } } });
    // Both calls must be pending before the first reply, or the order of the replies would prove
    // nothing.
    QVERIFY(peer->waitForRequests(2));
    RemoveGroupMemberResult removed;
    peer->reply(peer->requests().at(1), true, removed);
    QTRY_VERIFY(!answerOf(second).isUndefined());
    // The second call's reply must leave the first call waiting. A bridge that matched replies by
    // arrival order would have answered the first one here.
    QVERIFY(answerOf(first).isUndefined());
    GetGroupMembersResult members;
    members.members = { member("12", "owner") };
    peer->reply(peer->requests().at(0), true, members);
    QTRY_VERIFY(!answerOf(first).isUndefined());
    // One member in the list shows that the first call got its own record, and the check after it
    // that the second answer was not overwritten.
    QCOMPARE(answerOf(first).toObject().value("members").toArray().size(), 1);
    QCOMPARE(answerOf(second), QJsonValue(PageFixtures::objectOf(R"({"callstatus":"ok"})")));
}

void TestFolderShareSettingWebViewBridge::replyForNoPendingCallIsDropped()
{
    const QString callId = container->fakePage()->call(bridgeName, "getGroupMembers");
    QVERIFY(peer->waitForRequests(1));
    const int answersBefore = container->fakePage()->answers().size();
    // A reply under a call id the bridge never sent reaches the reply slot and is dropped.
    const GetGroupMembersResult stray;
    // The slot is invoked by name with a made-up call id. Bridge and test share a thread, so the
    // slot runs before invokeMethod returns and the answers can be counted without a wait. A false
    // result would mean that the slot was not found.
    QVERIFY(QMetaObject::invokeMethod(bridge, "onGetGroupMembers", Q_ARG(bool, true),
        Q_ARG(QString, QStringLiteral("no-such-call")), Q_ARG(GetGroupMembersResult, stray)));
    QCOMPARE(container->fakePage()->answers().size(), answersBefore);
    // The waiting call still gets its own reply, once.
    peer->reply(peer->requests().first(), true, GetGroupMembersResult());
    QTRY_VERIFY(!answerOf(callId).isUndefined());
    // The same request is answered a second time, when its call is no longer pending;
    // waitForDelivery lets that reply arrive before the last check.
    peer->reply(peer->requests().first(), true, GetGroupMembersResult());
    QVERIFY(peer->waitForDelivery());
    QVERIFY(!answerOf(callId).isUndefined());
}

void TestFolderShareSettingWebViewBridge::requestNotSentIsAnsweredAtOnce()
{
    // With this variable set, the request does not reach the peer, so the error answer has to come
    // from the bridge's side alone.
    qputenv("MARLO_NUBOIPC_ABSENT", "1");
    const QString callId = container->fakePage()->call(bridgeName, "getGroupMembers");
    QTRY_VERIFY(!answerOf(callId).isUndefined());
    qunsetenv("MARLO_NUBOIPC_ABSENT");
    QCOMPARE(answerOf(callId),
        QJsonValue(PageFixtures::objectOf(R"({"callstatus":"error","msg":"error"})")));
    QCOMPARE(peer->requests().size(), 0);
}

// Rows combine the methods with the ways a reply can be lost: the request never leaves, the
// time-out passes, the reply comes after the time-out, or the cloud process goes away.
void TestFolderShareSettingWebViewBridge::requestWithoutReplyIsAnsweredOnce_data()
{
    QTest::addColumn<QString>("method");
    QTest::addColumn<QString>("params");
    QTest::addColumn<Lost>("lost");

    QTest::newRow("members: not sent") << "getGroupMembers"
                                       << "{}" << Lost::NotSent;
    QTest::newRow("members: timed out") << "getGroupMembers"
                                        << "{}" << Lost::TimedOut;
    QTest::newRow("add: timed out") << "addGroupMembers"
                                    << R"({"userids":[40]})" << Lost::TimedOut;
    QTest::newRow("remove: not sent") << "delGroupMember"
                                      << R"({"memberid":"40"})" << Lost::NotSent;
    // The late-reply case fits only this method, because the test body sends a
    // RemoveGroupMemberResult for it.
    QTest::newRow("remove: timed out, then a late reply")
        << "delGroupMember"
        << R"({"memberid":"40"})" << Lost::LateReply;
    QTest::newRow("role: cloud gone") << "modifyGroupMemberRole"
                                      << R"({"memberid":"40","role":"read"})" << Lost::CloudGone;
    QTest::newRow("user: timed out") << "getUsers"
                                     << R"({"phone":1})" << Lost::TimedOut;
    QTest::newRow("user: not sent") << "getUsers"
                                    << R"({"phone":1})" << Lost::NotSent;
}

void TestFolderShareSettingWebViewBridge::requestWithoutReplyIsAnsweredOnce()
{
    QFETCH(QString, method);
    QFETCH(QString, params);
    QFETCH(Lost, lost);

    // Set before the call, so that the short time-out applies to it.
    CloudWaits::setLibraryTimeoutMs(shortTimeoutMs);
    if (lost == Lost::NotSent)
        qputenv("MARLO_NUBOIPC_ABSENT", "1");
    const QString callId = container->fakePage()->call(
        bridgeName, method, QJsonObject { { "params", PageFixtures::objectOf(params) } });
    // Cleared straight after the call and before any check that could return early, so later cases
    // do not inherit it. For rows that did not set it, this does nothing.
    qunsetenv("MARLO_NUBOIPC_ABSENT");
    if (lost == Lost::CloudGone) {
        // The request must have arrived first, so that the loss hits a call that is already
        // waiting for its reply.
        QVERIFY(peer->waitForRequests(1));
        QVERIFY(CloudWaits::gone());
    }
    // Every page call is answered, with the error form, once.
    QTRY_COMPARE(answerOf(callId), QJsonValue(PageFixtures::objectOf(errorJson)));
    if (lost == Lost::LateReply) {
        // By now the page has its error answer, so this successful reply must not replace it.
        peer->reply(peer->requests().first(), true, RemoveGroupMemberResult());
        QVERIFY(peer->waitForDelivery());
    }
    // A count of exactly one also shows that a lost request is not sent again.
    QCOMPARE(peer->requests().size(), lost == Lost::NotSent ? 0 : 1);
    QTest::qWait(shortTimeoutMs); // Past the time-out nothing answers again.
    QCOMPARE(answerOf(callId), QJsonValue(PageFixtures::objectOf(errorJson)));
    // The bridge's awaited calls are its child objects, and none may remain once its call is
    // settled. The check retries because their removal may need another turn of the event loop.
    QTRY_COMPARE(bridge->findChildren<KAwaitedCall *>().size(), 0);
}

// Supplies main() with an application object and runs the slots. The moc file is included below
// because the Q_OBJECT class is defined in this source file, not in a header.
QTEST_MAIN(TestFolderShareSettingWebViewBridge)
#include "tst_foldersharesettingwebviewbridge.moc"
