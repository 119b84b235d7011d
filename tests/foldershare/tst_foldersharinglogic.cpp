/*
 * Runs the folder sharing logic without a dialog, against a fake peer whose answers are scripted
 * for each test. The full road is check, create, link; a folder already shared needs the link
 * alone. road_data describes each way the road can end as a Scenario, and road plays one and
 * compares the requests, signals, link and clipboard. The other tests cover late replies, the
 * contents of the requests and the identity gate. The environment variable, clipboard and identity
 * service belong to the whole process, so init restores the first two before each test.
 */
#include "foldershare/kfoldersharinglogic.h"

#include "cloudwaits.h"

#include "hux/kcmc.h"
#include "hux/korvixcloudsettings.h"
#include "ipc/kusersecureidentityservice.h"
#include "support/fakenubopeer.h"
#include "support/identitygate.h"
#include "support/signedinhome.h"
#include "zeqlite/kcoreapplication.h"
#include "zeqlite/kdomainmgr.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QSignalSpy>
#include <QTimer>
#include <QtTest>

#include "nubo_types.h"

namespace {

using Handler = FakeNuboPeer::Handler;

const QString panJoin = QStringLiteral("https://pan.orvix.example/join/");
// The query at the end is missing from an address built of panJoin and the invite code, so a
// comparison can tell which of the two the logic used.
const QString inviteUrl = QStringLiteral("https://pan.orvix.example/join/inv-88?from=cloud");
const int shortTimeoutMs = 300;

// The handler captures its values by copy, since it runs long after this function has returned. ok
// tells whether the call itself worked; canShare and reason are the server's answer inside it.
Handler checkReply(bool ok, bool canShare, int reason = 0)
{
    return [=](FakeNuboPeer &peer, const FakeNuboPeer::Request &request) {
        CanShareFolderResult result;
        result.canShare = canShare;
        result.reason = reason;
        peer.reply(request, ok, result);
    };
}

// The groupId given here is the one the logic uses in the link request that follows. Refusals
// leave it empty and set a code, an error key or a message.
Handler createReply(bool ok, const std::string &groupId, int code = 0,
    const std::string &errorKey = {}, const std::string &message = {})
{
    return [=](FakeNuboPeer &peer, const FakeNuboPeer::Request &request) {
        CreateShareFolderResult result;
        result.code = code;
        result.groupId = groupId;
        result.errorKey = errorKey;
        result.msg = message;
        peer.reply(request, ok, result);
    };
}

// The invite code and group name are filled in even for a refusal, so the refused rows also show
// that no link is built from them.
Handler linkReply(bool ok, const std::string &url, int code = 0, const std::string &message = {})
{
    return [=](FakeNuboPeer &peer, const FakeNuboPeer::Request &request) {
        GetGroupInviteLinkResult result;
        result.code = code;
        result.url = url;
        result.inviteCode = "inv-88";
        result.groupName = "Plans team";
        result.msg = message;
        peer.reply(request, ok, result);
    };
}

// Answers, then leaves the IPC library absent, so that the next request is never sent.
Handler thenCut(const Handler &handler)
{
    return [=](FakeNuboPeer &peer, const FakeNuboPeer::Request &request) {
        // Set before the reply goes out, because the reply may make the logic send its next
        // request at once.
        qputenv("MARLO_NUBOIPC_ABSENT", "1");
        handler(peer, request);
    };
}

// The connection to the cloud process drops while the request waits.
Handler cloudGone()
{
    return [](FakeNuboPeer &, const FakeNuboPeer::Request &) {
        // The zero timer lets the handler return to the peer before the connection is dropped
        // under it.
        QTimer::singleShot(0, [] { QVERIFY(CloudWaits::gone()); });
    };
}

// One row of the road test. Rows are often copied from an earlier one and then changed, so a
// change to a base row reaches its copies. A method without an entry in answers gets no reply;
// together with shortTimeout that plays a lost reply.
struct Scenario
{
    QString fileId = QStringLiteral("502");
    QMap<QString, Handler> answers;
    bool shortTimeout = false;
    // No IPC library from the start: not even the first request is sent.
    bool absent = false;
    // The requests the road sends, in order.
    QStringList requests;
    // The last description: "text|link href|second link href".
    QString description;
    // Stays empty in the rows that must end without a link, and so does clipboard.
    QString link;
    QString clipboard;
};

} // namespace

