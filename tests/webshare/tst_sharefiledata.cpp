/*
 * Plays both neighbours of MarloJsHandler, a web page that calls it and a peer process that
 * receives its requests, and checks what each of them gets to see. A typical test stores a file
 * record in the handler, lets the page call a bridge method, answers the requests at the peer,
 * then compares the page's answers and upload events. init builds a new folder, peer, container
 * and handler for each row. The login cache, the privileges file and the switch that cuts the
 * connection lie outside these objects, so they are reset between rows. Scripted peer replies must
 * be registered before the page call that needs them.
 */
#include "webshare/marlojshandler.h"
#include "support/fakenubopeer.h"
#include "support/pagefixtures.h"

#include "core/ksharefileinfo.h"
#include "hux/huxdirs.h"
#include "hux/kcmc.h"
#include "ipc/knuboipcclient.h"
#include "nuboipc/nuboipc.h"
#include "win/hosthome.h"
#include "zeqlite/kcoreapplication.h"
#include "zeqlite/kdcinfoc.h"
#include "zeqlite/knuboipclogincache.h"
#include "zeqlite/kxfakewebpage.h"
#include "zeqlite/kxwebviewcontainer.h"
#include "zeqlite/zeqlitesupport.h"

#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSettings>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

#include "nubo_types.h"

namespace {

// init registers the handler under this name and the page calls address it by the same name, so
// both sides must use this constant.
const QString bridgeName = QStringLiteral("clientAPI");
const QString uploadEvent = QStringLiteral("uploadRoamingFileEvent");

// The bridge's waits, shortened: the same sequences run in a fraction of the shipped time.
const int pollIntervalMs = 25;
// Must stay well below noProgressLimitMs: with 150 and 700 several queries can time out one after
// the other before the poll gives up, which pollAlwaysEnds relies on.
const int replyTimeoutMs = 150;
// The poll's bound without news of the upload, shortened alike.
const int noProgressLimitMs = 700;
// Long enough for ten polls: a poll that should have stopped would have been seen.
const int quietMs = 10 * pollIntervalMs;

// The switch is a value in an ini file, so it acts on whoever reads that file and stays in force
// after the test that set it. cleanup turns it off again.
void cutIpc(bool cut)
{
    // A settings object of its own is opened for each change, and sync writes the value out at
    // once instead of leaving it in memory.
    QSettings settings(win::hostHomeFile(QStringLiteral("hostconfig.ini")), QSettings::IniFormat);
    settings.setValue(QStringLiteral("nuboipc/absent"), cut);
    settings.sync();
}

// "k=v;k=v" as a map of texts.
QMap<QString, QString> pairsOf(const QString &text)
{
    // An empty text gives an empty map, and of two equal keys the later one wins.
    QMap<QString, QString> map;
    for (const QString &entry : text.split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
        // Only the first equals sign splits, so a value may contain more of them, and "fileId="
        // gives an empty value. An entry without the sign becomes both key and value, because
        // left(-1) and mid(0) each return the whole text.
        const int equals = entry.indexOf(QLatin1Char('='));
        map.insert(entry.left(equals), entry.mid(equals + 1));
    }
    return map;
}

// A roaming-state reply written as "k=v;..."; the keys "ok" and "code" set the reply's flag and
// result code, every other key goes into its map.
void replyRoaming(FakeNuboPeer &peer, const FakeNuboPeer::Request &request, const QString &text)
{
    // take removes the two control keys, so they cannot leak into the result map. For example
    // "ok=false;status=1;fileId=f-8" sends the flag false, code 0 and a map with just status and
    // fileId.
    QMap<QString, QString> pairs = pairsOf(text);
    // A missing "ok" yields an empty text, which differs from "false", so replies count as
    // successful unless the row says otherwise. A missing "code" becomes 0 in the same way.
    const bool ok = pairs.take(QStringLiteral("ok")) != QLatin1String("false");
    NuboIpcResult result;
    result.code = pairs.take(QStringLiteral("code")).toInt();
    for (auto it = pairs.cbegin(); it != pairs.cend(); ++it)
        result.result[it.key().toStdString()] = it.value().toStdString();
    peer.reply(request, ok, result);
}

// Gives each argument as "key=value" in the order in which the map is walked. The tests compare
// the whole list, so an extra or missing argument fails too, and their expected entries are
// written sorted by key.
QStringList argMapOf(const FakeNuboPeer &peer, const FakeNuboPeer::Request &request)
{
    QStringList entries;
    for (const auto &entry : peer.decode<orvix::nubo::NuboIpcArg>(request).argMap)
        entries << QString::fromStdString(entry.first + "=" + entry.second);
    return entries;
}

// One event as "state:fileId:progress".
QStringList uploadStates(KxFakeWebPage *page)
{
    // A field the event lacks reads as 0 or as an empty text, so "5::0" stands for state 5 with
    // neither a file id nor any progress.
    QStringList states;
    for (const QJsonValue &value : page->events(uploadEvent)) {
        const QJsonObject event = value.toObject();
        states << QStringLiteral("%1:%2:%3")
                      .arg(event.value(QStringLiteral("uploadState")).toInt())
                      .arg(event.value(QStringLiteral("fileId")).toString())
                      .arg(event.value(QStringLiteral("progress")).toInt());
    }
    return states;
}

// The cloud root chooses the upload road that the tests see: with a root that contains the
// document the handler sends "wakupUpload" and polls with "getFileState", with an empty one it
// uses the roaming methods. An empty user type leaves the entry out altogether.
void logIn(const QString &cloudRoot, const QString &userType)
{
    KNuboIpcLoginCache login;
    login.isLogined = true;
    login.userId = QStringLiteral("u-1");
    login.cloudRootFolder = cloudRoot;
    if (!userType.isEmpty())
        login.others.insert(QStringLiteral("userType"), userType);
    // A failed QVERIFY returns from this helper only. The calling test runs on, although it is
    // already marked as failed.
    QVERIFY(saveLoginCache(login));
}

// One row of fileDataRoads, kept in a struct so that it travels through a single test column. The
// rows fill it by position, so a new field or a changed order has to be carried into each of them.
struct FileDataRow
{
    // The id the record holds before the page asks. Together with withPath it decides whether the
    // state query comes first.
    QString recordFileId;
    bool withPath;
    // The roaming-state reply; empty when the road asks for the file information at once.
    QString stateReply;
    // The file-information request expected next; empty when the answer comes without one.
    QString fileInfoArgument;
    // The id expected in the answer to the page, which can differ from the one left in the record.
    QString answerFileId;
    // The record's "fileId/groupId" once the page has its answer.
    QString recordAfter;
};

} // namespace

// QFETCH needs the struct to be a known meta type. The macro specialises a Qt template, so it has
// to stand at global scope, outside the unnamed namespace.
Q_DECLARE_METATYPE(FileDataRow)

