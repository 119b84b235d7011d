/*
 * Drives KFileSharingLogic against a scripted IPC peer and checks which requests it sends, which
 * signals it emits and which link state it ends in. A typical test registers canned replies on the
 * peer by method name, makes a logic object, attaches signal spies and calls startShare, then
 * waits for requests or signals and compares them with literal values. Outcomes that arrive as
 * broadcasts rather than as replies are played in through emitShareEvent. The fixture gives each
 * test function and data row a new peer, while the temporary directory and the identity service
 * last for the whole run. The exact message texts, odd spelling included, are part of what is
 * checked.
 */
#include "classicshare/kfilesharinglogic.h"

#include "hux/kcmc.h"
#include "hux/korvixcloudsettings.h"
#include "ipc/kusersecureidentityservice.h"
#include "support/fakenubopeer.h"
#include "support/identitygate.h"
#include "support/ipcwarnings.h"
#include "support/signedinhome.h"
#include "zeqlite/kcoreapplication.h"
#include "zeqlite/kdomainmgr.h"
#include "zeqlite/knuboipclogincache.h"

#include <QClipboard>
#include <QFile>
#include <QGuiApplication>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

#include "nubo_types.h"

namespace {

using StringMap = QMap<QString, QString>;

// Expected links are this prefix, the sid and a "?f=" number that goes with the app string given
// to makeLogic: 110 with "orvix:TaskPanel", 160 with "tabo:orvixboxMenu" and 101 with "orvix".
const QString drivePrefix = QStringLiteral("https://drive.orvix.example/view/l/");
const QString shareEvent = QStringLiteral("signal_notifyActionsMapForShareFile");
// How long a test watches that no further poll comes.
const int longerThanAPollMs = 700;

// The texts of every uiShowUrlDescription seen: "text|linkHref".
QStringList descriptions(const QSignalSpy &spy)
{
    // Arguments 1 and 3 are joined, so one comparison covers both the message and the action
    // offered with it. A message without an action ends in a bare '|': "This link is closed|"
    // differs from "This link is closed|retry".
    QStringList texts;
    for (const QList<QVariant> &call : spy)
        texts << call.at(1).toString() + QLatin1Char('|') + call.at(3).toString();
    // QList::last() needs a non-empty list, so a caller that takes the last text must know that at
    // least one description has been emitted.
    return texts;
}

QStringList methods(const FakeNuboPeer &peer)
{
    // Order and duplicates are kept, so comparing with a full list also fails on a repeated or an
    // extra request.
    QStringList names;
    for (const FakeNuboPeer::Request &request : peer.requests())
        names << request.method;
    return names;
}

StringMap openLink(const QString &sid, const QString &creator = QStringLiteral("u-7"))
{
    // A complete answer for a usable link. The default creator "u-7" counts as the signed-in user:
    // lightLink expects a closed link of "u-7" to be made again, but one of "u-9" to be left
    // alone.
    return { { "code", "0" }, { "sid", sid }, { "status", "open" }, { "checkCode", "p4ss" },
        { "permission", "write" }, { "creatorId", creator }, { "ranges", "company" },
        { "expire_period", "86400" } };
}

// A document of these bytes at path, written anew.
bool writeDocument(const QString &path, const QByteArray &bytes)
{
    // Truncating matters because the directory is shared by the run and names such as local.docx
    // are written more than once. An empty array writes 0 bytes, which equals its size, so making
    // an empty file also returns true.
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate)
        && file.write(bytes) == bytes.size();
}

// A local document's upload answered as far as its cache copy: allowed, a group, a save task.
void answerUploadUpToTheCacheCopy(FakeNuboPeer &peer, const QString &cachePath)
{
    // These three replies lead the logic to the point where it copies the file and asks for its
    // state. What happens from there is left to the calling test.
    peer.onMethod("testUpload", [](FakeNuboPeer &p, const FakeNuboPeer::Request &r) {
        p.replyRpc(r, true, { { "code", "0" } });
    });
    peer.onMethod("authHttpCall", [](FakeNuboPeer &p, const FakeNuboPeer::Request &r) {
        p.replyRpc(r, true, { { "response", R"({"group":{"groupid":"g200"}})" } });
    });
    // The path is captured by value because the handler runs after this function has returned.
    // Callers use the same path as the key of their getFileState reply.
    peer.onMethod("newFileSaveTask", [cachePath](FakeNuboPeer &p, const FakeNuboPeer::Request &r) {
        p.replyRpc(r, true, { { "taskid", "t1" }, { "fileCachePath", cachePath } });
    });
}

// One row of lightLink: the answer to getLightLink and what must be seen afterwards. methodsAfter
// is the whole traffic in order, getLightLink included, and an empty link means that link() must
// stay empty.
struct LightLinkCase
{
    StringMap reply;
    // Handed to replyRpc as its success flag, to tell a failed call apart from a reply that
    // carries an error code.
    bool ipcOk = true;
    QStringList methodsAfter;
    QString link;
    // In the form that descriptions() builds: the text, '|', then the action's link text, which
    // may be empty.
    QString lastDescription;
};

} // namespace

// QTest::addColumn and QFETCH pass the row through QVariant, which needs the type declared as a
// metatype. The macro has to stand outside any namespace, hence its place here.
Q_DECLARE_METATYPE(LightLinkCase)

class TestFileSharingLogic : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test calls these slots by name: initTestCase once at the start, init before each test
    // function and each data row, and a slot ending in _data to supply the rows of the function it
    // is named after.
    void initTestCase();
    void init();
    void lightLink_data();
    void lightLink();
    void fileIdsThatAreNoNumber_data();
    void fileIdsThatAreNoNumber();
    void newLinkFromTheEvent();
    void eventsOfOtherFilesOrSidsChangeNothing();
    void closedOwnLinkIsResetOncePerAction();
    void resetAfterOpenLinkReportsOnce();
    void answersAfterTheTimeOutAreIgnored();
    void repliesOfAnEarlierStartAreDropped();
    void identityGateKeepsPermissionAndPassword();
    void gateLiftedBeforeARetryLeavesTheLinkUsable();
    void linkQuota_data();
    void linkQuota();
    void uploadOfNewSpreadsheet();
    void neverSavedDocumentIsNamedOnce_data();
    void neverSavedDocumentIsNamedOnce();
    void emptyFileFailsWithoutRequest();
    void testUploadCodes_data();
    void testUploadCodes();
    void statusRecords_data();
    void statusRecords();
    void aFailedCacheCopyEndsThePollInFlight();
    void constructorAsksForUploadTwice();

