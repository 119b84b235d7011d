/*
 * Drives KShare19Logic against a scripted cloud and compares what the logic sends and what it
 * shows. makeLogic() turns each UI signal into a line of events, while LinkCloud answers requests
 * through a FakeNuboPeer and gives them back as short texts. The table tests set the cloud first,
 * may read the link record with readRecord(), run one action, then compare both lists in order.
 * init() and cleanup() build and drop peer, cloud and logic around every row, so rows share only
 * the process, its IPC library and the files directory. The last tests cover error texts, link
 * suffixes, names, clipboard text and the QR code.
 */
#include "share19/kshare19errorreport.h"
#include "share19/kshare19logic.h"

#include "linkcloud.h"

#include "hux/kcmc.h"
#include "support/fakenubopeer.h"
#include "support/ipcwarnings.h"
#include "support/signedinhome.h"

#include "hux/korvixcloudsettings.h"
#include "ipc/knuboipcclient.h"
#include "win/hosthome.h"
#include "zeqlite/kcoreapplication.h"
#include "zeqlite/kdomainmgr.h"

#include <QBuffer>
#include <QClipboard>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

#include <functional>
#include <memory>

namespace {

// Written as makeLogic() records a uiShowTips signal: the word tip, its type, then its text. The
// text has to match the shown string letter for letter.
const QString copiedDocument
    = QStringLiteral("tip 0 Document link had copyed, you can send it directly.");
// Short enough for a table of rows that each wait for it.
const int shortReplyTimeoutMs = 200;

using TextMap = QMap<QString, QString>;

// n empty fields.
QStringList emptyFields(int n)
{
    // The count matters to the tests: fileState() fills a 21-field value from this, and the poll
    // table sends a 12-field one to see it rejected.
    QStringList fields;
    for (int i = 0; i < n; ++i)
        fields << QString();
    return fields;
}

// One row of operationChains(): how the cloud starts, what is asked of the logic, and the exact
// requests and events that must follow, in order and with nothing after them.
struct ChainRow
{
    // Run before the logic exists, so a primed read already sees this state.
    std::function<void(LinkCloud &)> cloud;
    // Whether the record is read before the action.
    bool primed = true;
    // Runs after the optional first read; requests and events list only what comes from here on.
    std::function<void(KShare19Logic &)> action;
    // Texts as LinkCloud::requestTexts() gives them: the method, then its arguments. An argument
    // left empty still leaves its space or its equals sign behind.
    QStringList requests;
    // Lines in the wording that makeLogic() gives each signal.
    QStringList events;
};

// Writes a file of that many bytes.
bool writeFile(const QString &path, qint64 size)
{
    // Opening with WriteOnly truncates, so tests may reuse a name in the shared directory. A size
    // of 0 leaves an existing, empty file and counts as success, as 0 bytes written equals 0.
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    return file.write(QByteArray(int(size), 'x')) == size;
}

// Gives the user's cloud cache a drive with that much room.
void setCacheDriveFreeBytes(qint64 bytes)
{
    // The stated room counts only together with the setting below: the cache root D:/cache puts
    // the user's cache on drive D, whose free space is read from this directory. A failed check
    // here marks the test as failed but leaves only this helper; the caller runs on.
    const QString drive = win::hostHomeDir() + QStringLiteral("/drives/D");
    QDir().mkpath(drive);
    QFile stated(drive + QStringLiteral("/free-bytes"));
    QVERIFY(stated.open(QIODevice::WriteOnly));
    stated.write(QByteArray::number(bytes));
    // The key holds the user id u-7, the same one the expected getLinkInfo and cancelLink requests
    // carry.
    hux::KOrvixCloudSettings settings;
    settings.setValue(QStringLiteral("usercenter/u-7/cacheFileRoot"), QStringLiteral("D:/cache"));
}

// A file-state value with the status, progress, error code and message and the file id.
QString fileState(int status, int progress, int errorCode = 0, const QString &message = QString(),
    const QString &fileId = QString())
{
    // The fields are found by position, so the empty ones must stay. fileState(4, 40) gives
    // "4|40|||||0" followed by 14 more bars: 21 fields with 20 separators.
    QStringList fields = emptyFields(21);
    fields[0] = QString::number(status);
    fields[1] = QString::number(progress);
    fields[6] = QString::number(errorCode);
    fields[7] = message;
    fields[14] = fileId;
    return fields.join(QLatin1Char('|'));
}

// How the request an operation waits for comes to nothing.
enum class Loss { NotSent, TimedOut, CloudGone, FailedReply };

// One row of lostRequestEndsTheOperationOnce(): an action whose request number answered + 1 gets
// no usable reply, and what must be shown then. The operation has to end exactly once, leaving the
// logic idle.
struct LostRow
{
    // Run before the logic is made, as in ChainRow.
    std::function<void(LinkCloud &)> cloud;
    // Whether the record is read before the action.
    bool primed = true;
    // A local document without a cloud file id, instead of the cloud file "f1".
    bool local = false;
    // Must send at least answered + 1 requests when all goes well, or there would be none left to
    // lose.
    std::function<void(KShare19Logic &)> action;
    // The requests answered before the one that comes to nothing.
    int answered = 0;
    // What is shown when the request is not sent, times out or loses the cloud; all three must
    // look the same to the user.
    QStringList events;
    // What a failed reply to that request shows; empty where the step goes on after one.
    QStringList failedEvents;
    // Only a placeholder until the data function writes the real loss into its copy of the row.
    Loss loss = Loss::NotSent;
};

// A row of the table of lost requests; the loss is set for each of them in turn.
LostRow lostRow(std::function<void(LinkCloud &)> cloud, bool primed, bool local,
    std::function<void(KShare19Logic &)> action, int answered, const QStringList &events,
    const QStringList &failedEvents = {})
{
    // Leaves loss at its default. An empty failedEvents drops the failed-reply row for this
    // operation.
    LostRow row;
    row.cloud = std::move(cloud);
    row.primed = primed;
    row.local = local;
    row.action = std::move(action);
    row.answered = answered;
    row.events = events;
    row.failedEvents = failedEvents;
    return row;
}

// Leaves the IPC library absent, so that the next request is never sent.
void cutTheLibrary()
{
    // Stays set until cleanup() removes it. It works only because initTestCase() has already
    // loaded the library once.
    qputenv("MARLO_NUBOIPC_ABSENT", "1");
}

} // namespace

// QTest columns carry their values in QVariant, which needs these declarations. They must stand
// outside the unnamed namespace and before the first addColumn() or QFETCH() of the types.
Q_DECLARE_METATYPE(ChainRow)
Q_DECLARE_METATYPE(LostRow)