class TestShareFileData : public QObject
{
    Q_OBJECT

private slots:
    // QtTest finds these slots by name: initTestCase runs once, init and cleanup run around each
    // data row, and a slot ending in "_data" supplies the rows for the slot without that ending.
    void initTestCase();
    void init();
    void cleanup();

    void stateText_data();
    void stateText();
    void fileDataRoads_data();
    void fileDataRoads();
    void fileDataAlwaysAnswered_data();
    void fileDataAlwaysAnswered();
    void fileDataWhileStateRequestInFlight();
    void lostStateReplyIsAskedAgain();
    void cloudIdStartsUploadOfLocalCopy();
    void uploadRequest_data();
    void uploadRequest();
    void roamingUploadStates_data();
    void roamingUploadStates();
    void storedSizeLimitIsUsed();
    void longQueueAsksForUploadRightNow();
    void cloudCacheUploadStates_data();
    void cloudCacheUploadStates();
    void pollAlwaysEnds_data();
    void pollAlwaysEnds();
    void pathTheStateQueryCannotCarry();
    void preloadReportIsPosted_data();
    void preloadReportIsPosted();
    void createEnterpriseEntryWithHostCapability();

private:
    // The result is a plain value, so a test can change its copy before handing it to the handler.
    KShareFileInfo localRecord(qint64 size = 0) const;
    // Starts the page's upload and answers the state polls with the given replies in turn;
    // later polls get a reply that changes nothing. Gives the number of those later polls seen
    // within a second after the last event arrived.
    void runUpload(const QStringList &replies, int expectedEvents, const QString &pollMethod,
        int *laterPollsSeen = nullptr);

    // Owns the directory with the test document; destroying it deletes both, so documentPath is
    // usable only while this is set.
    std::unique_ptr<QTemporaryDir> folder;
    std::unique_ptr<FakeNuboPeer> peer;
    std::unique_ptr<KxWebViewContainer> container;
    // Not owned here. It is created with the container as its constructor argument, and cleanup
    // clears the pointer once the container is gone.
    MarloJsHandler *handler = nullptr;
    QString documentPath;
};

void TestShareFileData::initTestCase()
{
    // The client takes the library in use once per process: before any row cuts it off.
    QVERIFY(KNuboIpcClient::instance()->initIpc());
}

// Clears what an earlier row may have left on disk before it builds the new objects, so the result
// of a row does not depend on the rows before it.
void TestShareFileData::init()
{
    QVERIFY(saveLoginCache(KNuboIpcLoginCache()));
    // A limit left by storedSizeLimitIsUsed would change other rows: a document one byte over 1
    // GiB would be reported with state 6 where roamingUploadStates expects 8.
    QFile::remove(win::hostHomeFile(QStringLiteral("member/privileges.ini")));
    folder = std::make_unique<QTemporaryDir>();
    documentPath = folder->filePath(QStringLiteral("Plan.docx"));
    QFile document(documentPath);
    QVERIFY(document.open(QIODevice::WriteOnly));
    // This text is exactly twelve bytes long, the size fileDataRoads expects when the record
    // itself names none.
    document.write("twelve bytes");
    // Closing flushes the bytes, so the handler finds the full size on disk.
    document.close();

    peer = std::make_unique<FakeNuboPeer>();
    // Each row begins with a cloud that answers: a time-out in the row before is forgotten.
    QVERIFY(peer->answersAgain());
    container = std::make_unique<KxWebViewContainer>();
    handler = new MarloJsHandler(container.get());
    // Only the first two waits are given here; pollAlwaysEnds calls this again with the third one,
    // the limit without progress.
    handler->setTiming({ pollIntervalMs, replyTimeoutMs });
    // The handler is in place before the browser is created, and the load is reported as finished
    // before a test makes its first call.
    container->setJavaScriptObject(bridgeName, handler);
    container->createBrowser(PageFixtures::sharePage());
    container->fakePage()->finishLoad(true);
}

// QtTest runs this after a failed row as well, so an early return from a test does not leave the
// connection cut for the rows that follow.
void TestShareFileData::cleanup()
{
    cutIpc(false);
    // The container goes first, while the peer still exists, and the folder goes last because the
    // objects before it work with the document in it.
    container.reset();
    handler = nullptr;
    peer.reset();
    folder.reset();
}

// Describes the document that init wrote, without any file id. With the default size of 0 the
// handler has to take the size from the file; the upload rows pass a size to reach the limit
// checks without creating a huge file.
KShareFileInfo TestShareFileData::localRecord(qint64 size) const
{
    KShareFileInfo record;
    record.fileName = QStringLiteral("Plan.docx");
    record.filePath = documentPath;
    record.fileSize = size;
    record.appName = QStringLiteral("orvix");
    record.isLocalFile = true;
    return record;
}

// "fields" is the number of texts in the input and "keys" the number of map entries expected. The
// rows sit on both sides of the two thresholds, 13 and 25.
void TestShareFileData::stateText_data()
{
    QTest::addColumn<int>("fields");
    QTest::addColumn<int>("keys");
    QTest::addColumn<QString>("fileId");
    // Twelve texts give no entry at all, not twelve: a group is read whole or left out. In the
    // same way 24 texts still give just the first 13.
    QTest::newRow("too short") << 12 << 0 << "";
    QTest::newRow("the first group only") << 13 << 13 << "";
    QTest::newRow("one short of the second group") << 24 << 13 << "";
    QTest::newRow("both groups") << 25 << 25 << "f15";
    QTest::newRow("extra fields are not read") << 30 << 25 << "f15";
}

// Builds a text whose fields carry their own position, so a value in the map shows which field it
// was read from: "f15" under "fileId" is the fifteenth.
void TestShareFileData::stateText()
{
    QFETCH(int, fields);
    QFETCH(int, keys);
    QFETCH(QString, fileId);
    QStringList parts;
    for (int i = 0; i < fields; ++i)
        parts << QStringLiteral("f%1").arg(i + 1);
    // Makes the second field empty, so the input starts "f1||f3". If empty parts were dropped, 13
    // fields would count as 12 and the map would be empty, and with more fields the later values
    // would slide to the wrong keys.
    parts[1].clear();
    const QMap<QString, QString> map = MarloJsHandler::parseFileStateText(parts.join('|'));
    QCOMPARE(map.size(), keys);
    QCOMPARE(map.value(QStringLiteral("fileId")), fileId);
    // The short row has an empty map, so there are no values to look at.
    if (keys > 0) {
        QCOMPARE(map.value(QStringLiteral("status")), QStringLiteral("f1"));
        // Empty fields keep their place.
        QVERIFY(map.contains(QStringLiteral("progress")));
        QCOMPARE(map.value(QStringLiteral("error_code")), QStringLiteral("f7"));
        QCOMPARE(map.value(QStringLiteral("fileVersion")), QStringLiteral("f13"));
    }
    if (keys == 25)
        QCOMPARE(map.value(QStringLiteral("fileVersionTime")), QStringLiteral("f25"));
}