private:
    KFileSharingLogic *makeLogic(const QString &fileId, const QString &path = QString(),
        const QString &app = QStringLiteral("orvix:TaskPanel"), const QString &name = QString());
    void emitShareEvent(const StringMap &event);

    // Files stay here from one test to the next, so missing.docx and not-there.docx must never be
    // written: tests count on their absence.
    QTemporaryDir dir;
    std::unique_ptr<FakeNuboPeer> peer;
    // Given as parent to each logic object that makeLogic creates, which is why the tests never
    // delete one themselves.
    QObject owner;
};

void TestFileSharingLogic::initTestCase()
{
    // The identity service reads whether verification is on once, when it is made.
    QVERIFY(SignedInHome::reset());
    hux::kcmc::setForTest("UserSecureIdentityVerify", "support", true);
    // Called for its effect: the instance has to be made now, while the switch set above is on.
    KUserSecureIdentityService::instance();
}

void TestFileSharingLogic::init()
{
    // A failure in init makes Qt Test skip the test function, so it does not run on a home that
    // could not be prepared.
    QVERIFY(SignedInHome::reset());
    // One peer at a time: a peer going away takes the library's peer with it.
    peer.reset();
    // Assignment alone would build the new peer while the old one still lived, because unique_ptr
    // frees its old object last. The reset above prevents that overlap.
    peer = std::make_unique<FakeNuboPeer>();
    qDeleteAll(owner.children());
    // Some tests compare the whole clipboard text. A text left by an earlier row could make them
    // pass although nothing had been copied.
    QGuiApplication::clipboard()->clear();
}

KFileSharingLogic *TestFileSharingLogic::makeLogic(
    const QString &fileId, const QString &path, const QString &app, const QString &name)
{
    // The fixed 7 is seen again as "tabId" in uploadOfNewSpreadsheet, so the two must change
    // together. With a path to an existing file the constructor can send requests of its own, so
    // tests that look at the first request, or expect none, clear the peer after this call.
    return new KFileSharingLogic(&owner, fileId, name, path, app, 0, 0, false, 7, true, QString());
}

void TestFileSharingLogic::emitShareEvent(const StringMap &event)
{
    // Callers compare right after this call, so pending events are handled here. Checks that
    // nothing has changed could otherwise pass before the event was even looked at.
    peer->emitEvent("signal_notifyActionsMapForShareFile", event);
    QCoreApplication::processEvents();
}

void TestFileSharingLogic::lightLink_data()
{
    // The column name must equal the variable in QFETCH, which finds it by that text. Many rows
    // below start as a copy of an earlier one, so a change to "refused", for example, also reaches
    // "network" and "otherCase".
    QTest::addColumn<LightLinkCase>("row");
    LightLinkCase open;
    open.reply = openLink("s700");
    open.methodsAfter = QStringList { "getLightLink" };
    open.link = drivePrefix + "s700?f=110";
    open.lastDescription = "Link and password had copyed automatic, you can send it directly.|";
    QTest::newRow("open link") << open;

    // Success without a sid means that there is no link yet, so makeLinkV3 must follow. The link
    // stays empty because lightLink never plays in the event that would bring the new one.
    LightLinkCase none;
    none.reply = { { "code", "0" } };
    none.methodsAfter = QStringList { "getLightLink", "makeLinkV3" };
    none.lastDescription = "Prepare the sharing link|";
    QTest::newRow("no link yet: made") << none;

    // A negative code counts as "no link", not as an error: -3 leads on to makeLinkV3, while 5 in
    // the next row stops with a message.
    LightLinkCase negative = none;
    negative.reply = { { "code", "-3" } };
    QTest::newRow("negative code: made") << negative;

    LightLinkCase refused;
    refused.reply = { { "code", "5" }, { "errormsg", "server busy," } };
    refused.methodsAfter = QStringList { "getLightLink" };
    refused.lastDescription = "server busy,|retry";
    QTest::newRow("positive code: its message") << refused;

    // "network error" is found in the middle of the message, and the whole message, "socket" and
    // "7" included, gives way to the fixed text.
    LightLinkCase network = refused;
    network.reply = { { "code", "5" }, { "errormsg", "socket network error 7" } };
    network.lastDescription = "network error,|retry";
    QTest::newRow("network error anywhere") << network;

    // The search is case-sensitive: "Network Error" is not recognised and is shown as it came,
    // without the comma of the fixed text.
    LightLinkCase otherCase = refused;
    otherCase.reply = { { "code", "5" }, { "errormsg", "Network Error" } };
    otherCase.lastDescription = "Network Error|retry";
    QTest::newRow("network error in other case") << otherCase;

    // The status is written "Close" here and "close" in closedOwnLinkIsResetOncePerAction, and
    // both must count as closed. As the creator is someone else, no new link may be requested and
    // no retry is offered.
    LightLinkCase closedForeign;
    closedForeign.reply = openLink("s700", "u-9");
    closedForeign.reply["status"] = "Close";
    closedForeign.methodsAfter = QStringList { "getLightLink" };
    closedForeign.lastDescription = "This link is closed|";
    QTest::newRow("closed, another creator") << closedForeign;

    // Differs from the row above by the creator only, so the creator alone decides between
    // reporting the closed link and making it again.
    LightLinkCase closedOwn = closedForeign;
    closedOwn.reply["creatorId"] = "u-7";
    closedOwn.methodsAfter = QStringList { "getLightLink", "makeLinkV3" };
    closedOwn.lastDescription = "Prepare the sharing link|";
    QTest::newRow("closed, own: made again") << closedOwn;

    LightLinkCase failed;
    failed.ipcOk = false;
    failed.methodsAfter = QStringList { "getLightLink" };
    failed.lastDescription = "onGetLightLink ipc failed,|retry";
    QTest::newRow("ipc failed") << failed;
}