class TestShare19Logic : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();
    void operationChains_data();
    void operationChains();
    void lostRequestEndsTheOperationOnce_data();
    void lostRequestEndsTheOperationOnce();
    void lateReplyChangesNothing();
    void emptyFileIdChecksTheUpload();
    void uploadRefusedBeforeAnyRequest_data();
    void uploadRefusedBeforeAnyRequest();
    void uploadPollFollowsTheFileState_data();
    void uploadPollFollowsTheFileState();
    void membersAfterUpload_data();
    void membersAfterUpload();
    void newDocumentUpload_data();
    void newDocumentUpload();
    void errorReport_data();
    void errorReport();
    void linkUrlSuffix_data();
    void linkUrlSuffix();
    void newDocumentNameKeepsOneExtension_data();
    void newDocumentNameKeepsOneExtension();
    void copyLinkText();
    void createdMessageNamesTheLink();
    void qrCodeReadsBackAsTheLink();

private:
    // A logic for the document, with its signals written into events.
    KShare19Logic *makeLogic(const QString &fileId = QStringLiteral("f1"),
        const QString &path = QString(), const QString &app = QStringLiteral("orvix:TaskPanel"),
        const QString &name = QStringLiteral("plan.docx"));
    void readRecord(KShare19Logic *logic);

    // Declared in order of dependence: cloud is built on peer, and the logics hang on owner.
    // Destruction runs in reverse, the same order that cleanup() uses.
    std::unique_ptr<FakeNuboPeer> peer;
    std::unique_ptr<LinkCloud> cloud;
    std::unique_ptr<QObject> owner;
    // Lives as long as the test object, so files of earlier rows are still there; each test writes
    // its own under a name it chooses.
    QTemporaryDir files;
    // All signals land in this one list, so the order between different signals is checked too.
    QStringList events;
};

void TestShare19Logic::initTestCase()
{
    // The library is set up once per process; a first call made while it is cut would keep it
    // away for good.
    QVERIFY(KNuboIpcClient::instance()->ipcEventObject());
}

// Runs before every data row, not just every test function, so each row starts with a new peer, a
// new cloud and no recorded events.
void TestShare19Logic::init()
{
    QVERIFY(SignedInHome::reset());
    peer = std::make_unique<FakeNuboPeer>();
    cloud = std::make_unique<LinkCloud>(*peer);
    owner = std::make_unique<QObject>();
    events.clear();
}

void TestShare19Logic::cleanup()
{
    // QTest calls this after a failed row too, so a cut library cannot spill over into the next
    // row.
    qunsetenv("MARLO_NUBOIPC_ABSENT");
    // The logics go first, while the cloud and the peer they talk to still exist.
    owner.reset();
    cloud.reset();
    peer.reset();
}

// The logic belongs to owner, so tests never delete it. The connections run in the test's own
// thread and record each signal as it is emitted; a test that expects an immediate refusal can
// compare without waiting.
KShare19Logic *TestShare19Logic::makeLogic(
    const QString &fileId, const QString &path, const QString &app, const QString &name)
{
    // The last argument, 5, comes back as tabId=5 in the message that newDocumentUpload() expects.
    auto *logic = new KShare19Logic(owner.get(), fileId, name, path, app, 100, 1700000000, 5);
    connect(logic, &KShare19Logic::uiShowShareState, this,
        [this](int state) { events << QStringLiteral("state %1").arg(state); });
    connect(logic, &KShare19Logic::uiShowTips, this, [this](const QString &text, int type) {
        events << QStringLiteral("tip %1 %2").arg(type).arg(text);
    });
    // The third argument is not recorded. An empty message leaves a space at the end, hence "error
    // 0 " in the tables.
    connect(logic, &KShare19Logic::uiShowError, this,
        [this](int code, const QString &message, const QString &) {
            events << QStringLiteral("error %1 %2").arg(code).arg(message);
        });
    connect(logic, &KShare19Logic::uiCloseDlg, this, [this] { events << QStringLiteral("close"); });
    connect(logic, &KShare19Logic::uiUpdateProgress, this,
        [this](int percent) { events << QStringLiteral("progress %1").arg(percent); });
    return logic;
}

// Brings the logic to the point where it holds a record, then wipes the traces of getting there,
// so that later comparisons start with the tested action.
void TestShare19Logic::readRecord(KShare19Logic *logic)
{
    logic->getLinkInfo();
    // Both waits are needed: the record may be there before the state is shown, and an open link
    // puts a copy tip ahead of its state. Clearing too early would let that state slip into the
    // row's events.
    QTRY_VERIFY(!logic->isBusy() && logic->linkInfo());
    QTRY_VERIFY(!events.isEmpty() && events.last().startsWith(QLatin1String("state")));
    peer->clear();
    events.clear();
}