// An empty state reply marks the rows in which the handler asks for the file information straight
// away: the record has an id, or it has no path to ask the state for. In the other rows the state
// reply decides whether that second request follows.
void TestShareFileData::fileDataRoads_data()
{
    QTest::addColumn<FileDataRow>("row");

    QTest::newRow("cloud id known")
        << FileDataRow { "f-1", true, "", R"({"fileId":"f-1"})", "f-1", "f-1/" };
    // With neither id nor path the request still goes out, carrying an empty id, and the page gets
    // an answer with an empty id back.
    QTest::newRow("no id and no path")
        << FileDataRow { "", false, "", R"({"fileId":""})", "", "/" };
    // The full road: the state reply names f-8 and g-8, the file information is asked for f-8, and
    // both ids end up in the record.
    QTest::newRow("roaming: in the cloud") << FileDataRow { "", true,
        "status=1;fileId=f-8;fileSize=12;lastModify=1700000100;groupID=g-8", R"({"fileId":"f-8"})",
        "f-8", "f-8/g-8" };
    // The failed flag outweighs the rest of the reply: status 1 and an id are present, yet no file
    // information is requested and the record stays without ids.
    QTest::newRow("roaming: failed reply")
        << FileDataRow { "", true, "ok=false;status=1;fileId=f-8", "", "", "/" };
    QTest::newRow("roaming: not uploaded")
        << FileDataRow { "", true, "status=0;fileId=", "", "", "/" };
    // A non-zero code in a reply that is otherwise successful still lets the file information be
    // asked for f-8, and the page gets that id. The record, however, takes over neither id, hence
    // "/".
    QTest::newRow("roaming: in the cloud but a refused reply") << FileDataRow { "", true,
        "code=3;status=1;fileId=f-8", R"({"fileId":"f-8"})", "f-8", "/" };
}

// Follows one getFileData call from the page to its answer. The state request, where there is one,
// is checked and answered by hand; the file-information request is answered by the callback.
void TestShareFileData::fileDataRoads()
{
    QFETCH(FileDataRow, row);

    KShareFileInfo record = localRecord();
    record.fileId = row.recordFileId;
    if (!row.withPath)
        record.filePath.clear();
    handler->setFileInfo(record);
    // The reply repeats the id it was asked for, so the id that reaches the page shows which id
    // the handler sent. State requests have no callback here and wait for the manual reply below.
    peer->onMethod(
        QStringLiteral("getFileInfo"), [](FakeNuboPeer &p, const FakeNuboPeer::Request &r) {
            const QString id = PageFixtures::objectOf(r.args.value(0))
                                   .value(QStringLiteral("fileId"))
                                   .toString();
            p.replyRpc(r, true,
                { { "result", QStringLiteral(R"({"fileId":"%1","fileSize":12})").arg(id) } });
        });

    KxFakeWebPage *page = container->fakePage();
    const QString callId = page->call(bridgeName, QStringLiteral("getFileData"));
    QVERIFY(peer->waitForRequests(1));
    const FakeNuboPeer::Request first = peer->requests().first();
    if (!row.stateReply.isEmpty()) {
        QCOMPARE(first.ipcMethod(), QStringLiteral("getRoamingFileStateEx"));
        QCOMPARE(first.replySlot, QStringLiteral("onGetRoamingFileState"));
        QCOMPARE(argMapOf(*peer, first),
            (QStringList { "filePath=" + documentPath, "ignoreDown=false",
                "processId=" + QString::number(QCoreApplication::applicationPid()),
                "updateNewVersion=false" }));
        replyRoaming(*peer, first, row.stateReply);
    }
    QTRY_COMPARE(page->answersTo(callId).size(), 1);
    QTest::qWait(20); // Proves that no file-information request follows the answer.

    // Collecting the arguments instead of counting checks two things at once: how many requests
    // went out and what they asked for. Joining them makes an unexpected second argument visible
    // too.
    QStringList fileInfoRequests;
    for (const FakeNuboPeer::Request &request : peer->requests()) {
        if (request.method == QLatin1String("getFileInfo"))
            fileInfoRequests << request.args.join('|');
    }
    QCOMPARE(fileInfoRequests,
        row.fileInfoArgument.isEmpty() ? QStringList() : QStringList { row.fileInfoArgument });
    const QJsonObject data
        = page->answersTo(callId).first().value.toObject().value("result").toObject();
    QCOMPARE(data.value(QStringLiteral("fileId")).toString(), row.answerFileId);
    // Without a cloud id the answer describes the local file, so these fields are checked just for
    // rows that have a path.
    if (row.answerFileId.isEmpty() && row.withPath) {
        QCOMPARE(data.value(QStringLiteral("fileExists")).toBool(), true);
        // The size comes from the file on disk when the record has none.
        QCOMPARE(data.value(QStringLiteral("fileSize")).toInt(), 12);
    }
    // Read after the answer, because the road itself may write the ids into the record.
    const KShareFileInfo after = handler->currentFileInfo();
    QCOMPARE(after.fileId + '/' + after.groupId, row.recordAfter);
}

// Own codes are negative: -1 for a request that was not sent, -2 for no reply in time, -3 for a
// failed file-information reply and -4 for a failed state reply. A positive code is the one the
// cloud gave, such as 7 from the result text or 6 from the code of the state reply.
void TestShareFileData::fileDataAlwaysAnswered_data()
{
    QTest::addColumn<bool>("roaming");
    // "cut": the request cannot be sent; "none": no reply comes in time; else the reply as
    // "ok|result text" for the file information or a roaming-state text.
    QTest::addColumn<QString>("reply");
    QTest::addColumn<QString>("answerFileId");
    QTest::addColumn<int>("errorCode");

    QTest::newRow("information: request not sent") << false << "cut"
                                                   << "" << -1;
    QTest::newRow("information: no reply") << false << "none"
                                           << "" << -2;
    QTest::newRow("information: failed reply") << false << "false|"
                                               << "" << -3;
    QTest::newRow("information: reply with the cloud's own error")
        << false << R"(true|{"error_code":7,"error_msg":"gone"})"
        << "" << 7;
    QTest::newRow("information: good reply") << false << R"(true|{"fileId":"f-1"})"
                                             << "f-1" << 0;
    QTest::newRow("state: request not sent") << true << "cut"
                                             << "" << -1;
    QTest::newRow("state: no reply") << true << "none"
                                     << "" << -2;
    // Not being in the cloud is an ordinary result and no error, so the code is 0 and no message
    // is expected.
    QTest::newRow("state: not in the cloud") << true << "status=0"
                                             << "" << 0;
    QTest::newRow("state: failed reply") << true << "ok=false;status=0"
                                         << "" << -4;
    // The id in a failed reply must not reach the page, so the expected answer id is empty
    // although the reply names f-8.
    QTest::newRow("state: failed reply naming a cloud id") << true << "ok=false;status=1;fileId=f-8"
                                                           << "" << -4;
    QTest::newRow("state: reply with the cloud's own error") << true << "code=6;status=0"
                                                             << "" << 6;
}