void TestFileSharingLogic::lightLink()
{
    QFETCH(LightLinkCase, row);
    peer->onMethod("getLightLink", [&row](FakeNuboPeer &p, const FakeNuboPeer::Request &r) {
        p.replyRpc(r, row.ipcOk, row.reply);
    });
    KFileSharingLogic *logic = makeLogic("200001");
    // The spies must be in place before startShare, or descriptions emitted during that call would
    // be missed.
    QSignalSpy description(logic, &KFileSharingLogic::uiShowUrlDescription);
    QSignalSpy links(logic, &KFileSharingLogic::uiShowLightLink);
    logic->startShare();
    QVERIFY(peer->waitForRequests(row.methodsAfter.size()));
    QTRY_VERIFY(description.size() >= 1);
    // Gives an unwanted further request a chance to arrive, so that the exact comparison of the
    // methods can fail on it.
    QCoreApplication::processEvents();
    QCOMPARE(methods(*peer), row.methodsAfter);
    QCOMPARE(descriptions(description).last(), row.lastDescription);
    QCOMPARE(logic->link(), row.link);
    if (!row.link.isEmpty()) {
        QCOMPARE(links.last().first().toString(), row.link);
        // driveLink() is the bare address, while link() and the clipboard carry the "?f=" part as
        // well.
        QCOMPARE(logic->driveLink(), drivePrefix + "s700");
        QCOMPARE(logic->checkCode(), QStringLiteral("p4ss"));
        QCOMPARE(logic->expirePeriod(), QStringLiteral("86400"));
        // The copied text is fixed to the last blank and line end: the link, a "[File]" line and
        // the password line. Without a check code the last part is missing, as
        // eventsOfOtherFilesOrSidsChangeNothing shows.
        QCOMPARE(QGuiApplication::clipboard()->text(),
            row.link + "\r\n [File] " + QStringLiteral("\r\n[password] p4ss"));
    }
    if (row.methodsAfter.contains("makeLinkV3")) {
        const auto arg = peer->decode<orvix::nubo::MakeLinkV3Arg>(peer->requests().last());
        QCOMPARE(arg.fileId, std::string("200001"));
        // A closed link of one's own is also replaced by a plain make request.
        // resetAfterOpenLinkReportsOnce shows that resetLink() is the call that sends true.
        QCOMPARE(arg.bReset, false);
    }
}

void TestFileSharingLogic::fileIdsThatAreNoNumber_data()
{
    QTest::addColumn<QString>("fileId");
    QTest::addColumn<bool>("localFileExists");
    // An empty value means that startShare may send no request at all and must report the bad file
    // ID instead.
    QTest::addColumn<QString>("firstRequest");
    QTest::newRow("letters, no local file") << "f100" << false << "";
    QTest::newRow("zero, no local file") << "0" << false << "";
    QTest::newRow("letters, local file: uploaded") << "f100" << true << "testUpload";
}

void TestFileSharingLogic::fileIdsThatAreNoNumber()
{
    QFETCH(QString, fileId);
    QFETCH(bool, localFileExists);
    QFETCH(QString, firstRequest);
    QString path = dir.filePath("missing.docx");
    if (localFileExists) {
        path = dir.filePath("local.docx");
        QVERIFY(writeDocument(path, "words"));
    }
    KFileSharingLogic *logic = makeLogic(fileId, path);
    // Drops what the constructor may have sent for an existing file, so the first request compared
    // below is the one startShare causes.
    peer->clear();
    QSignalSpy description(logic, &KFileSharingLogic::uiShowUrlDescription);
    logic->startShare();
    QCoreApplication::processEvents();
    if (firstRequest.isEmpty()) {
        QCOMPARE(methods(*peer), QStringList());
        QCOMPARE(descriptions(description).last(), QStringLiteral("fileid is not standard,|retry"));
    } else {
        QVERIFY(peer->waitForRequests(1));
        QCOMPARE(methods(*peer).first(), firstRequest);
    }
}

void TestFileSharingLogic::newLinkFromTheEvent()
{
    hux::kcmc::setForTest("IntranetVersion", "support", true);
    KFileSharingLogic *logic = makeLogic("200002", QString(), "tabo:orvixboxMenu");
    peer->onMethod("getLightLink", [](FakeNuboPeer &p, const FakeNuboPeer::Request &r) {
        p.replyRpc(r, true, { { "code", "0" } });
    });
    peer->onMethod("orvixBoxAsynCommandLine",
        [](FakeNuboPeer &p, const FakeNuboPeer::Request &r) { p.replyRpc(r, true, {}); });
    logic->startShare();
    QVERIFY(peer->waitForRequests(2));
    // The two requests that led to a new link are done with. From here on, indices 0 and 1 are the
    // requests that the event causes.
    peer->clear();
    const IpcWarnings warnings;
    // The method is spelled "MakeLinkV3" here and "makeLinkV3" in other tests, and both spellings
    // must be accepted.
    emitShareEvent({ { "#method#", "MakeLinkV3" }, { "fileId", "200002" }, { "sid", "s9" },
        { "groupid", "g200" }, { "permission", "write" } });
    QCOMPARE(logic->link(), drivePrefix + "s9?f=160");
    // The intranet build takes the new link's permission from the event.
    QVERIFY(peer->waitForRequests(2));
    QCOMPARE(peer->requests().at(0).method, QStringLiteral("changeLinkSetting"));
    const auto change = peer->decode<orvix::nubo::ChangeLinkSettingArg>(peer->requests().at(0));
    QCOMPARE(change.permission, std::string("write"));
    QCOMPARE(change.linkSid, std::string("s9"));
    QCOMPARE(peer->requests().at(1).method, QStringLiteral("orvixBoxAsynCommandLine"));
    const auto message
        = peer->decode<orvix::nubo::OrvixBoxAsynCommandLineArg>(peer->requests().at(1));
    const QString line = QString::fromStdString(message.commandline);
    // section('=', 1) returns everything after the first '=', so '=' padding at the end of the
    // base64 text stays in the value. Decoded, the fields are joined by "@@@@": the file ID
    // 200002, an empty field, the group g200 and the link without its "?f=" part.
    QCOMPARE(QString::fromUtf8(QByteArray::fromBase64(line.section('=', 1).toLatin1())),
        QStringLiteral("200002@@@@@@@@g200@@@@") + drivePrefix + "s9");
    // Nothing waits for the message's reply, so answering it prints no warning.
    QCOMPARE(IpcWarnings::texts(), QStringList());

    // The permission event answers the request just sent.
    QSignalSpy permission(logic, &KFileSharingLogic::uiShowLinkPermission);
    emitShareEvent(
        { { "#method#", "changeLinkSetting" }, { "linkSid", "s9" }, { "permission", "write" } });
    QCOMPARE(permission.size(), 1);
    QCOMPARE(logic->permission(), QStringLiteral("write"));
}