// QTest needs the metatype to carry a Scenario through addColumn and QFETCH, and the macro has to
// stand outside the namespace.
Q_DECLARE_METATYPE(Scenario)

class TestFolderSharingLogic : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();
    void road_data();
    void road();
    void lateReplyAfterTheTimeOutIsIgnored();
    void requestsCarryTheFolder();
    void identityGateMasksTheLinkUntilVerified();
    void gateLiftedBeforeARetryLeavesTheLinkUsable();

private:
    KFolderSharingLogic *makeLogic(const QString &fileId);
    QStringList methods() const;

    std::unique_ptr<FakeNuboPeer> peer;
    // Parent of the logic objects. It lives as long as the test object, so init deletes its
    // children to keep an earlier logic from acting in the next test.
    QObject owner;
};

void TestFolderSharingLogic::initTestCase()
{
    // The identity service reads whether verification is on once, when it is made.
    QVERIFY(SignedInHome::reset());
    hux::kcmc::setForTest("UserSecureIdentityVerify", "support", true);
    KUserSecureIdentityService::instance();
}

void TestFolderSharingLogic::init()
{
    QVERIFY(SignedInHome::reset());
    qunsetenv("MARLO_NUBOIPC_ABSENT");
    peer.reset();
    peer = std::make_unique<FakeNuboPeer>();
    QVERIFY(peer->answersAgain());
    qDeleteAll(owner.children());
    // Rows that fail expect an empty clipboard, and a link left by an earlier row would break
    // them.
    QGuiApplication::clipboard()->clear();
}

void TestFolderSharingLogic::cleanup()
{
    qunsetenv("MARLO_NUBOIPC_ABSENT");
}

// The last argument marks the folder as already shared, which here goes with a fileId of "0". The
// group "31" differs from the "9001" that creation returns, so a mix-up of the two shows in the
// requests.
KFolderSharingLogic *TestFolderSharingLogic::makeLogic(const QString &fileId)
{
    return new KFolderSharingLogic(&owner, QStringLiteral("31"), fileId, QStringLiteral("Plans"),
        QStringLiteral("/nonexistent/Plans"), QStringLiteral("homedeck"), 0, 0, false, 7,
        fileId == QLatin1String("0"));
}

QStringList TestFolderSharingLogic::methods() const
{
    QStringList names;
    for (const FakeNuboPeer::Request &request : peer->requests())
        names << request.method;
    return names;
}