// The rows read as traces. In their states, 2 goes with no link, 9 with a link as read, 8 with
// members just added and 11 with a failed link operation.
void TestShare19Logic::operationChains_data()
{
    QTest::addColumn<ChainRow>("row");
    // A link that exists but is closed: open() creates it and the status is changed afterwards.
    // This differs from none, where the cloud has no link at all.
    const auto closed = [](LinkCloud &c) {
        c.open();
        c.status = QStringLiteral("close");
    };
    const auto opened = [](LinkCloud &c) { c.open(); };
    const auto none = [](LinkCloud &) {};
    // Most changes end with this read, since the logic shows the link as the cloud reports it
    // after the change, not as it was asked for.
    const QString read = QStringLiteral("getLinkInfo u-7 f1");

    // Not primed, because the first read is itself the action; it copies the link without being
    // asked.
    QTest::newRow("open copies an open link") << ChainRow { opened, false,
        [](KShare19Logic &l) { l.getLinkInfo(); }, { read }, { copiedDocument, "state 9" } };
    QTest::newRow("open without a link") << ChainRow { none, false,
        [](KShare19Logic &l) { l.getLinkInfo(); }, { read }, { "state 2" } };
    QTest::newRow("open a closed link shared with nobody copies nothing") << ChainRow { closed,
        false, [](KShare19Logic &l) { l.getLinkInfo(); }, { read }, { "state 9" } };
    // makeLink(2) takes four requests: make the link, read it to learn its id s1, set anyone and
    // write on that id, then read again. Only the last read leads to a state, so the link between
    // the steps is not shown.
    QTest::newRow("make a link anyone may edit")
        << ChainRow { none, true, [](KShare19Logic &l) { l.makeLink(2); },
               { "makeLinkV3 f1 keep", read,
                   "changeLinkSetting s1 range=anyone permission=write period=", read },
               { copiedDocument, "state 9" } };
    // The refusal ends the chain after one request, with no read behind it. The cloud's code 3 is
    // shown as error -1 with a text of the logic's own.
    QTest::newRow("make link refused by permission")
        << ChainRow { [](LinkCloud &c) { c.makeLinkCode = 3; }, true,
               [](KShare19Logic &l) { l.makeLink(1); }, { "makeLinkV3 f1 keep" },
               { "state 11", "error -1 Operation permission error" } };
    // A closed link needs makeLinkV3 before its settings can be changed; the open link in the next
    // row goes straight to changeLinkSetting. Type 1 stands for anyone with read permission.
    QTest::newRow("closed link re-opened for anyone to view") << ChainRow { closed, true,
        [](KShare19Logic &l) { l.changeShareType(1); },
        { "makeLinkV3 f1 keep", "changeLinkSetting s1 range=anyone permission=read period=", read },
        { "tip 0 Link permission now is update to Friend view only", "state 9" } };
    // Type 5 maps to the company range with write permission, against anyone for types 1 and 2.
    QTest::newRow("open link to company edit")
        << ChainRow { opened, true, [](KShare19Logic &l) { l.changeShareType(5); },
               { "changeLinkSetting s1 range=company permission=write period=", read },
               { "tip 0 Link permission now is update to Company editable", "state 9" } };
    // Type 3 has no range to set: the link is cancelled instead, and the members keep their access
    // as the state after the read shows a link still.
    QTest::newRow("link closed to members") << ChainRow { opened, true,
        [](KShare19Logic &l) { l.changeShareType(3); }, { "cancelLink u-7 g1 f1", read },
        { "tip 0 Link permission now is update to Selfriend view-edit", "state 9" } };
    // Choice 6 is 30 days: 30 * 86400 = 2592000 seconds. Range and permission go out empty because
    // only the period changes.
    QTest::newRow("thirty days") << ChainRow { opened, true,
        [](KShare19Logic &l) { l.setLinkPeriod(6); },
        { "changeLinkSetting s1 range= permission= period=2592000", read },
        { "tip 0 Link expiry date now is update to 30day", "state 9" } };
    // Choice 2 is 6 hours: 6 * 3600 = 21600 seconds.
    QTest::newRow("six hours") << ChainRow { opened, true,
        [](KShare19Logic &l) { l.setLinkPeriod(2); },
        { "changeLinkSetting s1 range= permission= period=21600", read },
        { "tip 0 Link expiry date now is update to 6hour", "state 9" } };
    QTest::newRow("access code shows no expiry tip")
        << ChainRow { opened, true, [](KShare19Logic &l) { l.setLinkCheckCode(true); },
               { "setLinkChkCode s1 on", read }, { "state 9" } };
    // The first list is removed (type=1) and the second added as viewers (type=0). Removals take
    // one request each from the end of the list, so b goes before a; one read follows after all of
    // them.
    QTest::newRow("members edited one removal at a time, last first") << ChainRow { opened, true,
        [](KShare19Logic &l) {
            l.editLinkMembers({ "a", "b" }, { "c" }, {});
        },
        { "editLinkMember s1 type=1 b ", "editLinkMember s1 type=1 a ",
            "editLinkMember s1 type=0 c read", read },
        { "state 9" } };
    // With no link yet, one is made and read, then closed to outsiders before anybody is added.
    // Viewers go before editors, and state 8 comes without another read.
    QTest::newRow("member link closes, then adds viewers and editors")
        << ChainRow { none, true, [](KShare19Logic &l) { l.makeMemberLink({ "r1" }, { "w1" }); },
               { "makeLinkV3 f1 keep", read, "cancelLink u-7 g1 f1",
                   "editLinkMember s1 type=0 r1 read", "editLinkMember s1 type=0 w1 write" },
               { "state 8" } };
    // The flag true asks for read permission, not write; type=2 marks a change to an existing
    // member.
    QTest::newRow("member permission")
        << ChainRow { opened, true, [](KShare19Logic &l) { l.setMemberPermission("m1", true); },
               { "editLinkMember s1 type=2 m1 read", read },
               { "tip 0 Friend's permission update complete.", "state 9" } };
    QTest::newRow("member removed")
        << ChainRow { opened, true, [](KShare19Logic &l) { l.removeMember("m1"); },
               { "editLinkMember s1 type=1 m1 ", read }, { "state 9" } };
    // The group status corpnormal adds a second request. The state waits for the members, while
    // the copy tip is shown ahead of it.
    QTest::newRow("group document reads its members before showing")
        << ChainRow { [](LinkCloud &c) {
                         c.open();
                         c.groupStatus = QStringLiteral("corpnormal");
                     },
               false, [](KShare19Logic &l) { l.getLinkInfo(); }, { read, "getGroupMembers u-7 g1" },
               { copiedDocument, "state 9" } };
    // The same method as making a link; only the last word, reset in place of keep, asks for a new
    // one.
    QTest::newRow("reset asks for a new link") << ChainRow { opened, true,
        [](KShare19Logic &l) { l.resetLink(); }, { "makeLinkV3 f1 reset", read }, { "state 9" } };
    QTest::newRow("share cancelled closes")
        << ChainRow { opened, true, [](KShare19Logic &l) { l.cancelFileShare(); },
               { "cancelFileShare u-7 g1 f1" }, { "close" } };
    // A failed cancel must not close the dialog: the record is read again, then a tip of type 1
    // and the link's state are shown.
    QTest::newRow("share not cancelled re-reads and warns") << ChainRow { [](LinkCloud &c) {
                                                                             c.open();
                                                                             c.cancelShareCode = 5;
                                                                         },
        true, [](KShare19Logic &l) { l.cancelFileShare(); }, { "cancelFileShare u-7 g1 f1", read },
        { "tip 1 Cancel share failed, please retry.", "state 9" } };
    // The cloud does have an open link, but the logic has not read it, so it sends nothing and
    // answers with the no-link state.
    QTest::newRow("no record: a change is refused with the state") << ChainRow { opened, false,
        [](KShare19Logic &l) { l.changeShareType(1); }, {}, { "state 2" } };
    // The cloud's code 7 is not passed on: the user sees error 0 with an empty message.
    QTest::newRow("failed read without a record is an error")
        << ChainRow { [](LinkCloud &c) { c.linkInfoCode = 7; }, false,
               [](KShare19Logic &l) { l.getLinkInfo(); }, { read }, { "state 11", "error 0 " } };
}