void TestFileSharingLogic::eventsOfOtherFilesOrSidsChangeNothing()
{
    peer->onMethod("getLightLink", [](FakeNuboPeer &p, const FakeNuboPeer::Request &r) {
        p.replyRpc(r, true, openLink("s700"));
    });
    KFileSharingLogic *logic = makeLogic("200001");
    logic->startShare();
    QTRY_COMPARE(logic->link(), drivePrefix + "s700?f=110");
    // Both changes are asked for first, so the events below arrive while answers of their kind are
    // due and can be turned down only for what they carry.
    logic->setCheckCode(false);
    logic->changeLinkSetting(QString(), QString(), "3600");
    QSignalSpy permission(logic, &KFileSharingLogic::uiShowLinkPermission);
    QSignalSpy code(logic, &KFileSharingLogic::uiShowCheckCode);
    // Each of these four events fails to match in one way: another file ID, another sid, an empty
    // sid, and no "#method#" although the file ID is right.
    emitShareEvent({ { "#method#", "makeLinkV3" }, { "fileId", "200009" }, { "sid", "s1" } });
    emitShareEvent(
        { { "#method#", "changeLinkSetting" }, { "linkSid", "s1" }, { "permission", "read" } });
    emitShareEvent({ { "#method#", "setLinkChkCode" }, { "linkSid", "" }, { "chkcode", "" } });
    emitShareEvent({ { "fileId", "200001" }, { "sid", "s1" } });
    QCOMPARE(logic->link(), drivePrefix + "s700?f=110");
    QCOMPARE(permission.size(), 0);
    QCOMPARE(code.size(), 0);

    // The counterpart with the right sid is accepted, which shows that the events above were
    // refused for their contents and not because the logic had stopped listening.
    emitShareEvent({ { "#method#", "setLinkChkCode" }, { "linkSid", "s700" }, { "chkcode", "" } });
    QCOMPARE(code.size(), 1);
    QCOMPARE(logic->checkCode(), QString());
    // Taking the password away also renews the clipboard, which now ends after the "[File]" part.
    QCOMPARE(QGuiApplication::clipboard()->text(), drivePrefix + "s700?f=110\r\n [File] ");
}

void TestFileSharingLogic::closedOwnLinkIsResetOncePerAction()
{
    peer->onMethod("getLightLink", [](FakeNuboPeer &p, const FakeNuboPeer::Request &r) {
        StringMap closed = openLink("s700");
        closed["status"] = "close";
        p.replyRpc(r, true, closed);
    });
    KFileSharingLogic *logic = makeLogic("200001");
    QSignalSpy description(logic, &KFileSharingLogic::uiShowUrlDescription);
    logic->startShare();
    QVERIFY(peer->waitForRequests(2));
    QCOMPARE(methods(*peer), (QStringList { "getLightLink", "makeLinkV3" }));
    // The cloud keeps answering that the link is closed: shown, not asked again.
    const StringMap closedEvent { { "#method#", "makeLinkV3" }, { "fileId", "200001" },
        { "sid", "s700" }, { "status", "close" } };
    emitShareEvent(closedEvent);
    QCOMPARE(methods(*peer).count("makeLinkV3"), 1);
    // The same text comes without an action for another creator's link in lightLink. Here the user
    // may try again, so "retry" is offered.
    QCOMPARE(descriptions(description).last(), QStringLiteral("This link is closed|retry"));

    // The user's retry may replace it once more.
    logic->startShare();
    // Four in all: getLightLink and makeLinkV3 from each of the two starts. The second makeLinkV3
    // shows that startShare lifts the limit of one replacement.
    QVERIFY(peer->waitForRequests(4));
    QCOMPARE(methods(*peer).count("makeLinkV3"), 2);
    const auto arg = peer->decode<orvix::nubo::MakeLinkV3Arg>(peer->requests().last());
    QCOMPARE(arg.bReset, false);
}

void TestFileSharingLogic::resetAfterOpenLinkReportsOnce()
{
    peer->onMethod("getLightLink", [](FakeNuboPeer &p, const FakeNuboPeer::Request &r) {
        p.replyRpc(r, true, openLink("s700"));
    });
    KFileSharingLogic *logic = makeLogic("200001");
    logic->startShare();
    QTRY_COMPARE(logic->link(), drivePrefix + "s700?f=110");
    peer->clear();
    QSignalSpy tips(logic, &KFileSharingLogic::uiShowTips);
    logic->resetLink();
    QVERIFY(peer->waitForRequests(1));
    QCOMPARE(peer->decode<orvix::nubo::MakeLinkV3Arg>(peer->requests().first()).bReset, true);
    emitShareEvent({ { "#method#", "makeLinkV3" }, { "fileId", "200001" }, { "sid", "s701" } });
    QCOMPARE(logic->link(), drivePrefix + "s701?f=110");
    // A reset of an open link applies no permission of its own.
    QCOMPARE(methods(*peer), QStringList { "makeLinkV3" });
    logic->copyLink();
    // The first tip comes from the event that answers the reset, the second from copyLink. The
    // plain wording of the second shows that a reset is reported once and does not colour later
    // copies.
    QCOMPARE(tips.size(), 2);
    QCOMPARE(tips.at(0).first().toString(),
        QStringLiteral("Link had reseted and copyed, you can send it directly."));
    QCOMPARE(tips.at(1).first().toString(),
        QStringLiteral("Link had copyed automatic, you can send it directly."));
}