// Sends getFileData down one of its two roads, lets the request end in the way the row names, and
// checks that the page gets exactly one answer, with an error message exactly when the code is not
// 0.
void TestShareFileData::fileDataAlwaysAnswered()
{
    QFETCH(bool, roaming);
    QFETCH(QString, reply);
    QFETCH(QString, answerFileId);
    QFETCH(int, errorCode);

    KShareFileInfo record = localRecord();
    // The id selects the road: with it the handler asks for the file information, without it for
    // the roaming state.
    if (!roaming)
        record.fileId = QStringLiteral("f-1");
    handler->setFileInfo(record);
    // The connection has to be cut before the page calls, since the row is about a request that
    // cannot leave.
    if (reply == QLatin1String("cut"))
        cutIpc(true);
    KxFakeWebPage *page = container->fakePage();
    const QString callId = page->call(bridgeName, QStringLiteral("getFileData"));
    if (reply != QLatin1String("cut")) {
        QVERIFY(peer->waitForRequests(1));
        const FakeNuboPeer::Request request = peer->requests().first();
        // The time-out answer is awaited first, so the reply sent afterwards is certain to be
        // late. Its id "f-late" would show up in the comparison below if it replaced the answer.
        if (reply == QLatin1String("none")) {
            QTRY_COMPARE(page->answersTo(callId).size(), 1);
            // The reply that comes too late adds no second answer.
            peer->replyRpc(request, true, { { "result", R"({"fileId":"f-late"})" } });
        } else if (roaming) {
            replyRoaming(*peer, request, reply);
        } else {
            // The part before the first bar is the flag and the whole rest is the result text, so
            // "false|" sends a failed reply with an empty result.
            peer->replyRpc(request, reply.section('|', 0, 0) == QLatin1String("true"),
                { { "result", reply.section('|', 1) } });
        }
    }
    QTRY_COMPARE(page->answersTo(callId).size(), 1);
    // Longer than the reply time-out, 250 ms against 150, so a timer left running after a good
    // reply would fire within this wait and add its answer.
    QTest::qWait(replyTimeoutMs + 100); // Proves that no second answer comes.
    QCOMPARE(page->answersTo(callId).size(), 1);

    const QJsonObject data
        = page->answersTo(callId).first().value.toObject().value("result").toObject();
    QCOMPARE(data.value(QStringLiteral("fileId")).toString(), answerFileId);
    // A missing field also reads as 0, so the rows without an error accept an answer that leaves
    // "errorCode" out.
    QCOMPARE(data.value(QStringLiteral("errorCode")).toInt(), errorCode);
    QCOMPARE(data.contains(QStringLiteral("errorMsg")), errorCode != 0);
    if (errorCode != 0)
        QVERIFY(!data.value(QStringLiteral("errorMsg")).toString().isEmpty());
}

// Leaves the first state query unanswered until it times out and checks that the upload is still
// followed to its end by the queries after it.
void TestShareFileData::lostStateReplyIsAskedAgain()
{
    handler->setFileInfo(localRecord());
    peer->onMethod(
        QStringLiteral("uploadRoamingFile"), [](FakeNuboPeer &p, const FakeNuboPeer::Request &r) {
            replyRoaming(p, r, QStringLiteral("bLocalFileExists=true"));
        });
    // The first poll is never answered in time; the next ones report the upload to its end.
    auto held = std::make_shared<QList<FakeNuboPeer::Request>>();
    // Shared pointers let the callback consume the replies while the peer keeps its own copy of
    // the callback. Here status 3 becomes state 2 with progress 40, and status 1 becomes state 4.
    auto script = std::make_shared<QStringList>(
        QStringList { "status=3;fileId=f-7;progress=40", "status=1;fileId=f-7" });
    peer->onMethod(QStringLiteral("getRoamingFileStateEx"),
        [held, script](FakeNuboPeer &p, const FakeNuboPeer::Request &r) {
            // Only the first query is kept back. Once the script is used up, further queries get
            // status 99, which produces no event.
            if (held->isEmpty())
                held->append(r);
            else
                replyRoaming(
                    p, r, script->isEmpty() ? QStringLiteral("status=99") : script->takeFirst());
        });

    container->fakePage()->call(bridgeName, QStringLiteral("uploadRoamingFile"));
    KxFakeWebPage *page = container->fakePage();
    QTRY_COMPARE(uploadStates(page), (QStringList { "2:f-7:40", "4:f-7:0" }));
    // The lost request's late reply belongs to no call in flight any more: it changes nothing.
    replyRoaming(*peer, held->first(), QStringLiteral("status=2;error=32"));
    QTest::qWait(quietMs); // Proves that no further state comes.
    QCOMPARE(uploadStates(page), (QStringList { "2:f-7:40", "4:f-7:0" }));
}

// Two calls made while one state request is open share that request. The later call receives the
// result; the earlier one may be left without an answer or get a negative one, but never a
// successful one.
void TestShareFileData::fileDataWhileStateRequestInFlight()
{
    handler->setFileInfo(localRecord());
    KxFakeWebPage *page = container->fakePage();
    const QString first = page->call(bridgeName, QStringLiteral("getFileData"));
    const QString second = page->call(bridgeName, QStringLiteral("getFileData"));
    QVERIFY(peer->waitForRequests(1));
    QTest::qWait(30); // Proves that the second call sends nothing.
    QCOMPARE(peer->requests().size(), 1);

    replyRoaming(*peer, peer->requests().first(), QStringLiteral("status=0"));
    QTRY_COMPARE(page->answersTo(second).size(), 1);
    QVERIFY(page->answersTo(second).first().ok);
    // The loop also accepts an empty list, so it does not demand that the first call is answered.
    for (const KxFakeWebPage::Answer &answer : page->answersTo(first))
        QVERIFY(!answer.ok);
    // Status 0 ends the road without a file-information request, so the total is still the one
    // state request.
    QCOMPARE(peer->requests().size(), 1);
}