// Shared body of the chain table: events are awaited, requests compared at once, since the last
// event comes after the last request was sent. The pause and second comparison catch a step too
// many.
void TestShare19Logic::operationChains()
{
    QFETCH(ChainRow, row);
    // Has to come before readRecord(), or the record would be read from a cloud without the row's
    // link.
    row.cloud(*cloud);
    KShare19Logic *logic = makeLogic();
    if (row.primed)
        readRecord(logic);
    row.action(*logic);
    QTRY_COMPARE(events, row.events);
    QCOMPARE(cloud->requestTexts(), row.requests);
    // Nothing follows the last step.
    QTest::qWait(50);
    QCOMPARE(events, row.events);
    QCOMPARE(cloud->requestTexts(), row.requests);
}

// Crosses each operation with each kind of loss, giving rows such as "validity, timed out". What
// is shown depends on what the logic knew: nothing read gives an error state, a record read keeps
// its own state.
void TestShare19Logic::lostRequestEndsTheOperationOnce_data()
{
    QTest::addColumn<LostRow>("row");
    const auto opened = [](LinkCloud &c) { c.open(); };
    const auto none = [](LinkCloud &) {};
    // The reply to upload step 1 names file f9 and task t1. The state value stands at 40 percent,
    // but its query is the one lost, so no row expects a "progress 40", not even after the late
    // reply.
    const auto uploading = [](LinkCloud &c) {
        c.open();
        c.uploadReplies.insert(1, { "f9", "t1" });
        c.fileStates = QStringList { fileState(4, 40) };
    };
    const auto group = [](LinkCloud &c) {
        c.open();
        c.groupStatus = QStringLiteral("corpnormal");
    };
    const QStringList linkError { "state 11", "error 0 " };
    const QStringList uploadError { "state 10", "error 0 " };
    // The link as last read stays, with the error under it.
    const QStringList onTheLink { "state 9", "error 0 " };
    // A record was read and says there is no link, so state 2 stays instead of the error state 11.
    const QStringList onNoLink { "state 2", "error 0 " };

    // Pairs a name with a row whose loss is still open; the loops below complete both.
    struct Operation
    {
        const char *name;
        LostRow row;
    };
    // The number after each action picks the lost request by counting along the matching chain.
    // For "make link, its permission" it is 2: makeLinkV3 and the read are answered, and
    // changeLinkSetting is lost. The link is known by then, so state 9 appears with the error. For
    // "group members" it is 1: the link is already read, so its tip and state are still shown, and
    // a failed reply there is no error at all.
    const QList<Operation> operations {
        { "link info",
            lostRow(
                opened, false, false, [](KShare19Logic &l) { l.getLinkInfo(); }, 0, linkError,
                linkError) },
        { "file id of a local document",
            lostRow(
                opened, false, true, [](KShare19Logic &l) { l.getLinkInfo(); }, 0, linkError,
                linkError) },
        { "link info again",
            lostRow(
                opened, true, false, [](KShare19Logic &l) { l.getLinkInfo(); }, 0, onTheLink,
                onTheLink) },
        { "make link",
            lostRow(
                none, true, false, [](KShare19Logic &l) { l.makeLink(2); }, 0, onNoLink) },
        { "make link, its permission",
            lostRow(
                none, true, false, [](KShare19Logic &l) { l.makeLink(2); }, 2, onTheLink) },
        { "change link",
            lostRow(
                opened, true, false, [](KShare19Logic &l) { l.changeShareType(5); }, 0,
                onTheLink) },
        { "close link to members",
            lostRow(
                opened, true, false, [](KShare19Logic &l) { l.changeShareType(3); }, 0,
                onTheLink) },
        { "validity",
            lostRow(
                opened, true, false, [](KShare19Logic &l) { l.setLinkPeriod(6); }, 0, onTheLink) },
        { "access code",
            lostRow(
                opened, true, false, [](KShare19Logic &l) { l.setLinkCheckCode(true); }, 0,
                onTheLink) },
        { "member permission",
            lostRow(
                opened, true, false, [](KShare19Logic &l) { l.setMemberPermission("m1", true); }, 0,
                onTheLink) },
        { "members, second removal",
            lostRow(
                opened, true, false,
                [](KShare19Logic &l) {
                    // b is removed first and answered; the removal of a is lost, and the adding of
                    // c must then not be sent.
                    l.editLinkMembers({ "a", "b" }, { "c" }, {});
                },
                1, onTheLink) },
        { "member link, its closing",
            lostRow(
                none, true, false, [](KShare19Logic &l) { l.makeMemberLink({ "r1" }, { "w1" }); },
                2, onTheLink) },
        { "group members",
            lostRow(group, false, false, [](KShare19Logic &l) { l.getLinkInfo(); }, 1,
                { copiedDocument, "state 9", "error 0 " }, { copiedDocument, "state 9" }) },
        { "close link",
            lostRow(
                opened, true, false, [](KShare19Logic &l) { l.cancelFileShare(); }, 0, onTheLink) },
        { "reset link",
            lostRow(
                opened, true, false, [](KShare19Logic &l) { l.resetLink(); }, 0, onTheLink) },
        { "upload check",
            lostRow(
                opened, false, true, [](KShare19Logic &l) { l.uploadShareFile(); }, 0, uploadError,
                uploadError) },
        { "upload",
            lostRow(
                opened, false, true, [](KShare19Logic &l) { l.uploadAndShare(1, true, {}, {}); }, 0,
                uploadError, uploadError) },
        { "upload, its progress",
            lostRow(
                uploading, false, true, [](KShare19Logic &l) { l.uploadAndShare(1, true, {}, {}); },
                1, uploadError, uploadError) },
        { "new document check",
            lostRow(
                opened, false, true, [](KShare19Logic &l) { l.testUpload(2, {}, {}); }, 0,
                uploadError, uploadError) },
    };
    // NotSent is the only one of these in which the request never reaches the cloud, which changes
    // the request count the test expects.
    const QList<QPair<Loss, const char *>> losses { { Loss::NotSent, "not sent" },
        { Loss::TimedOut, "timed out" }, { Loss::CloudGone, "cloud gone" },
        { Loss::FailedReply, "failed reply" } };
    for (const Operation &operation : operations) {
        for (const auto &loss : losses) {
            LostRow row = operation.row;
            row.loss = loss.first;
            if (row.loss == Loss::FailedReply) {
                // Where no events are given for a failed reply, the operation goes on after one,
                // so it does not belong in this table.
                if (row.failedEvents.isEmpty())
                    continue;
                row.events = row.failedEvents;
            }
            QTest::newRow(qPrintable(QStringLiteral("%1, %2").arg(
                QLatin1String(operation.name), QLatin1String(loss.second))))
                << row;
        }
    }
}