void TestFileSharingLogic::answersAfterTheTimeOutAreIgnored()
{
    // No handler is registered for getLightLink, so the request stays open until the logic gives
    // up by itself. The 8000 ms below are just an upper bound and must stay longer than the
    // logic's own time-out.
    KFileSharingLogic *logic = makeLogic("200001");
    QSignalSpy description(logic, &KFileSharingLogic::uiShowUrlDescription);
    logic->startShare();
    QVERIFY(peer->waitForRequests(1));
    QTRY_COMPARE_WITH_TIMEOUT(
        descriptions(description).last(), QStringLiteral("Get Cloud link timeout,|retry"), 8000);
    // A late link is offered in both ways it can arrive, as the reply to the original request and
    // as an event with the right file ID. Neither may bring a link or turn the failure into a
    // success.
    peer->replyRpc(peer->requests().first(), true, openLink("s700"));
    emitShareEvent({ { "#method#", "makeLinkV3" }, { "fileId", "200001" }, { "sid", "s701" } });
    QCoreApplication::processEvents();
    QCOMPARE(logic->link(), QString());
    QVERIFY(!logic->lastResultOk());
}

void TestFileSharingLogic::repliesOfAnEarlierStartAreDropped()
{
    KFileSharingLogic *logic = makeLogic("200001");
    QSignalSpy description(logic, &KFileSharingLogic::uiShowUrlDescription);
    logic->startShare();
    logic->startShare();
    QVERIFY(peer->waitForMethod("getLightLink", 2));
    const QList<FakeNuboPeer::Request> asked = peer->requestsOf("getLightLink");
    // The newer request is answered first, so the older reply arrives when s701 is already shown
    // and would replace it with s700 if it were accepted.
    peer->replyRpc(asked.at(1), true, openLink("s701"));
    QTRY_COMPARE(logic->link(), drivePrefix + "s701?f=110");
    // The first start's answer belongs to a road that is gone.
    peer->replyRpc(asked.at(0), true, openLink("s700"));
    // The unchanged link proves something only once the old reply has reached the logic, hence
    // this wait before the comparison.
    QVERIFY(peer->waitForDelivery());
    QCOMPARE(logic->link(), drivePrefix + "s701?f=110");
    QVERIFY(logic->lastResultOk());
    // The dropped reply must be silent too: no description may contain "failed".
    QCOMPARE(descriptions(description).filter("failed").size(), 0);
}

void TestFileSharingLogic::identityGateKeepsPermissionAndPassword()
{
    KUserSecureIdentityService *identity = KUserSecureIdentityService::instance();
    bool verified = false;
    // The gate is given the address of the flag, so the flag has to live as long as requests are
    // answered, and changing it later changes what the next identity query finds.
    QVERIFY(IdentityGate::requireVerification(*peer, "identity_level", &verified));

    peer->onMethod("getLightLink", [](FakeNuboPeer &p, const FakeNuboPeer::Request &r) {
        p.replyRpc(r, true, openLink("s700"));
    });
    KFileSharingLogic *logic = makeLogic("200001", QString(), "orvix", "plan.docx");
    QSignalSpy description(logic, &KFileSharingLogic::uiShowUrlDescription);
    QSignalSpy code(logic, &KFileSharingLogic::uiShowCheckCode);
    logic->startShare();
    QTRY_VERIFY(logic->isIdentityPending());
    // The reply has already brought s700 and its password, yet while verification is pending the
    // link is masked, driveLink() is empty and the code sent to the interface is empty.
    QCOMPARE(logic->link(), drivePrefix + "********");
    QCOMPARE(logic->driveLink(), QString());
    QCOMPARE(code.last().first().toString(), QString());
    QCOMPARE(descriptions(description).last(),
        QStringLiteral("You need to authenticate before share document,|authenticate"));

    // startShare is not called again: after the identity state is asked for once more, the link,
    // password and permission must appear by themselves.
    verified = true;
    identity->requestIdentityState();
    QTRY_VERIFY(!logic->isIdentityPending());
    QCOMPARE(logic->link(), drivePrefix + "s700?f=101");
    QCOMPARE(logic->checkCode(), QStringLiteral("p4ss"));
    QCOMPARE(logic->permission(), QStringLiteral("write"));
    QCOMPARE(code.last().first().toString(), QStringLiteral("p4ss"));
    hux::kcmc::setForTest("UserSecureIdentityVerify", "support", false);
}

void TestFileSharingLogic::gateLiftedBeforeARetryLeavesTheLinkUsable()
{
    // Stays false for the whole test, so the link can appear only because the gate itself is
    // lifted, not because the user has been verified.
    const bool verified = false;
    QVERIFY(IdentityGate::requireVerification(*peer, "identity_level", &verified));
    peer->onMethod("getLightLink", [](FakeNuboPeer &p, const FakeNuboPeer::Request &r) {
        p.replyRpc(r, true, openLink("s700"));
    });
    KFileSharingLogic *logic = makeLogic("200001", QString(), "orvix", "plan.docx");
    logic->startShare();
    QTRY_VERIFY(logic->isIdentityPending());
    // The gate is switched off meanwhile; the user's retry shows the link, and nothing of the
    // earlier mask is left to keep it greyed out.
    hux::KOrvixCloudSettings().setValue("identity_level", "2");
    logic->startShare();
    QTRY_COMPARE(logic->link(), drivePrefix + "s700?f=101");
    QVERIFY(!logic->isIdentityPending());
    QVERIFY(logic->lastResultOk());
    hux::kcmc::setForTest("UserSecureIdentityVerify", "support", false);
}