// A good file-information reply makes the handler send the upload request by itself, without a
// call from the page, provided that the record has a local path.
void TestShareFileData::cloudIdStartsUploadOfLocalCopy()
{
    // The record has a path and is local, so the path stays and the upload can go out.
    KShareFileInfo record = localRecord();
    record.fileId = QStringLiteral("f-1");
    handler->setFileInfo(record);
    container->fakePage()->call(bridgeName, QStringLiteral("getFileData"));
    QVERIFY(peer->waitForRequests(1));
    peer->replyRpc(peer->requests().first(), true, { { "result", R"({"fileId":"f-1"})" } });
    QVERIFY(peer->waitForRequests(2));
    QCOMPARE(peer->requests().at(1).ipcMethod(), QStringLiteral("uploadRoamingFile"));

    // Without a path the same answer starts nothing and tells the page nothing.
    peer->clear();
    // The record stays marked as local, so the missing path is the one difference from the first
    // half.
    record.filePath.clear();
    handler->setFileInfo(record);
    container->fakePage()->call(bridgeName, QStringLiteral("getFileData"));
    QVERIFY(peer->waitForRequests(1));
    peer->replyRpc(peer->requests().first(), true, { { "result", R"({"fileId":"f-1"})" } });
    // The two checks that follow look for something that must not happen, so they have to wait
    // until the reply has been delivered.
    QVERIFY(peer->waitForDelivery());
    QCOMPARE(peer->requests().size(), 1);
    QVERIFY(container->fakePage()->events(uploadEvent).isEmpty());
}

// State 10 is expected when there is no local file to upload, state 5 when the request itself went
// wrong. "cut" and "silent" are not reply texts: the first cuts the connection, the second lets
// the request arrive and never answers it.
void TestShareFileData::uploadRequest_data()
{
    QTest::addColumn<bool>("withPath");
    // The "uploadRoamingFile" reply; "none" when no request may go out.
    QTest::addColumn<QString>("reply");
    QTest::addColumn<QStringList>("states");
    QTest::addColumn<bool>("polls");

    QTest::newRow("no local path") << false << "none" << QStringList { "10::0" } << false;
    // The accepted request reports nothing by itself, so the list is empty; states would come from
    // the polls that follow.
    QTest::newRow("local file reported")
        << true << "bLocalFileExists=true" << QStringList() << true;
    QTest::newRow("local file missing")
        << true << "bLocalFileExists=false" << QStringList { "10::0" } << false;
    // The code takes precedence over the rest: the reply says that the file exists, yet the code 4
    // ends the upload with state 5.
    QTest::newRow("refused") << true << "code=4;bLocalFileExists=true" << QStringList { "5::0" }
                             << false;
    QTest::newRow("failed") << true << "ok=false" << QStringList { "5::0" } << false;
    QTest::newRow("not sent") << true << "cut" << QStringList { "5::0" } << false;
    QTest::newRow("no reply") << true << "silent" << QStringList { "5::0" } << false;
}

// Checks the upload request on its own: what it carries, which state the page is told, and whether
// polling starts afterwards.
void TestShareFileData::uploadRequest()
{
    QFETCH(bool, withPath);
    QFETCH(QString, reply);
    QFETCH(QStringList, states);
    QFETCH(bool, polls);

    KShareFileInfo record = localRecord();
    if (!withPath)
        record.filePath.clear();
    handler->setFileInfo(record);
    if (reply == QLatin1String("cut"))
        cutIpc(true);
    container->fakePage()->call(bridgeName, QStringLiteral("uploadRoamingFile"));
    if (reply == QLatin1String("none") || reply == QLatin1String("cut")) {
        QTest::qWait(50); // Proves that nothing is sent.
        QVERIFY(peer->requests().isEmpty());
    } else if (reply == QLatin1String("silent")) {
        // Waiting for the request first makes sure that state 5 comes from the missing reply and
        // not from a request that was never sent.
        QVERIFY(peer->waitForMethod(QStringLiteral("uploadRoamingFile")));
    } else {
        QVERIFY(peer->waitForRequests(1));
        const FakeNuboPeer::Request request = peer->requests().first();
        QCOMPARE(request.ipcMethod(), QStringLiteral("uploadRoamingFile"));
        QCOMPARE(request.replySlot, QStringLiteral("onUploadRoamingFile"));
        // The value "orvix", which localRecord stores as appName, is expected under "appType",
        // while "appName" goes out empty.
        QCOMPARE(argMapOf(*peer, request),
            (QStringList { "appName=", "appType=orvix", "fileName=Plan.docx",
                "filePath=" + documentPath, "hideOnRecent=false", "operation=open",
                "transferSource=share" }));
        replyRoaming(*peer, request, reply);
    }
    QTRY_COMPARE(uploadStates(container->fakePage()), states);
    if (polls) {
        // The upload request is the first entry, so the second one has to be the first poll.
        QVERIFY(peer->waitForRequests(2, 1500));
        QCOMPARE(peer->requests().at(1).ipcMethod(), QStringLiteral("getRoamingFileStateEx"));
    } else {
        QTest::qWait(quietMs); // Proves that no poll follows.
        // Rows that sent the upload request must still show that one alone, and rows that could
        // not send it must show none.
        QCOMPARE(peer->requests().size(),
            reply == QLatin1String("none") || reply == QLatin1String("cut") ? 0 : 1);
    }
}

// Accepts the start of the upload on either road, then hands out one scripted reply per poll. It
// returns once the script is used up, the expected events have arrived and a further quietMs has
// passed.
void TestShareFileData::runUpload(
    const QStringList &replies, int expectedEvents, const QString &pollMethod, int *laterPollsSeen)
{
    // The callbacks stay registered at the peer after this method has returned, so the script and
    // the counter they use must not be its local variables.
    auto script = std::make_shared<QStringList>(replies);
    auto laterPolls = std::make_shared<int>(0);
    peer->onMethod(
        QStringLiteral("uploadRoamingFile"), [](FakeNuboPeer &p, const FakeNuboPeer::Request &r) {
            replyRoaming(p, r, QStringLiteral("bLocalFileExists=true"));
        });
    peer->onMethod(
        QStringLiteral("wakupUpload"), [](FakeNuboPeer &p, const FakeNuboPeer::Request &r) {
            p.replyRpc(r, true, { { "ResultCode", "0" } });
        });
    // A copy for the callback, which then does not need to capture the test object.
    const QString path = documentPath;
    peer->onMethod(
        pollMethod, [script, laterPolls, path](FakeNuboPeer &p, const FakeNuboPeer::Request &r) {
            QString next;
            if (script->isEmpty())
                ++*laterPolls;
            else
                next = script->takeFirst();
            // The two roads answer in different shapes. "0 4|60|..." is split at the first space
            // into the code "0" and the state text, which is returned under the path of the
            // document as key.
            if (r.method == QLatin1String("getFileState")) {
                // Cloud-cache replies: "ResultCode" then the state text, separated by a space.
                const QString code = next.isEmpty() ? QStringLiteral("0") : next.section(' ', 0, 0);
                // The filler has thirteen fields, enough to be parsed, and a first field of 3 that
                // leads to no event on this road. On the roaming road 3 means uploading, so there
                // the filler is status 99.
                const QString text
                    = next.isEmpty() ? QStringLiteral("3|0|||||0||||||") : next.section(' ', 1);
                p.replyRpc(r, true, { { "ResultCode", code }, { path, text } });
            } else {
                replyRoaming(p, r, next.isEmpty() ? QStringLiteral("status=99") : next);
            }
        });

    container->fakePage()->call(bridgeName, QStringLiteral("uploadRoamingFile"));
    // Both conditions are needed: some replies produce no event, so waiting for the events alone
    // could end before the script has been used up.
    QTRY_VERIFY(
        container->fakePage()->events(uploadEvent).size() >= expectedEvents && script->isEmpty());
    // Polls counted up to here may belong to the run itself; just the increase during the quiet
    // time tells whether polling goes on.
    const int before = *laterPolls;
    QTest::qWait(quietMs); // Counts the polls that still come.
    if (laterPollsSeen)
        *laterPollsSeen = *laterPolls - before;
}