// Runs one operation up to the chosen request, makes that one fail, and checks that the error is
// shown once, that the logic is idle and that nothing more is sent. The held reply is then let
// through to show that it comes too late to matter.
void TestShare19Logic::lostRequestEndsTheOperationOnce()
{
    QFETCH(LostRow, row);
    row.cloud(*cloud);
    QString path;
    if (row.local) {
        // A local row has a path and an empty file id. The 10 bytes fit easily into 1 << 20 free
        // bytes, so an upload is not refused before its first request.
        path = files.filePath(QStringLiteral("lost.docx"));
        QVERIFY(writeFile(path, 10));
        setCacheDriveFreeBytes(1 << 20);
    }
    KShare19Logic *logic = makeLogic(row.local ? QString() : QStringLiteral("f1"), path);
    // Applies to the priming read as well, which the cloud answers normally.
    logic->setReplyTimeoutMs(shortReplyTimeoutMs);
    if (row.primed)
        readRecord(logic);
    // Cutting the library only after the answered requests lets the earlier steps pass; a cut
    // before the action would always lose the first one.
    if (row.loss == Loss::NotSent)
        cloud->holdAfter(row.answered, cutTheLibrary);
    else
        cloud->holdAfter(row.answered);
    row.action(*logic);
    // With two requests answered, a request that is not sent leaves the count at 2, while the
    // other losses leave it at 3, because the third reached the cloud. A priming read was already
    // cleared by readRecord().
    const int sent = row.answered + (row.loss == Loss::NotSent ? 0 : 1);
    if (row.loss == Loss::CloudGone) {
        // The request must have arrived before the connection drops, otherwise the row would test
        // a request that was not sent.
        QTRY_COMPARE(cloud->heldRequests.size(), 1);
        peer->emitEvent("SocketDisconnected");
    } else if (row.loss == Loss::FailedReply) {
        QTRY_COMPARE(cloud->heldRequests.size(), 1);
        // Taken out of the held list, so releaseHeld() below cannot answer the same request twice.
        peer->replyBytes(cloud->heldRequests.takeFirst(), false, QByteArray());
    }
    QTRY_COMPARE(events, row.events);
    QVERIFY(!logic->isBusy());
    QCOMPARE(peer->requests().size(), sent);

    // A reply that comes after the end changes nothing.
    cloud->releaseHeld();
    // This call is queued behind whatever the release posted to this thread, so once it has run,
    // the late reply has been delivered. That is quicker than a fixed pause and does not depend on
    // the machine's speed.
    bool replied = false;
    QMetaObject::invokeMethod(
        this, [&replied] { replied = true; }, Qt::QueuedConnection);
    QTRY_VERIFY(replied);
    QCOMPARE(events, row.events);
    QCOMPARE(peer->requests().size(), sent);
    QVERIFY(!logic->isBusy());
}

// Two uploads are in flight, of which only the second belongs to the running operation. The reply
// to the first must be ignored, although it answers the same method and arrives first.
void TestShare19Logic::lateReplyChangesNothing()
{
    const QString path = files.filePath(QStringLiteral("late.docx"));
    QVERIFY(writeFile(path, 10));
    setCacheDriveFreeBytes(1 << 20);
    cloud->open();
    // Holds back every reply to this method, so the test decides when and in which order the two
    // uploads are answered.
    cloud->held = QStringList { QStringLiteral("uploadShareFile") };
    KShare19Logic *logic = makeLogic(QStringLiteral("f1"), path);
    readRecord(logic);

    // The link made for an uploaded document refreshes the cloud copy without waiting for it.
    logic->makeLinkForUploaded(1);
    // The upload is still unanswered, yet the logic is idle: nothing waits for this request.
    QTRY_COMPARE(cloud->heldRequests.size(), 1);
    QTRY_VERIFY(!logic->isBusy());

    logic->uploadAndShare(1, true, {}, {});
    QTRY_COMPARE(cloud->heldRequests.size(), 2);
    QVERIFY(logic->isBusy());
    // Counted while busy. The two calls after it must send nothing, and the same number later cuts
    // the list down to what follows the replies.
    const int seen = peer->requests().size();
    logic->makeLink(2);
    logic->getLinkInfo();
    QCOMPARE(peer->requests().size(), seen);

    // Its ids differ from the good ones, so taking this reply by mistake would show up as t-stale
    // in the state query.
    UploadShareFileResult stale;
    stale.fileId = "f-stale";
    stale.taskId = "t-stale";
    peer->reply(cloud->heldRequests.at(0), true, stale);
    // Set before the good reply, since that reply makes the logic ask for the file's state at
    // once. Status 1 ends the polling after one query.
    cloud->fileStates = QStringList { fileState(1, 100, 0, QString(), QStringLiteral("f1")) };
    UploadShareFileResult accepted;
    accepted.fileId = "f1";
    accepted.taskId = "t-good";
    peer->reply(cloud->heldRequests.at(1), true, accepted);
    QTRY_VERIFY(!logic->isBusy());
    const QStringList requests = cloud->requestTexts().mid(seen);
    QCOMPARE(requests,
        QStringList({ QStringLiteral("getFileState %1|false|true|t-good").arg(path),
            QStringLiteral("getLinkInfo u-7 f1") }));
}

// Without a file id the logic first asks the cloud for one by path. As none comes back, it sends a
// step=0 upload, which is only a check, and shows the no-link state.
void TestShare19Logic::emptyFileIdChecksTheUpload()
{
    const QString path = files.filePath(QStringLiteral("local.docx"));
    QVERIFY(writeFile(path, 10));
    KShare19Logic *logic = makeLogic(QString(), path);
    logic->getLinkInfo();
    QTRY_COMPARE(events, QStringList { "state 2" });
    QCOMPARE(cloud->requestTexts(),
        QStringList({ "getFileIdByFilePath " + path,
            QStringLiteral("uploadShareFile step=0 %1 size=0 viewOnly=0").arg(path) }));
}

// Each row must end in the logic's own checks, with no request sent.
void TestShare19Logic::uploadRefusedBeforeAnyRequest_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<qint64>("size");
    QTest::addColumn<qint64>("freeBytes");
    QTest::addColumn<QStringList>("events");

    // Error 1900 serves both for too little room and for no cache root.
    const QStringList full { "state 2", "state 10", "error 1900 " };
    QTest::newRow("empty file") << "empty.docx" << qint64(0) << qint64(1 << 20)
                                << QStringList { "state 2", "state 10", "error 1001 " };
    // The file has 977 bytes. With 1024 more that is 2001, one over the 2000 that are free,
    // although the file alone would fit.
    QTest::newRow("one byte over the free space")
        << "big.docx" << qint64(2000 - 1023) << qint64(2000) << full;
    // -1 tells the test not to state a drive at all.
    QTest::newRow("no cache root") << "big.docx" << qint64(10) << qint64(-1) << full;
    // The state query joins its fields with bars, so a bar in the path would shift them. This is
    // refused straight away, without the state 2 that the other rows show first.
    QTest::newRow("name the state query cannot carry")
        << "a|b.docx" << qint64(10) << qint64(1 << 20) << QStringList { "state 10", "error 29 " };
}