void TestFolderSharingLogic::road_data()
{
    QTest::addColumn<Scenario>("row");
    // Ends in two bars because a success offers no link to click. retryLink fills the first place:
    // "serverError" with it becomes "serverError|retry|".
    const QString copied = QStringLiteral("Folder Link had copyed automatic, you can send it "
                                          "directly.||");
    const QString retryLink = QStringLiteral("|retry|");

    Scenario shared;
    shared.fileId = QStringLiteral("0");
    shared.answers["getGroupInviteLink"] = linkReply(true, qPrintable(inviteUrl));
    shared.requests = QStringList { "getGroupInviteLink" };
    shared.description = copied;
    shared.link = inviteUrl;
    shared.clipboard = inviteUrl + "\r\nPlans team";
    QTest::newRow("already shared: the link only") << shared;

    Scenario fresh;
    fresh.answers["canShareFolder"] = checkReply(true, true);
    fresh.answers["createShareFolder"] = createReply(true, "9001");
    fresh.answers["getGroupInviteLink"] = linkReply(true, qPrintable(inviteUrl));
    fresh.requests = QStringList { "canShareFolder", "createShareFolder", "getGroupInviteLink" };
    fresh.description = copied;
    fresh.link = inviteUrl;
    fresh.clipboard = shared.clipboard;
    QTest::newRow("not shared: check, create, link") << fresh;

    // The server accepts but sends no url. The link is then panJoin followed by "inv-88", without
    // the query of inviteUrl.
    Scenario noUrl = fresh;
    noUrl.answers["getGroupInviteLink"] = linkReply(true, "");
    noUrl.link = panJoin + "inv-88";
    noUrl.clipboard = noUrl.link + "\r\nPlans team";
    QTest::newRow("empty link url: the pan address and the code") << noUrl;

    // The base for the refused checks. Reasons 3 and 2 have texts of their own, while an unknown
    // one such as 9 falls back to "serverError".
    Scenario inUse;
    inUse.answers["canShareFolder"] = checkReply(true, false, 3);
    inUse.requests = QStringList { "canShareFolder" };
    inUse.description = "A file is open in the local folder. Please close the file and share it "
                        "again|retry|";
    QTest::newRow("refused: a file in use") << inUse;

    Scenario unsynced = inUse;
    unsynced.answers["canShareFolder"] = checkReply(true, false, 2);
    unsynced.description = "There is an unsynchronized file in the current folder. Please "
                           "synchronize and reshare|viewFolder|retry";
    QTest::newRow("refused: unsynchronized file, two links") << unsynced;

    Scenario otherReason = inUse;
    otherReason.answers["canShareFolder"] = checkReply(true, false, 9);
    otherReason.description = "serverError" + retryLink;
    QTest::newRow("refused: unknown reason") << otherReason;

    // canShare is true here, yet the row must fail: when the call itself did not work, its result
    // does not count.
    Scenario checkFailed = inUse;
    checkFailed.answers["canShareFolder"] = checkReply(false, true);
    checkFailed.description = "serverError" + retryLink;
    QTest::newRow("check ipc failed") << checkFailed;

    // A message from the server is shown as it came and without a retry link. The rows copied from
    // this one send no message and are told apart by error key or code.
    Scenario serverMessage;
    serverMessage.answers["canShareFolder"] = checkReply(true, true);
    serverMessage.answers["createShareFolder"] = createReply(true, "", 7, "", "Folder is locked");
    serverMessage.requests = QStringList { "canShareFolder", "createShareFolder" };
    serverMessage.description = "Folder is locked||";
    QTest::newRow("creation refused with a message: no retry") << serverMessage;

    Scenario limit = serverMessage;
    limit.answers["createShareFolder"] = createReply(true, "", 4, "groupNumLimit");
    limit.description = "The maximum number of shared folders has been reached||";
    QTest::newRow("creation: group limit") << limit;

    Scenario network = serverMessage;
    network.answers["createShareFolder"] = createReply(true, "", 3);
    network.description = "network error," + retryLink;
    QTest::newRow("creation: network error") << network;

    // The creation succeeds, but "g9x" is no number, so the road ends there. The link handler
    // copied from fresh must not be called.
    Scenario letters = fresh;
    letters.answers["createShareFolder"] = createReply(true, "g9x");
    letters.requests = serverMessage.requests;
    letters.description = "fileid is not standard," + retryLink;
    letters.link.clear();
    letters.clipboard.clear();
    QTest::newRow("created group id not a number: no link request") << letters;

    // Check and creation still succeed through the answers copied from fresh; only the last step
    // is refused.
    Scenario linkFailed = fresh;
    linkFailed.answers["getGroupInviteLink"] = linkReply(true, "", 2, "forbidden");
    linkFailed.description = "forbidden " + retryLink;
    linkFailed.link.clear();
    linkFailed.clipboard.clear();
    QTest::newRow("link refused: its word and a space") << linkFailed;

    // There is no message to show, so a fixed text takes its place instead of a lone space.
    Scenario linkIpcFailed = linkFailed;
    linkIpcFailed.answers["getGroupInviteLink"] = linkReply(false, "");
    linkIpcFailed.description = "Make link failed," + retryLink;
    QTest::newRow("link request failed: no bare space") << linkIpcFailed;

    // No answers at all: the check reaches the peer and waits until the short limit runs out.
    Scenario checkLost;
    checkLost.shortTimeout = true;
    checkLost.requests = QStringList { "canShareFolder" };
    checkLost.description = "Get Cloud link timeout," + retryLink;
    QTest::newRow("check reply lost: the time-out") << checkLost;

    Scenario createLost = checkLost;
    createLost.answers["canShareFolder"] = checkReply(true, true);
    createLost.requests = serverMessage.requests;
    QTest::newRow("creation reply lost: the time-out") << createLost;

    // The time limit keeps its default here, and the expected text is that of a failed send, not
    // of the time-out.
    Scenario createUnsent;
    createUnsent.answers["canShareFolder"] = thenCut(checkReply(true, true));
    createUnsent.requests = QStringList { "canShareFolder" };
    createUnsent.description = "serverError" + retryLink;
    QTest::newRow("creation not sent: fails at once") << createUnsent;

    Scenario linkUnsent = fresh;
    linkUnsent.answers["createShareFolder"] = thenCut(createReply(true, "9001"));
    linkUnsent.requests = serverMessage.requests;
    linkUnsent.description = "Make link failed," + retryLink;
    linkUnsent.link.clear();
    linkUnsent.clipboard.clear();
    QTest::newRow("link not sent: fails at once") << linkUnsent;

    // requests stays empty, since nothing reaches the peer.
    Scenario checkUnsent;
    checkUnsent.absent = true;
    checkUnsent.description = "serverError" + retryLink;
    QTest::newRow("check not sent: fails at once") << checkUnsent;

    // Clearing the answers copied from shared leaves the single link request without a reply.
    Scenario linkLost = shared;
    linkLost.answers.clear();
    linkLost.shortTimeout = true;
    linkLost.description = checkLost.description;
    linkLost.link.clear();
    linkLost.clipboard.clear();
    QTest::newRow("link reply lost: the time-out") << linkLost;

    Scenario checkGone = checkLost;
    // Back to the default limit, so that the dropped connection ends the road and not the short
    // time-out.
    checkGone.shortTimeout = false;
    checkGone.answers["canShareFolder"] = cloudGone();
    checkGone.description = "network error," + retryLink;
    QTest::newRow("cloud gone during the check: network error") << checkGone;

    Scenario linkGone = linkFailed;
    linkGone.answers["getGroupInviteLink"] = cloudGone();
    linkGone.description = checkGone.description;
    QTest::newRow("cloud gone during the link: network error") << linkGone;
}