void TestFileSharingLogic::linkQuota_data()
{
    // An empty number and "0" both count as having no account, and the text then depends on the
    // link count fetched through authHttpCall. With "88" the error message of the event itself is
    // shown.
    QTest::addColumn<QString>("accountNumber");
    QTest::addColumn<QString>("response");
    QTest::addColumn<QString>("description");
    // 5 links made with a limit of 5: reaching the limit is enough, it need not be passed.
    QTest::newRow("limit reached") << ""
                                   << R"({"result":"ok","created":5,"limit":5})"
                                   << "Share link count limit,|upgradevip";
    // 9 is more than 0, but a limit of 0 is no limit, so the upgrade text must not appear.
    QTest::newRow("limit 0 never reached") << "0"
                                           << R"({"result":"ok","created":9,"limit":0})"
                                           << "onGetUserLinkInfo failed,|retry";
    // 1 of 5 means that the quota is not what stopped the link, so the general failure text is
    // expected.
    QTest::newRow("below limit") << ""
                                 << R"({"result":"ok","created":1,"limit":5})"
                                 << "onGetUserLinkInfo failed,|retry";
    // The response parses as JSON but is an array, so there are no counts to read and it must end
    // as a plain failure.
    QTest::newRow("not an object") << ""
                                   << "[1]"
                                   << "onGetUserLinkInfo failed,|retry";
    QTest::newRow("account: the event's error") << "88"
                                                << ""
                                                << "no quota left|retry";
}

void TestFileSharingLogic::linkQuota()
{
    QFETCH(QString, accountNumber);
    QFETCH(QString, response);
    QFETCH(QString, description);
    KNuboIpcLoginCache login;
    // The cache is loaded, changed in one field and saved, so the rest of the login stays as it
    // was. This happens before the logic object is made.
    QVERIFY(loadLoginCache(login));
    login.accountNumber = accountNumber;
    QVERIFY(saveLoginCache(login));
    peer->onMethod("getLightLink", [](FakeNuboPeer &p, const FakeNuboPeer::Request &r) {
        p.replyRpc(r, true, { { "code", "0" } });
    });
    peer->onMethod("authHttpCall", [response](FakeNuboPeer &p, const FakeNuboPeer::Request &r) {
        p.replyRpc(r, true, { { "response", response } });
    });
    KFileSharingLogic *logic = makeLogic("200001");
    QSignalSpy shown(logic, &KFileSharingLogic::uiShowUrlDescription);
    logic->startShare();
    // Both getLightLink and makeLinkV3 must be out before the event, so that its error answers a
    // request really sent.
    QVERIFY(peer->waitForRequests(2));
    emitShareEvent({ { "#method#", "makeLinkV3" }, { "fileId", "200001" },
        { "errormsg", "no quota left" }, { "code", "3" } });
    // Retried because, without an account, the text appears only after the further authHttpCall
    // has been answered.
    QTRY_COMPARE(descriptions(shown).last(), description);
    if (accountNumber != QLatin1String("88")) {
        // The argument is compared as text, so the order of the keys and the absence of blanks
        // count as well.
        QCOMPARE(peer->requests().last().args.first(),
            QStringLiteral("{\"method\":\"GET\",\"url\":\"https://drive.orvix.example\","
                           "\"authData\":\"/api/v3/links/create_info\",\"cachePolicy\":"
                           "\"serverOnly\",\"isTest\":\"true\",\"cacheDisableFilter\":\"\"}"));
    }
}

void TestFileSharingLogic::uploadOfNewSpreadsheet()
{
    // Code 15 lets the upload go on, just as 0 does in answerUploadUpToTheCacheCopy.
    peer->onMethod("testUpload", [](FakeNuboPeer &p, const FakeNuboPeer::Request &r) {
        p.replyRpc(r, true, { { "code", "15" } });
    });
    // The group ID is a JSON number here and a string in answerUploadUpToTheCacheCopy. Both forms
    // must be read, and this one has to turn up as "4200" in the save task's argument.
    peer->onMethod("authHttpCall", [](FakeNuboPeer &p, const FakeNuboPeer::Request &r) {
        p.replyRpc(r, true, { { "response", R"({"group":{"groupid":4200}})" } });
    });
    const QString cachePath = dir.filePath("cache/Book1.xlsx");
    peer->onMethod("newFileSaveTask", [cachePath](FakeNuboPeer &p, const FakeNuboPeer::Request &r) {
        p.replyRpc(r, true, { { "taskid", "t1" }, { "fileCachePath", cachePath } });
    });
    peer->onMethod(
        "notifyAllClientActionsMap", [](FakeNuboPeer &p, const FakeNuboPeer::Request &r) {
            p.reply(r, true, NotifyAllClientActionsMapResult());
        });
    int polls = 0;
    peer->onMethod(
        "getFileState", [&polls, cachePath](FakeNuboPeer &p, const FakeNuboPeer::Request &r) {
            // The first poll answers status 4 at 40 percent, which must lead to another poll. The
            // second answers status 1 at 100 percent, which ends the upload.
            ++polls;
            QStringList record;
            for (int i = 0; i < 21; ++i)
                record << QString();
            record[0] = polls == 1 ? "4" : "1";
            record[1] = polls == 1 ? "40" : "100";
            // Field 14 holds the new file's ID, which the closing getLightLink must ask for.
            record[14] = "300017";
            p.replyRpc(r, true, { { "logined", "true" }, { cachePath, record.join('|') } });
        });
    // A document that was never saved has no file ID, and its bare title goes in as the path. With
    // this app the name becomes "Book1.xlsx" before the first request.
    KFileSharingLogic *logic = makeLogic(QString(), "Book1", "tabo:newFileClose");
    QSignalSpy progress(logic, &KFileSharingLogic::uiShowUploadProgress);
    QSignalSpy fileInfo(logic, &KFileSharingLogic::uiShowFileInfo);
    logic->startShare();
    // The seven are testUpload, authHttpCall, newFileSaveTask, notifyAllClientActionsMap,
    // getFileState twice and getLightLink. No copyFileToCloudCache is among them, as there is no
    // file on disk to copy. The longer wait leaves time for the pause between the polls.
    QVERIFY(peer->waitForRequests(7, 5000));
    const QList<FakeNuboPeer::Request> requests = peer->requests();
    QCOMPARE(fileInfo.first().at(0).toString(), QStringLiteral("Book1.xlsx"));
    // With no file on disk the size is given as "-1". testUploadCodes expects "5" in the same
    // place for a file of five bytes.
    QCOMPARE(requests.at(0).args, (QStringList { "", "", "Book1.xlsx", "-1" }));
    QCOMPARE(requests.at(1).args.first(),
        QStringLiteral("{\"method\":\"GET\",\"url\":\"%nuboUrl%\",\"authData\":"
                       "\"/api/groups/private\",\"cachePolicy\":\"serverOnly\",\"isTest\":"
                       "\"true\",\"cacheDisableFilter\":\"type=myspace\"}"));
    QCOMPARE(requests.at(2).args.first(), QStringLiteral("::0:Book1.xlsx:4200:8155"));
    QCOMPARE(requests.at(3).method, QStringLiteral("notifyAllClientActionsMap"));
    const auto notify = peer->decode<orvix::nubo::NotifyActionsMapArg>(requests.at(3));
    QCOMPARE(notify.nActionType, 1);
    QCOMPARE(notify.mapArgs.at("currentFilePath"), std::string("Book1.xlsx"));
    QCOMPARE(notify.mapArgs.at("fileCachePath"), cachePath.toStdString());
    QCOMPARE(notify.mapArgs.at("isNewFile"), std::string("1"));
    QCOMPARE(notify.mapArgs.at("tabId"), std::string("7"));
    QCOMPARE(notify.mapArgs.at("taskId"), std::string("t1"));
    // Both the cache path and the task ID t1 come from the newFileSaveTask reply, so this fails if
    // either is lost on the way to the state query.
    QCOMPARE(requests.at(4).args.at(1), cachePath + "|false|true|t1");
    QCOMPARE(requests.at(6).method, QStringLiteral("getLightLink"));
    QCOMPARE(requests.at(6).args, QStringList { "300017" });
    QVERIFY(progress.contains(QList<QVariant> { 40 }));
}