void TestShare19Logic::uploadRefusedBeforeAnyRequest()
{
    QFETCH(QString, name);
    QFETCH(qint64, size);
    QFETCH(qint64, freeBytes);
    const QString path = files.filePath(name);
    QVERIFY(writeFile(path, size));
    if (freeBytes >= 0)
        setCacheDriveFreeBytes(freeBytes);
    KShare19Logic *logic = makeLogic(QStringLiteral("f1"), path);
    // The refusal comes within this call, so events are compared without waiting.
    logic->uploadAndShare(1, true, {}, {});
    QTEST(events, "events");
    QVERIFY(peer->requests().isEmpty());
    QVERIFY(!logic->isBusy());
}

// Expected requests leave out the upload itself, which the test adds in front. The %1 in them is
// the file's path, known only there.
void TestShare19Logic::uploadPollFollowsTheFileState_data()
{
    QTest::addColumn<QStringList>("states");
    QTest::addColumn<bool>("loggedIn");
    QTest::addColumn<QStringList>("requests");
    QTest::addColumn<QStringList>("events");

    const QString poll = QStringLiteral("getFileState %1|false|true|t1");
    // Status 4 reports progress and leads to another query; status 1 ends the polling. The
    // finished state names file f9, so the link is read for f9 and not for the f1 the logic
    // started with.
    QTest::newRow("uploading, then done")
        << QStringList { fileState(4, 40), fileState(1, 100, 0, QString(), "f9") } << true
        << QStringList { poll, poll, "getLinkInfo u-7 f9" }
        << QStringList { "progress 40", copiedDocument, "state 9" };
    // Status 6 stops the polling, and its code and message are shown unchanged.
    QTest::newRow("failed upload")
        << QStringList { fileState(6, 0, 32, "full") } << true << QStringList { poll }
        << QStringList { "state 10", "error 32 full" };
    // A value with too few fields is dropped whole: state 2 and then a plain upload error, after
    // one query.
    QTest::newRow("twelve fields is no state")
        << QStringList { emptyFields(12).join(QLatin1Char('|')) } << true << QStringList { poll }
        << QStringList { "state 2", "state 10", "error 0 " };
    // The value itself says the upload is done, but it does not count while the user is not logged
    // in.
    QTest::newRow("not logged in is no state")
        << QStringList { fileState(1, 100) } << false << QStringList { poll }
        << QStringList { "state 2", "state 10", "error 0 " };
}

void TestShare19Logic::uploadPollFollowsTheFileState()
{
    QFETCH(QStringList, states);
    QFETCH(bool, loggedIn);
    QFETCH(QStringList, requests);
    const QString path = files.filePath(QStringLiteral("poll.docx"));
    QVERIFY(writeFile(path, 10));
    setCacheDriveFreeBytes(1 << 20);
    cloud->open();
    // The key 1 is the step the request carries as step=1; the reply holds the file id and the
    // task id that the queries then use.
    cloud->uploadReplies.insert(1, { "f9", "t1" });
    cloud->fileStates = states;
    cloud->loggedIn = loggedIn;
    KShare19Logic *logic = makeLogic(QStringLiteral("f1"), path);
    logic->uploadAndShare(1, true, {}, {});
    QTRY_VERIFY(!events.isEmpty() && !logic->isBusy());
    QStringList expected {
        QStringLiteral("uploadShareFile step=1 %1 size=0 viewOnly=1").arg(path)
    };
    // Texts without a %1 stay as they are.
    for (const QString &request : qAsConst(requests))
        expected << request.arg(path);
    QTRY_COMPARE(cloud->requestTexts(), expected);
    QTEST(events, "events");
}

// The requests start after the upload and its one state query. Each row closes the link to
// outsiders between two reads before it adds anybody.
void TestShare19Logic::membersAfterUpload_data()
{
    QTest::addColumn<QStringList>("readIds");
    QTest::addColumn<QStringList>("writeIds");
    QTest::addColumn<QStringList>("requests");
    QTest::addColumn<QStringList>("events");
    const QString read = QStringLiteral("getLinkInfo u-7 f1");
    const QString closeLink = QStringLiteral("cancelLink u-7 g1 f1");

    QTest::newRow("viewers, then editors, then a refresh")
        << QStringList { "r1" } << QStringList { "w1" }
        << QStringList { read, closeLink, read, "editLinkMember s1 type=0 r1 read",
               "editLinkMember s1 type=0 w1 write" }
        << QStringList { "state 8" };
    // With no viewers the link's own state is shown first, then state 8 after the editors; with
    // viewers only state 8 appears.
    QTest::newRow("only editors: the link shows before the refresh")
        << QStringList() << QStringList { "w1" }
        << QStringList { read, closeLink, read, "editLinkMember s1 type=0 w1 write" }
        << QStringList { "state 9", "state 8" };
    QTest::newRow("nobody to add shows the link")
        << QStringList() << QStringList() << QStringList { read, closeLink, read }
        << QStringList { "state 9" };
}

void TestShare19Logic::membersAfterUpload()
{
    QFETCH(QStringList, readIds);
    QFETCH(QStringList, writeIds);
    QFETCH(QStringList, requests);
    const QString path = files.filePath(QStringLiteral("members.docx"));
    QVERIFY(writeFile(path, 10));
    setCacheDriveFreeBytes(1 << 20);
    cloud->open();
    cloud->uploadReplies.insert(1, { "f1", "t1" });
    // Done at the first query, so exactly two requests, the upload and one getFileState, come
    // before the part that is compared.
    cloud->fileStates = QStringList { fileState(1, 100, 0, QString(), "f1") };
    KShare19Logic *logic = makeLogic(QStringLiteral("f1"), path);
    // Type 3 is the members-only choice, which is why the expected requests contain cancelLink.
    logic->uploadAndShare(3, true, readIds, writeIds);
    QTRY_VERIFY(!logic->isBusy());
    QTRY_COMPARE(cloud->requestTexts().mid(2), requests);
    QTEST(events, "events");
    // Nothing follows the last step.
    QTest::qWait(50);
    QTEST(events, "events");
    QCOMPARE(cloud->requestTexts().mid(2), requests);
}