void TestFolderSharingLogic::road()
{
    QFETCH(Scenario, row);
    // The answers have to be registered before startShare, which may send the first request at
    // once.
    for (auto it = row.answers.cbegin(); it != row.answers.cend(); ++it)
        peer->onMethod(it.key(), it.value());
    KFolderSharingLogic *logic = makeLogic(row.fileId);
    if (row.shortTimeout)
        logic->setLinkTimeout(shortTimeoutMs);
    if (row.absent)
        qputenv("MARLO_NUBOIPC_ABSENT", "1");
    // The spies are connected before the start so that they also catch signals sent from within
    // startShare.
    QSignalSpy description(logic, &KFileSharingLogic::uiShowUrlDescription);
    QSignalSpy mask(logic, &KFileSharingLogic::uiShowMaskWidget);
    QSignalSpy links(logic, &KFileSharingLogic::uiShowLightLink);
    QSignalSpy results(logic, &KFileSharingLogic::sendNewShareShowInfoc);
    logic->startShare();

    // The road always ends: the mask goes away once.
    QTRY_VERIFY_WITH_TIMEOUT(!mask.isEmpty() && !mask.last().first().toBool(), 5000);
    QCOMPARE(methods(), row.requests);
    // Of the last description's arguments, 1 is the text, 3 the first link and 6 the second. The
    // unsynchronized row, for example, ends in "|viewFolder|retry".
    const QList<QVariant> last = description.last();
    QCOMPARE(last.at(1).toString() + '|' + last.at(3).toString() + '|' + last.at(6).toString(),
        row.description);
    // last() needs at least one signal, so a failed road is expected to announce its empty link
    // too.
    QCOMPARE(links.last().first().toString(), row.link);
    QCOMPARE(logic->link(), row.link);
    // The QR code carries the link.
    QCOMPARE(logic->driveLink(), row.link);
    QCOMPARE(QGuiApplication::clipboard()->text(), row.clipboard);
    // One end, whatever comes after it.
    QCOMPARE(results.size(), 1);
    // Listens for 400 ms, longer than the short limit of 300 ms, so a timer left running after the
    // end would show up as a second result.
    QVERIFY(!results.wait(shortTimeoutMs + 100));
}