// Each row lists poll replies and the events they must produce; "stops" tells whether polling ends
// with the last of them. The events use their own numbers: status 5 becomes state 3, status 3
// becomes state 2 and status 1 becomes state 4.
void TestShareFileData::roamingUploadStates_data()
{
    QTest::addColumn<qint64>("fileSize");
    QTest::addColumn<QString>("userType");
    QTest::addColumn<QStringList>("replies");
    QTest::addColumn<QStringList>("states");
    QTest::addColumn<bool>("stops");

    // 1024 * 1024 * 1024 bytes, the size at which the expected state changes for member type 12
    // when no other limit is stored.
    const qint64 gib = Q_INT64_C(1073741824);
    const QString fail19 = QStringLiteral("status=2;error=19");
    QTest::newRow("queued, uploading, uploaded")
        << qint64(0) << ""
        << QStringList { "status=5;fileId=f-7", "status=3;fileId=f-7;progress=40",
               "status=1;fileId=f-7" }
        << QStringList { "3:f-7:0", "2:f-7:40", "4:f-7:0" } << true;
    // Uploaded without a file id counts as a failure, so state 5 is expected and not 4.
    QTest::newRow("uploaded without an id")
        << qint64(0) << "" << QStringList { "status=1" } << QStringList { "5::0" } << true;
    // The two error fields differ in effect: "error_code" alone leaves this as not started and
    // polling goes on, while a non-zero "error" in the next row adds state 5 and ends it.
    QTest::newRow("not started") << qint64(0) << "" << QStringList { "status=0;error_code=-2" }
                                 << QStringList { "1::0" } << false;
    QTest::newRow("not started after an error")
        << qint64(0) << "" << QStringList { "status=0;error=-2;error_code=-2" }
        << QStringList { "5::0", "1::0" } << true;
    // A failed or refused reply is reported at once. The tolerance for a first failure covers only
    // replies that arrive properly with status 2.
    QTest::newRow("failed reply") << qint64(0) << "" << QStringList { "ok=false;status=3" }
                                  << QStringList { "5::0" } << true;
    QTest::newRow("refused reply")
        << qint64(0) << "" << QStringList { "code=2;status=3" } << QStringList { "5::0" } << true;
    QTest::newRow("first failure is tolerated")
        << qint64(0) << "" << QStringList { "status=2;error=32" } << QStringList() << false;
    // A single failure is passed over, so the rows from here on send two. The second one is
    // reported, with a state chosen by its error number: 32 gives 7, 18 gives 9 and others such as
    // 7 give 5.
    QTest::newRow("error 32") << qint64(0) << ""
                              << QStringList { "status=2;error=32", "status=2;error=32" }
                              << QStringList { "7::0" } << true;
    QTest::newRow("error 18") << qint64(0) << ""
                              << QStringList { "status=2;error=18", "status=2;error=18" }
                              << QStringList { "9::0" } << true;
    QTest::newRow("other error") << qint64(0) << ""
                                 << QStringList { "status=2;error=7", "status=2;error=7" }
                                 << QStringList { "5::0" } << true;
    // The description outweighs the error number: error 7 alone would give state 5. The text is
    // compared with its letter case, so the next row with a capital "C" falls back to 5.
    QTest::newRow("task not created")
        << qint64(0) << ""
        << QStringList { "status=2;error=7",
               "status=2;error=7;description=create roaming task failed." }
        << QStringList { "11::0" } << true;
    QTest::newRow("task not created, other letter case")
        << qint64(0) << ""
        << QStringList { "status=2;error=7",
               "status=2;error=7;description=Create roaming task failed." }
        << QStringList { "5::0" } << true;
    // For error 19 the state depends on size and member type. Type 12 gets 6 at exactly 1 GiB and
    // 8 one byte above it, while type 40 gets 8 already at 1 GiB.
    QTest::newRow("size limit, at the limit, member of type 40")
        << gib << "40" << QStringList { fail19, fail19 } << QStringList { "8::0" } << true;
    QTest::newRow("size limit, at the limit, member of type 12")
        << gib << "12" << QStringList { fail19, fail19 } << QStringList { "6::0" } << true;
    QTest::newRow("size limit, one byte over, member of type 12")
        << gib + 1 << "12" << QStringList { fail19, fail19 } << QStringList { "8::0" } << true;
}

// Runs the rows without a cloud root, which keeps the handler on the roaming road.
void TestShareFileData::roamingUploadStates()
{
    QFETCH(qint64, fileSize);
    QFETCH(QString, userType);
    QFETCH(QStringList, replies);
    QFETCH(QStringList, states);
    QFETCH(bool, stops);

    // Without a user type the empty login saved by init stays in place.
    if (!userType.isEmpty())
        logIn(QString(), userType);
    handler->setFileInfo(localRecord(fileSize));
    // The start value fits neither check below, so a run that returned early without counting
    // cannot pass as stopped or as continuing.
    int laterPolls = -1;
    runUpload(replies, states.size(), QStringLiteral("getRoamingFileStateEx"), &laterPolls);
    QCOMPARE(uploadStates(container->fakePage()), states);
    if (stops)
        QCOMPARE(laterPolls, 0);
    else
        QVERIFY(laterPolls >= 1);
}

void TestShareFileData::storedSizeLimitIsUsed()
{
    // The privileges of member type 40 allow 2 GiB, so a document just over 1 GiB is within it.
    QSettings privileges(
        win::hostHomeFile(QStringLiteral("member/privileges.ini")), QSettings::IniFormat);
    // The stored number counts MiB: 2048 * 1024 * 1024 is 2147483648 bytes.
    privileges.setValue(QStringLiteral("40/filesize_limit"), 2048);
    // The settings object lives until the end of the test, so the value must be written out before
    // the handler looks for it.
    privileges.sync();
    logIn(QString(), QStringLiteral("12"));
    // The same size and member type give state 8 in roamingUploadStates. The stored limit of type
    // 40 turns this into 6, although the member logged in is of type 12.
    handler->setFileInfo(localRecord(Q_INT64_C(1073741825)));
    const QString fail19 = QStringLiteral("status=2;error=19");
    runUpload({ fail19, fail19 }, 1, QStringLiteral("getRoamingFileStateEx"));
    QCOMPARE(uploadStates(container->fakePage()), QStringList { "6::0" });
}