void TestShare19Logic::newDocumentUpload_data()
{
    QTest::addColumn<TextMap>("testReply");
    QTest::addColumn<QStringList>("events");

    // Code 15 in the reply to the check does not stop the upload; 19 does, and its errormsg
    // reaches the user.
    QTest::newRow("code 15 goes on")
        << TextMap { { "code", "15" } }
        << QStringList { "tip 0 Link permission now is update to Friend editable", "state 9" };
    QTest::newRow("refused with its message") << TextMap { { "code", "19" },
        { "errormsg", "too big" } } << QStringList { "state 10", "error 19 too big" };
    // A code that is not a number cannot be judged, so it is replaced by error 1000 with no
    // message.
    QTest::newRow("no numeric code is an upload error")
        << TextMap { { "code", "ok" } } << QStringList { "state 10", "error 1000 " };
}

// Shares a document that has never been saved: it has a bare name but no file and no cloud id. The
// check, the upload into the cache, the lookup of the new id and the making of the link follow one
// another.
void TestShare19Logic::newDocumentUpload()
{
    QFETCH(TextMap, testReply);
    const QString cache = files.filePath(QStringLiteral("cache/Book1.xlsx"));
    cloud->testUploadReply = testReply;
    // The reply to step 2 has no file id, only task t2 and the cache path. The finished state
    // below has none either, so the id f1 must come from getFileIdByFilePath.
    cloud->uploadReplies.insert(2, { QString(), "t2", "0", cache });
    cloud->fileStates = QStringList { fileState(1, 100) };
    cloud->fileIdForPath = QStringLiteral("f1");
    KShare19Logic *logic = makeLogic(
        QString(), QStringLiteral("Book1"), QStringLiteral("tabo"), QStringLiteral("Book1"));
    // The path is only the name Book1, to which the logic has added .xlsx for this app.
    QVERIFY(logic->localFileIsMissing());
    QCOMPARE(logic->documentPath(), QStringLiteral("Book1.xlsx"));
    logic->testUpload(2, {}, {});
    // A tip comes before the final state, so a last event that is a tip means the chain is still
    // running.
    QTRY_VERIFY(!events.isEmpty() && !events.last().startsWith(QLatin1String("tip")));
    QTEST(events, "events");
    // Refused rows end here, as they have no chain to compare.
    if (events.last() != QLatin1String("state 9"))
        return;
    QCOMPARE(cloud->requestTexts(),
        QStringList({ "testUpload ||Book1.xlsx|-1",
            "uploadShareFile step=2 Book1.xlsx size=8155 viewOnly=0 pid",
            "notifyAllClientActionsMap currentFilePath=Book1.xlsx;fileCachePath=" + cache
                + ";isNewFile=1;tabId=5;taskId=t2",
            QStringLiteral("getFileState %1|false|true|t2").arg(cache),
            "getFileIdByFilePath " + cache, "makeLinkV3 f1 keep", "getLinkInfo u-7 f1",
            "changeLinkSetting s1 range=anyone permission=write period=", "getLinkInfo u-7 f1" }));
    // From now on the document is the cached file, no longer the bare name.
    QCOMPARE(logic->documentPath(), cache);
}

// The same code gives different texts by user type: 19 and 32 offer an upgrade link to types 12
// and 39, but only state the limit to 40 and 41.
void TestShare19Logic::errorReport_data()
{
    QTest::addColumn<int>("code");
    QTest::addColumn<QString>("message");
    QTest::addColumn<int>("userType");
    QTest::addColumn<QString>("html");

    // Each plain part has a span of its own, so the link between two parts keeps its own colour.
    const QString span = QStringLiteral("<span style=\"color:#FFA465\">%1</span>");
    QTest::newRow("19 may upgrade") << 19 << "" << 12
                                    << span.arg("File size limit,")
            + "<a href=\"vip_maxsize\"><font color=\"#5087E5\">please upgrade vip</font></a>"
            + span.arg(" then can upload bigger file.");
    QTest::newRow("19 at the top") << 19 << "" << 40 << span.arg("File size is too big");
    QTest::newRow("32 may upgrade") << 32 << "" << 39
                                    << span.arg("Drive space not enough,")
            + "<a href=\"vip_space\"><font color=\"#5087E5\">please upgrade vip</font></a>"
            + span.arg(" to get more upload space.");
    QTest::newRow("32 at the top")
        << 32 << "" << 41 << span.arg("Drive space not enough, please clean some file then retry");
    // The text is put into HTML, so the cloud's brackets, ampersand and quotes must be escaped or
    // they would be read as markup.
    QTest::newRow("server message is text, not markup")
        << 77 << "<b>bad</b> & \"x\"" << 0
        << span.arg("&lt;b&gt;bad&lt;/b&gt; &amp; &quot;x&quot;");
    QTest::newRow("no message") << 77 << "" << 0 << span.arg("Network error, please retry");
    QTest::newRow("permission error")
        << -1 << "Operation permission error" << 0 << span.arg("Operation permission error");
}

void TestShare19Logic::errorReport()
{
    QFETCH(int, code);
    QFETCH(QString, message);
    QFETCH(int, userType);
    QTEST(KShare19ErrorReport::forCode(code, message, userType, QStringLiteral("Drive")).html(),
        "html");
}

// The entry is what follows the colon in the app text, and it alone picks the number in the
// suffix; an entry that matches nothing gets 101, the same as none.
void TestShare19Logic::linkUrlSuffix_data()
{
    QTest::addColumn<QString>("app");
    QTest::addColumn<QString>("entry");
    QTest::addColumn<QString>("suffix");

    QTest::newRow("no entry") << "orvix:"
                              << ""
                              << "?f=101";
    QTest::newRow("task panel") << "orvix:TaskPanel"
                                << "TaskPanel"
                                << "?f=111";
    QTest::newRow("top right share") << "orvix:topRightShare"
                                     << "topRightShare"
                                     << "?f=111";
    QTest::newRow("new file closed") << "tabo:newFileClose"
                                     << "newFileClose"
                                     << "?f=121";
    QTest::newRow("cloud disk") << "orvix:cloudDiskTopBarClick"
                                << "cloudDiskTopBarClick"
                                << "?f=151";
    // Matched by its beginning, so what follows orvixbox does not matter.
    QTest::newRow("box prefix") << "orvix:orvixbox_panel"
                                << "orvixbox_panel"
                                << "?f=161";
    // Matching respects letter case: taskpanel gets 101 where TaskPanel gets 111.
    QTest::newRow("other letter case") << "orvix:taskpanel"
                                       << "taskpanel"
                                       << "?f=101";
    QTest::newRow("no colon: all is entry") << "TaskPanel"
                                            << "TaskPanel"
                                            << "?f=111";
}