void TestFolderSharingLogic::lateReplyAfterTheTimeOutIsIgnored()
{
    QList<FakeNuboPeer::Request> held;
    peer->onMethod("getGroupInviteLink",
        [&held](FakeNuboPeer &, const FakeNuboPeer::Request &request) { held << request; });
    KFolderSharingLogic *logic = makeLogic(QStringLiteral("0"));
    logic->setLinkTimeout(shortTimeoutMs);
    QSignalSpy description(logic, &KFileSharingLogic::uiShowUrlDescription);
    logic->startShare();
    // last() is evaluated at once, so startShare must have sent a description before it returns.
    QTRY_COMPARE(description.last().at(1).toString(), QStringLiteral("Get Cloud link timeout,"));
    const int seen = description.size();
    QCOMPARE(held.size(), 1);
    // The factory returns a handler, which is called here directly to answer the held request
    // after its time.
    linkReply(true, qPrintable(inviteUrl))(*peer, held.first());
    // Without this wait the comparisons below could pass merely because the reply had not arrived
    // yet.
    QVERIFY(peer->waitForDelivery());
    QCOMPARE(description.size(), seen);
    QCOMPARE(logic->link(), QString());

    // The retry starts again; the reply of the earlier run still counts for nothing.
    logic->setLinkTimeout(5000);
    logic->startShare();
    QTRY_COMPARE(held.size(), 2);
    // The stale reply goes out first, so the new run meets it while it is still waiting for its
    // own.
    linkReply(true, "https://pan.orvix.example/join/stale")(*peer, held.first());
    linkReply(true, qPrintable(inviteUrl))(*peer, held.last());
    QTRY_COMPARE(logic->link(), inviteUrl);
}

void TestFolderSharingLogic::requestsCarryTheFolder()
{
    // The link request has no handler and stays unanswered; this test needs only its contents.
    peer->onMethod("canShareFolder", checkReply(true, true));
    peer->onMethod("createShareFolder", createReply(true, "9001"));
    KFolderSharingLogic *logic = makeLogic(QStringLiteral("502"));
    logic->startShare();
    QVERIFY(peer->waitForRequests(3));
    const auto check = peer->decode<orvix::nubo::CanShareFolderArg>(peer->requests().at(0));
    QCOMPARE(check.groupId, std::string("31"));
    QCOMPARE(check.fileId, std::string("502"));
    const auto create = peer->decode<orvix::nubo::CreateShareFolderArg>(peer->requests().at(1));
    QCOMPARE(create.userId, std::string("u-7"));
    QCOMPARE(create.folderId, std::string("502"));
    const auto link = peer->decode<orvix::nubo::GetGroupInviteLinkArg>(peer->requests().at(2));
    QCOMPARE(link.userId, std::string("u-7"));
    // The link is asked for the group that creation returned, not for the "31" the logic was made
    // with.
    QCOMPARE(link.groupId, std::string("9001"));

    logic->viewFolder();
    QVERIFY(peer->waitForRequests(4));
    const FakeNuboPeer::Request &open = peer->requests().at(3);
    QCOMPARE(open.method, QStringLiteral("openCloudDisk"));
    // An empty reply slot means that the logic expects no answer to this request.
    QVERIFY(open.replySlot.isEmpty());
    const auto disk = peer->decode<orvix::nubo::OpenCloudDiskArg>(open);
    QCOMPARE(disk.fileId, std::string("502"));
    QCOMPARE(disk.groupId, std::string("31"));
    QCOMPARE(disk.openFrom, std::string("newshare"));
    // After the creation the logic reports "0", the id of a shared folder, although the request to
    // open it still carried "502".
    QCOMPARE(logic->fileId(), QStringLiteral("0"));
}