// Keeps the upload queued for twelve polls and checks at which point the handler asks the peer to
// upload right away.
void TestShareFileData::longQueueAsksForUploadRightNow()
{
    handler->setFileInfo(localRecord());
    QStringList replies;
    for (int i = 0; i < 12; ++i)
        replies << QStringLiteral("status=4;fileId=f-7;taskId=t-3");
    runUpload(replies, 12, QStringLiteral("getRoamingFileStateEx"));

    QStringList queued;
    for (int i = 0; i < 12; ++i)
        queued << QStringLiteral("3:f-7:0");
    QCOMPARE(uploadStates(container->fakePage()), queued);
    // Walks the requests in the order of arrival and notes how many polls came before each
    // "uploadRightNow", so the list shows both how often it was sent and when.
    QList<int> pollsBefore;
    int polls = 0;
    for (const FakeNuboPeer::Request &request : peer->requests()) {
        if (request.ipcMethod() == QLatin1String("getRoamingFileStateEx"))
            ++polls;
        if (request.method == QLatin1String("uploadRightNow")) {
            pollsBefore << polls;
            QCOMPARE(request.args, (QStringList { "t-3", documentPath }));
            QCOMPARE(request.replySlot, QStringLiteral("onUploadRightNow"));
        }
    }
    // Sent once, after the eleventh queued reply; the twelfth starts a new count.
    QCOMPARE(pollsBefore, QList<int> { 11 });
}

// On this road the first field of the state text is numbered differently from the roaming status:
// 5 is queued, 4 is uploading and 1 is uploaded. The leading number before the space is the result
// code of the reply.
void TestShareFileData::cloudCacheUploadStates_data()
{
    QTest::addColumn<QStringList>("replies");
    QTest::addColumn<QStringList>("states");
    QTest::addColumn<bool>("stops");

    // Follows the first two fields and fills up to thirteen, with the placeholder in seventh
    // place, the error code. The tail adds twelve more, which makes 25 and puts f-9 in fifteenth
    // place, where the file id is read.
    const QString head = QStringLiteral("|||||%1||||||");
    const QString tail = QStringLiteral("|t-1|f-9|g-9|0|0|0||12|0|0|0|0");
    QTest::newRow("queued, uploading, uploaded")
        << QStringList { "0 5|0" + head.arg(0) + tail, "0 4|60" + head.arg(0) + tail,
               "0 1|100" + head.arg(0) + tail }
        << QStringList { "3:f-9:0", "2:f-9:60", "4:f-9:0" } << true;
    // Thirteen fields parse, but the file id belongs to the second group. The upload therefore
    // ends without an id and is reported as state 5.
    QTest::newRow("uploaded, but only thirteen fields")
        << QStringList { "0 1|100" + head.arg(0) } << QStringList { "5::0" } << true;
    // Three fields are below the first threshold, so nothing is read, no event is sent and polling
    // goes on.
    QTest::newRow("too few fields change nothing")
        << QStringList { "0 1|100|x" } << QStringList() << false;
    QTest::newRow("not started after an error")
        << QStringList { "0 0|0" + head.arg(-2) } << QStringList { "5::0" } << true;
    QTest::newRow("failed state") << QStringList { "0 6|0" + head.arg(0) } << QStringList { "5::0" }
                                  << true;
    QTest::newRow("refused reply")
        << QStringList { "3 4|10" + head.arg(0) + tail } << QStringList { "5::0" } << true;
    // The two failures carry different errors, and the second decides: 18 gives state 9, where 32
    // would have given 7.
    QTest::newRow("error after a tolerated one")
        << QStringList { "0 2|0" + head.arg(32), "0 2|0" + head.arg(18) } << QStringList { "9::0" }
        << true;
}

void TestShareFileData::cloudCacheUploadStates()
{
    QFETCH(QStringList, replies);
    QFETCH(QStringList, states);
    QFETCH(bool, stops);

    // The document lies in this folder, so naming it as cloud root puts the upload on the
    // cloud-cache road.
    logIn(folder->path(), QString());
    handler->setFileInfo(localRecord());
    int laterPolls = -1;
    runUpload(replies, states.size(), QStringLiteral("getFileState"), &laterPolls);
    QCOMPARE(uploadStates(container->fakePage()), states);
    if (stops)
        QCOMPARE(laterPolls, 0);
    else
        QVERIFY(laterPolls >= 1);

    // The upload request comes first and the polls after it, so the fixed positions 0 and 1 are
    // enough to check both.
    const FakeNuboPeer::Request wake = peer->requests().first();
    QCOMPARE(wake.method, QStringLiteral("wakupUpload"));
    QCOMPARE(wake.args, (QStringList { documentPath, "true" }));
    QCOMPARE(wake.replySlot, QStringLiteral("onUploadCloudFile"));
    const FakeNuboPeer::Request poll = peer->requests().at(1);
    // The path and two flags travel in one argument, separated by bars.
    // pathTheStateQueryCannotCarry covers a path that contains a bar itself.
    QCOMPARE(poll.args,
        (QStringList {
            QString::number(QCoreApplication::applicationPid()), documentPath + "|false|false" }));
    QCOMPARE(poll.replySlot, QStringLiteral("onGetCloudFileState"));
}

void TestShareFileData::pollAlwaysEnds_data()
{
    // What the cloud does with the poll's state queries.
    QTest::addColumn<QString>("cloud");
    QTest::addColumn<QStringList>("states");

    QTest::newRow("query cannot be sent") << "cut" << QStringList { "5::0" };
    QTest::newRow("no reply within the bound") << "silent" << QStringList { "5::0" };
    // The first query times out; its late reply comes once the next is out, which then ends it.
    QTest::newRow("late reply after a time-out") << "late" << QStringList { "4:f-7:0" };
    QTest::newRow("cloud process gone during a query") << "gone" << QStringList { "4:f-7:0" };
}