void TestFileSharingLogic::neverSavedDocumentIsNamedOnce_data()
{
    QTest::addColumn<QString>("app");
    QTest::addColumn<QString>("given");
    QTest::addColumn<QString>("uploaded");
    QTest::newRow("editor adds its suffix") << "tabo:newFileClose"
                                            << "Book1"
                                            << "Book1.xlsx";
    QTest::newRow("app without a suffix keeps the name") << "notepad"
                                                         << "plan.docx"
                                                         << "plan.docx";
}

void TestFileSharingLogic::neverSavedDocumentIsNamedOnce()
{
    QFETCH(QString, app);
    QFETCH(QString, given);
    QFETCH(QString, uploaded);
    // Code 7 ends each attempt right after testUpload, so the retry starts from a document that is
    // still unsaved.
    peer->onMethod("testUpload", [](FakeNuboPeer &p, const FakeNuboPeer::Request &r) {
        p.replyRpc(r, true, { { "code", "7" } });
    });
    KFileSharingLogic *logic = makeLogic(QString(), given, app);
    QSignalSpy fileInfo(logic, &KFileSharingLogic::uiShowFileInfo);
    QSignalSpy shown(logic, &KFileSharingLogic::uiShowUrlDescription);
    // The retry after the failed test names the document no further.
    for (int attempt = 1; attempt <= 2; ++attempt) {
        // Cleared in each turn, so the request and the message checked below belong to this
        // attempt and not to the one before.
        peer->clear();
        shown.clear();
        logic->startShare();
        QVERIFY(peer->waitForMethod("testUpload"));
        QTRY_VERIFY(descriptions(shown).contains(QStringLiteral("network error,|retry")));
        QCOMPARE(peer->requests().first().method, QStringLiteral("testUpload"));
        // If the retry named the document again, the second turn would show "Book1.xlsx.xlsx"
        // here.
        QCOMPARE(peer->requests().first().args, (QStringList { "", "", uploaded, "-1" }));
    }
    QCOMPARE(fileInfo.first().at(0).toString(), uploaded);
}

void TestFileSharingLogic::emptyFileFailsWithoutRequest()
{
    const QString path = dir.filePath("empty.txt");
    QVERIFY(writeDocument(path, QByteArray()));
    KFileSharingLogic *logic = makeLogic(QString(), path, "notepad");
    peer->clear();
    QSignalSpy shown(logic, &KFileSharingLogic::uiShowUrlDescription);
    logic->startShare();
    QCoreApplication::processEvents();
    QCOMPARE(peer->requests().size(), 0);
    // Nothing follows the '|', so no retry is offered, unlike for most failures in this suite.
    QCOMPARE(descriptions(shown).last(), QStringLiteral("Cannot upload empty file|"));
    QVERIFY(logic->lastResultFromUpload());
}

void TestFileSharingLogic::testUploadCodes_data()
{
    // User types 20 and 0 count as non-members, 40 and 45 as members. For codes 19 and 32 this
    // changes both the text and the action: a non-member is offered the upgrade, a member is not.
    QTest::addColumn<QString>("code");
    QTest::addColumn<QString>("userType");
    QTest::addColumn<QString>("description");
    QTest::newRow("19, not a member") << "19"
                                      << "20"
                                      << "File size limit,|upgradevip";
    QTest::newRow("19, member") << "19"
                                << "40"
                                << "File size is too big|";
    QTest::newRow("32, not a member") << "32"
                                      << "0"
                                      << "Orvix Drive space not enough,|upgradevip";
    QTest::newRow("32, member")
        << "32"
        << "45"
        << "Orvix Drive space not enough, please clean some file then|retry";
    QTest::newRow("23 conflict") << "23"
                                 << "0"
                                 << "file name conflict,|retry";
    QTest::newRow("28 long name") << "28"
                                  << "0"
                                  << "Upload file name is too long|";
    QTest::newRow("30 bad name") << "30"
                                 << "0"
                                 << "Upload file name is wrongful|";
    QTest::newRow("other, no message") << "7"
                                       << "0"
                                       << "network error,|retry";
}