void TestFolderSharingLogic::identityGateMasksTheLinkUntilVerified()
{
    KUserSecureIdentityService *identity = KUserSecureIdentityService::instance();
    // The gate gets the address of this flag, so changing the flag later changes what it answers.
    bool verified = false;
    QVERIFY(IdentityGate::requireVerification(*peer, "identity_level_folder", &verified));

    peer->onMethod("getGroupInviteLink", linkReply(true, qPrintable(inviteUrl)));
    KFolderSharingLogic *logic = makeLogic(QStringLiteral("0"));
    QSignalSpy description(logic, &KFileSharingLogic::uiShowUrlDescription);
    logic->startShare();
    QTRY_VERIFY(logic->isIdentityPending());
    // Until verification only the mask can be read from the logic, and the QR code gets no link at
    // all.
    QCOMPARE(logic->link(), panJoin + "********");
    QCOMPARE(logic->driveLink(), QString());
    QCOMPARE(description.last().at(1).toString(),
        QStringLiteral("You need to authenticate before share folder,"));
    QCOMPARE(description.last().at(3).toString(), QStringLiteral("authenticate"));

    // The flag has to change before the state is asked for again, since that new answer is what
    // lifts the mask.
    verified = true;
    identity->requestIdentityState();
    QTRY_VERIFY(!logic->isIdentityPending());
    QCOMPARE(logic->link(), inviteUrl);
    QCOMPARE(logic->driveLink(), inviteUrl);
    // The clipboard must hold the real link here, not the masked one.
    QCOMPARE(QGuiApplication::clipboard()->text(), inviteUrl + "\r\nPlans team");
    hux::kcmc::setForTest("UserSecureIdentityVerify", "support", false);
}

void TestFolderSharingLogic::gateLiftedBeforeARetryLeavesTheLinkUsable()
{
    // Stays false throughout, so the link can become usable only through the changed setting and
    // not through a verification.
    const bool verified = false;
    QVERIFY(IdentityGate::requireVerification(*peer, "identity_level_folder", &verified));
    peer->onMethod("getGroupInviteLink", linkReply(true, qPrintable(inviteUrl)));
    KFolderSharingLogic *logic = makeLogic(QStringLiteral("0"));
    logic->startShare();
    QTRY_VERIFY(logic->isIdentityPending());
    // The gate is switched off meanwhile; the user's retry shows the link, and nothing of the
    // earlier mask is left to keep it greyed out.
    hux::KOrvixCloudSettings().setValue("identity_level_folder", "2");
    logic->startShare();
    QTRY_COMPARE(logic->link(), inviteUrl);
    QVERIFY(!logic->isIdentityPending());
    QCOMPARE(logic->driveLink(), inviteUrl);
    hux::kcmc::setForTest("UserSecureIdentityVerify", "support", false);
}

// QTEST_MAIN is not used because the logic runs under a KCoreApplication with a domain manager,
// which has to be set before the first test. Both objects are locals here and outlive the whole
// run.
int main(int argc, char **argv)
{
    KCoreApplication application(argc, argv);
    KDomainMgr domains;
    application.setDomainMgr(&domains);
    TestFolderSharingLogic test;
    return QTest::qExec(&test, argc, argv);
}
#include "tst_foldersharinglogic.moc"