// Disturbs the state queries in four ways and checks that the poll ends with one final event and
// sends nothing afterwards.
void TestShareFileData::pollAlwaysEnds()
{
    QFETCH(QString, cloud);
    QFETCH(QStringList, states);

    handler->setTiming({ pollIntervalMs, replyTimeoutMs, noProgressLimitMs });
    handler->setFileInfo(localRecord());
    // The cut happens once the upload request has arrived, so the upload still starts and the
    // state query is the first request that cannot be sent.
    peer->onMethod(QStringLiteral("uploadRoamingFile"),
        [cloud](FakeNuboPeer &p, const FakeNuboPeer::Request &r) {
            if (cloud == QLatin1String("cut"))
                cutIpc(true);
            replyRoaming(p, r, QStringLiteral("bLocalFileExists=true"));
        });
    auto held = std::make_shared<QList<FakeNuboPeer::Request>>();
    peer->onMethod(QStringLiteral("getRoamingFileStateEx"),
        [cloud, held](FakeNuboPeer &p, const FakeNuboPeer::Request &r) {
            // "silent" keeps back each query, the other rows just the first one. Their second
            // query is the one that brings the end.
            if (cloud == QLatin1String("silent") || held->isEmpty()) {
                held->append(r);
                return;
            }
            // The late reply goes out before the proper one. Had the handler accepted it, an event
            // "2:f-7:45" would stand before the final "4:f-7:0" and the comparison would fail.
            if (cloud == QLatin1String("late"))
                replyRoaming(p, held->first(), QStringLiteral("status=3;fileId=f-7;progress=45"));
            replyRoaming(p, r, QStringLiteral("status=1;fileId=f-7"));
        });

    KxFakeWebPage *page = container->fakePage();
    QElapsedTimer clock;
    clock.start();
    page->call(bridgeName, QStringLiteral("uploadRoamingFile"));
    if (cloud == QLatin1String("gone")) {
        // The event has to arrive while a query is open, so the test first waits for that query.
        QVERIFY(peer->waitForMethod(QStringLiteral("getRoamingFileStateEx")));
        peer->emitEvent("SocketDisconnected");
    }
    QTRY_COMPARE_WITH_TIMEOUT(uploadStates(page), states, 3 * noProgressLimitMs);
    if (cloud == QLatin1String("silent")) {
        // Shows that the poll did not give up early; the clock was started before the page call.
        QVERIFY(clock.elapsed() >= noProgressLimitMs);
        // One query at a time: a new one only once the one before has timed out.
        QVERIFY(held->size() <= noProgressLimitMs / replyTimeoutMs + 1);
    }
    // The road has ended: no more queries, no more states.
    const int queries = peer->requestsOf(QStringLiteral("getRoamingFileStateEx")).size();
    QTest::qWait(quietMs); // Proves that the road has ended.
    QCOMPARE(peer->requestsOf(QStringLiteral("getRoamingFileStateEx")).size(), queries);
    QCOMPARE(uploadStates(page), states);
}

// Uses a document in the cloud root whose name contains a bar, the separator of the state query.
// The upload must end with state 5 before any request is sent, including the one that starts it.
void TestShareFileData::pathTheStateQueryCannotCarry()
{
    const QString cloudRoot = folder->filePath(QStringLiteral("cloud"));
    QVERIFY(QDir().mkpath(cloudRoot));
    logIn(cloudRoot, QString());
    KShareFileInfo record = localRecord();
    record.filePath = cloudRoot + QStringLiteral("/minutes|draft.docx");
    // The file really exists, so the state cannot be explained by a missing local file.
    QFile document(record.filePath);
    QVERIFY(document.open(QIODevice::WriteOnly));
    document.close();
    handler->setFileInfo(record);

    container->fakePage()->call(bridgeName, QStringLiteral("uploadRoamingFile"));
    QTRY_COMPARE(uploadStates(container->fakePage()), QStringList { "5::0" });
    QTest::qWait(quietMs); // Proves that nothing is sent.
    QVERIFY(peer->requests().isEmpty());
}

void TestShareFileData::preloadReportIsPosted_data()
{
    QTest::addColumn<bool>("finished");
    QTest::addColumn<QString>("result");
    QTest::newRow("finished") << true << "success";
    QTest::newRow("not finished") << false << "fail";
}

// The timer has to be started before the page reports its status, as the event carries the time
// taken. The result text and the wish to load again both follow from the reported flag.
void TestShareFileData::preloadReportIsPosted()
{
    QFETCH(bool, finished);
    QFETCH(QString, result);
    KDcInfoC collector;
    // Posted events are kept outside the collector, so the event of the previous row would
    // otherwise be counted here.
    KDcInfoC::clearPostedEvents();
    handler->startPreloadTimer();
    container->fakePage()->call(
        bridgeName, QStringLiteral("preloadStatus"), QJsonObject { { "isfinished", finished } });

    const QList<KDcInfoC::Event> events = KDcInfoC::postedEvents();
    QCOMPARE(events.size(), 1);
    const KDcInfoC::Event &event = events.first();
    QCOMPARE(event.name, QStringLiteral("cloud_sharekweb_popupprocess"));
    bool number = false;
    // The time differs from run to run, so it is only checked to be a number that is not negative,
    // then removed so that the remaining fields can be compared as a whole.
    QVERIFY(event.fields.value(QStringLiteral("loadtime")).toLongLong(&number) >= 0 && number);
    QHash<QString, QString> fields = event.fields;
    fields.remove(QStringLiteral("loadtime"));
    QCOMPARE(fields,
        (QHash<QString, QString> { { "process", "page_preload" }, { "result", result },
            { "error", "" }, { "load_version", "2" } }));
    QCOMPARE(QList<int>({ event.arg1, event.arg2, event.probability }), QList<int>({ 0, 0, 1 }));
    QVERIFY(event.flag);
    QCOMPARE(handler->needReloadPreload(), !finished);
}

// Changes one capability between two calls and leaves the other untouched. With capability 8
// reported as supported the page gets false, without it the page gets true.
void TestShareFileData::createEnterpriseEntryWithHostCapability()
{
    hux::kcmc::setForTest(QStringLiteral("CreateEnterpriseEntry"), QStringLiteral("support"), true);
    zeqlite::setSupportedForTest(8, true);
    const QString callId = container->fakePage()->call(
        bridgeName, QStringLiteral("checkSupportCreateEnterpriseEntry"));
    // Read without waiting, so the answer must be there as soon as the call returns.
    QCOMPARE(container->fakePage()->answersTo(callId).first().value,
        QJsonValue(PageFixtures::objectOf(R"({"result":{"status":false}})")));

    zeqlite::setSupportedForTest(8, false);
    const QString second = container->fakePage()->call(
        bridgeName, QStringLiteral("checkSupportCreateEnterpriseEntry"));
    QCOMPARE(container->fakePage()->answersTo(second).first().value,
        QJsonValue(PageFixtures::objectOf(R"({"result":{"status":true}})")));
}

// The application object is created before the tests run, because their waits need its event loop.
// The value from qExec becomes the exit code, which is 0 when no test failed.
int main(int argc, char **argv)
{
    KCoreApplication application(argc, argv);
    TestShareFileData test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_sharefiledata.moc"