void TestFileSharingLogic::testUploadCodes()
{
    QFETCH(QString, code);
    QFETCH(QString, userType);
    QFETCH(QString, description);
    KNuboIpcLoginCache login;
    QVERIFY(loadLoginCache(login));
    login.others.insert("userType", userType);
    QVERIFY(saveLoginCache(login));
    const QString path = dir.filePath("local.docx");
    QVERIFY(writeDocument(path, "words"));
    peer->onMethod("testUpload", [code](FakeNuboPeer &p, const FakeNuboPeer::Request &r) {
        p.replyRpc(r, true, { { "code", code } });
    });
    KFileSharingLogic *logic = makeLogic(QString(), path, "notepad");
    QSignalSpy shown(logic, &KFileSharingLogic::uiShowUrlDescription);
    logic->startShare();
    // The result is expected as the second description at the earliest, so waiting for just one
    // could compare too soon.
    QTRY_VERIFY(shown.size() >= 2);
    QCOMPARE(descriptions(shown).last(), description);
    // "words" has 5 bytes, and the size is the fourth argument. Reading it from the last request
    // also shows that no further upload step followed the refusal.
    QCOMPARE(peer->requests().last().args.at(3), QStringLiteral("5"));
}

void TestFileSharingLogic::statusRecords_data()
{
    QTest::addColumn<QString>("record");
    QTest::addColumn<QString>("description");
    QTest::addColumn<int>("pollsAtLeast");
    // Status 1 at 100 percent would mean finished, but three fields are too few for a record. It
    // has to be ignored and the state asked for again, so at least three polls are awaited and no
    // final text is given.
    QTest::newRow("short record: polled again") << "1|100|x"
                                                << "" << 3;
    // This record has enough fields to be read, so the failure must be reported at the first poll.
    // Status 6 in the next row is treated the same way.
    QTest::newRow("status 2") << "2|0|||||||||||1"
                              << "onUploadStateChange SYNC_ERROR,|retry" << 1;
    QTest::newRow("status 6") << "6|0|||||||||||1"
                              << "onUploadStateChange SYNC_ERROR,|retry" << 1;
}

void TestFileSharingLogic::statusRecords()
{
    QFETCH(QString, record);
    QFETCH(QString, description);
    QFETCH(int, pollsAtLeast);
    const QString path = dir.filePath("local.txt");
    QVERIFY(writeDocument(path, "words"));
    const QString cachePath = dir.filePath("cache/local.txt");
    answerUploadUpToTheCacheCopy(*peer, cachePath);
    int polls = 0;
    peer->onMethod("getFileState", [&](FakeNuboPeer &p, const FakeNuboPeer::Request &r) {
        ++polls;
        p.replyRpc(r, true, { { "logined", "true" }, { cachePath, record } });
    });
    KFileSharingLogic *logic = makeLogic(QString(), path, "notepad");
    QSignalSpy shown(logic, &KFileSharingLogic::uiShowUrlDescription);
    logic->startShare();
    QTRY_VERIFY_WITH_TIMEOUT(polls >= pollsAtLeast, 5000);
    // A saved file goes to the cache by copyFileToCloudCache, the step that uploadOfNewSpreadsheet
    // does without.
    QVERIFY(methods(*peer).contains(QStringLiteral("copyFileToCloudCache")));
    if (!description.isEmpty()) {
        QTRY_COMPARE(descriptions(shown).last(), description);
        QTest::qWait(600); // Proves that no second poll comes.
        QCOMPARE(polls, 1);
    }
}

void TestFileSharingLogic::aFailedCacheCopyEndsThePollInFlight()
{
    const QString path = dir.filePath("local.txt");
    QVERIFY(writeDocument(path, "words"));
    const QString cachePath = dir.filePath("cache/local.txt");
    // Neither copyFileToCloudCache nor getFileState has a handler in this test, so both requests
    // stay open and can be answered by hand in the order that matters.
    answerUploadUpToTheCacheCopy(*peer, cachePath);
    KFileSharingLogic *logic = makeLogic(QString(), path, "notepad");
    QSignalSpy shown(logic, &KFileSharingLogic::uiShowUrlDescription);
    QSignalSpy mask(logic, &KFileSharingLogic::uiShowMaskWidget);
    logic->startShare();
    // The copy fails while the first state query is still out; that query then says
    // "uploading".
    QVERIFY(peer->waitForMethod("getFileState"));
    peer->reply(
        peer->requestsOf("copyFileToCloudCache").value(0), false, CopyFileToCloudCacheResult());
    QTRY_COMPARE(
        descriptions(shown).last(), QStringLiteral("notiy copy to upload path error,|retry"));
    // Status 4 at 40 percent leads to another poll in uploadOfNewSpreadsheet. Here the copy has
    // already failed, so the same answer must be ignored.
    peer->replyRpc(peer->requestsOf("getFileState").first(), true,
        { { "logined", "true" }, { cachePath, "4|40|||||||||||" } });
    QTest::qWait(longerThanAPollMs); // Proves that no poll follows.
    QCOMPARE(peer->requestsOf("getFileState").size(), 1);
    // The late answer may neither bring the mask back nor replace the error text.
    QCOMPARE(mask.last().first().toBool(), false);
    QCOMPARE(descriptions(shown).last(), QStringLiteral("notiy copy to upload path error,|retry"));
}

void TestFileSharingLogic::constructorAsksForUploadTwice()
{
    const QString path = dir.filePath("there.docx");
    QVERIFY(writeDocument(path, "words"));
    // The returned objects are not needed, because construction itself is what is tested. Only
    // this first path exists, so both requests awaited below must come from this one object.
    makeLogic(QString(), path);
    makeLogic(QString(), dir.filePath("not-there.docx"));
    QVERIFY(peer->waitForRequests(2));
    // Lets a third request arrive, if there is one, before the exact count is checked.
    QCoreApplication::processEvents();
    QCOMPARE(peer->requests().size(), 2);
    for (const FakeNuboPeer::Request &request : peer->requests()) {
        QCOMPARE(request.method, QStringLiteral("uploadRightNow"));
        QCOMPARE(request.args, (QStringList { "", path }));
    }
}

int main(int argc, char **argv)
{
    // A hand-written main replaces QTEST_MAIN because the tests need this application class with a
    // domain manager set. It must exist before the tests run, since they use the clipboard and the
    // event loop.
    KCoreApplication application(argc, argv);
    KDomainMgr domains;
    application.setDomainMgr(&domains);
    TestFileSharingLogic test;
    return QTest::qExec(&test, argc, argv);
}
#include "tst_filesharinglogic.moc"