void TestShare19Logic::linkUrlSuffix()
{
    QFETCH(QString, app);
    KShare19Logic *logic = makeLogic(QStringLiteral("f1"), QString(), app);
    QTEST(logic->entryName(), "entry");
    QTEST(logic->linkUrlSuffix(), "suffix");
}

// The app picks the extension: tabo gives .xlsx, DEKK .pptx and others .docx. A name that already
// ends in it is left alone.
void TestShare19Logic::newDocumentNameKeepsOneExtension_data()
{
    QTest::addColumn<QString>("app");
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("pdfOnly");
    QTest::addColumn<QString>("settled");

    QTest::newRow("spreadsheet") << "tabo:TaskPanel"
                                 << "Book1" << false << "Book1.xlsx";
    QTest::newRow("already named") << "tabo"
                                   << "Book1.xlsx" << false << "Book1.xlsx";
    QTest::newRow("presentation") << "DEKK"
                                  << "Deck" << false << "Deck.pptx";
    QTest::newRow("writer by default") << "orvix"
                                       << "Doc1" << false << "Doc1.docx";
    QTest::newRow("PDF-only installation keeps the name") << "tabo:TaskPanel"
                                                          << "Book1" << true << "Book1";
}

void TestShare19Logic::newDocumentNameKeepsOneExtension()
{
    QFETCH(QString, app);
    QFETCH(QString, name);
    QFETCH(bool, pdfOnly);
    // Set only around the constructor, which is where the name is settled. It is put back before
    // the checks, because a failing check leaves the function and would keep the flag set for
    // later tests.
    hux::kcmc::setForTest("OnlyFocusOnPDF", "support", pdfOnly);
    KShare19Logic *logic = makeLogic(QString(), name, app, name);
    hux::kcmc::setForTest("OnlyFocusOnPDF", "support", false);
    QTEST(logic->documentName(), "settled");
    QTEST(logic->documentPath(), "settled");
}

void TestShare19Logic::copyLinkText()
{
    cloud->open();
    cloud->checkCode = QStringLiteral("k3x9");
    cloud->fileName = QStringLiteral("photo.png");
    KShare19Logic *logic = makeLogic(
        QStringLiteral("f1"), QString(), QStringLiteral("orvix:"), QStringLiteral("photo.png"));
    readRecord(logic);
    // Reading an open link already copies it, so without this the text could come from
    // readRecord() and not from copyLink().
    QApplication::clipboard()->clear();
    logic->copyLink();
    // The suffix is 101 because the app text "orvix:" has no entry. File name and access code
    // follow on lines of their own, separated by CR LF.
    QCOMPARE(QApplication::clipboard()->text(),
        QStringLiteral("https://srv.example/l/s1?f=101\r\n[File] photo.png\r\n[password] k3x9"));
    QCOMPARE(events,
        QStringList { "tip 0 File link and password had copyed, you can send it directly." });
}

void TestShare19Logic::createdMessageNamesTheLink()
{
    KShare19Logic *logic = makeLogic();
    readRecord(logic);
    // Arms the message for one created link. The cloud has no link yet, so makeLink() below really
    // creates one.
    logic->setNotifyHostOnCreate(true);
    // Answers the message, since a reply that nobody waits for is what this test wants to see pass
    // without a warning.
    peer->onMethod("orvixBoxAsynCommandLine",
        [](FakeNuboPeer &p, const FakeNuboPeer::Request &r) { p.replyRpc(r, true, {}); });
    const IpcWarnings warnings;
    logic->makeLink(1);
    QTRY_VERIFY(!logic->isBusy());
    QTRY_VERIFY(cloud->requestTexts().filter("orvixBoxAsynCommandLine").size() == 1);
    // Nothing waits for the message's reply, so answering it prints no warning.
    QCOMPARE(IpcWarnings::texts(), QStringList());
    // Drops the method name before the first space and keeps the rest, spaces included.
    const QString line
        = cloud->requestTexts().filter("orvixBoxAsynCommandLine").first().section(' ', 1);
    const QString prefix = QStringLiteral("/InsertLinkCreateDocMsg_NewShare=");
    QVERIFY(line.startsWith(prefix));
    // The payload is Base64 of UTF-8 text: file id, file name, group id and link, joined by four @
    // signs. The link has no suffix here, unlike the copied text.
    QCOMPARE(QString::fromUtf8(QByteArray::fromBase64(line.mid(prefix.size()).toLatin1())),
        QStringLiteral("f1@@@@plan.docx@@@@g1@@@@https://srv.example/l/s1"));
    // Once per arming.
    logic->changeShareType(2);
    QTRY_VERIFY(!logic->isBusy());
    QCOMPARE(cloud->requestTexts().filter("orvixBoxAsynCommandLine").size(), 1);
}

void TestShare19Logic::qrCodeReadsBackAsTheLink()
{
    KShare19Logic *logic = makeLogic();
    // Neither a missing record nor a record without a link may give a picture; the second case is
    // checked after the read.
    QVERIFY(logic->qrCodePixmap().isNull());
    readRecord(logic);
    QVERIFY2(logic->qrCodePixmap().isNull(), "no link, no picture");
    logic->makeLink(1);
    QTRY_VERIFY(!logic->isBusy() && logic->linkInfo()->sid == QLatin1String("s1"));
    const QPixmap picture = logic->qrCodePixmap();
    QCOMPARE(picture.size(), QSize(96, 96));
    const QString png = files.filePath(QStringLiteral("qr.png"));
    QVERIFY(picture.save(png, "PNG"));
    QProcess reader;
    // zbarimg must be installed. With --raw it prints the decoded text alone, without the code's
    // type in front, and trimmed() removes the line end.
    reader.start(QStringLiteral("zbarimg"), { QStringLiteral("--raw"), QStringLiteral("-q"), png });
    QVERIFY(reader.waitForFinished(10000));
    QCOMPARE(QString::fromUtf8(reader.readAllStandardOutput()).trimmed(), logic->linkInfo()->url);
}

// Written out instead of a QTEST macro because the logic needs a KCoreApplication with a domain
// manager set before any test runs. qExec() returns the number of failed tests, which becomes the
// exit code.
int main(int argc, char **argv)
{
    KCoreApplication application(argc, argv);
    KDomainMgr domains;
    application.setDomainMgr(&domains);
    TestShare19Logic test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_share19logic.moc"
