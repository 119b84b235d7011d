/*
 * Runs the nubo-sim program as a child process on a seed file written at start-up, and compares
 * its replies and pushed events with the seeded data. A test sends a request through the NuboIpc
 * calls with a SimReceiver and a slot name; the slot packs the typed record into a Reply, and
 * waitForReply runs the event loop until the list of replies has grown. Qt Test runs the test
 * slots in the order they are declared, and they share one simulator, so links and logins made by
 * one test are still there in the next. The test that kills the shared simulator therefore has to
 * stay behind those that need the seed.
 */
#include "nuboipc/nuboipc.h"
#include "nuboipc/nuboipcendpoint.h"
#include "nuboipc/nuboipcframe.h"
#include "nuboipc/nuboipcrecords.h"

#include <QDir>
#include <QFile>
#include <QLocalSocket>
#include <QProcess>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtEndian>
#include <QtTest>

#include "nubo_types.h"

#include <signal.h>

namespace {

// The QVariant lets one list hold replies of different record types. A test must ask for the type
// its slot stored: value<T>() on another type gives a default-made T and no error, so a wrong type
// shows up as empty fields.
struct Reply
{
    bool ok = false;
    QString callId;
    QVariant record;
    // True by default because the slots fill in just the first three members. waitForReply sets it
    // to false on a timeout, which is how a refusal (received, not ok) is told from silence, where
    // ok is false as well.
    bool received = true;
};

} // namespace

// The requests name these slots by strings, so the compiler does not notice when a slot is renamed
// or its parameters change; the strings in the tests have to be changed along with it.
class SimReceiver : public QObject
{
    Q_OBJECT

public:
    QList<Reply> replies;

public slots:
    void onGetFileIdByFilePath(bool ok, const QString &id, const GetFileIdByFilePathResult &r)
    {
        replies.append({ ok, id, QVariant::fromValue(r) });
    }
    void onGetLinkInfo(bool ok, const QString &id, const GetLinkInfoResult &r)
    {
        replies.append({ ok, id, QVariant::fromValue(r) });
    }
    void onGetCloudFileInfo(bool ok, const QString &id, const GetCloudFileInfoResult &r)
    {
        replies.append({ ok, id, QVariant::fromValue(r) });
    }
    void onNuboIpcCall(bool ok, const QString &id, const NuboIpcResult &r)
    {
        replies.append({ ok, id, QVariant::fromValue(r) });
    }
    void onRemoveGroup(bool ok, const QString &id, const RemoveGroupResult &r)
    {
        replies.append({ ok, id, QVariant::fromValue(r) });
    }
    // Takes the answers to the requests sent as string lists. Their record is a map of strings, so
    // numbers come as text too, such as "0" for the code.
    void onRpc(bool ok, const QString &id, const KRpcResponse &r)
    {
        replies.append({ ok, id, QVariant::fromValue(r) });
    }
    void onMakeLinkV3(bool ok, const QString &id, const MakeLinkV3Result &r)
    {
        replies.append({ ok, id, QVariant::fromValue(r) });
    }
    void onChangeLinkSetting(bool ok, const QString &id, const ChangeLinkSettingResult &r)
    {
        replies.append({ ok, id, QVariant::fromValue(r) });
    }
    void onSetLinkChkCode(bool ok, const QString &id, const SetLinkChkCodeResult &r)
    {
        replies.append({ ok, id, QVariant::fromValue(r) });
    }
};

class TestNuboSim : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();

    void typedRequestsAnswerFromTheSeed();
    void genericRequests_data();
    void genericRequests();
    void stringListRequests();
    void linkLifecycleWithEvents();
    void unknownRequestsFail();
    void secondProcessHandsItsCommandOver();
    void loginCommandPushesLoginStatusChange();
    void malformedFramesDoNotCrashIt_data();
    void malformedFramesDoNotCrashIt();
    void killedMidRequestGivesOkFalse();
    void startedDetachedWithCommandLine();

private:
    Reply waitForReply(SimReceiver &receiver);
    QString callGeneric(SimReceiver &receiver, const char *method);

    // Holds the sample document and the seed file, and removes both when the test object is
    // destroyed.
    QTemporaryDir dir;
    QString documentPath;
    QProcess sim;
    // Made in initTestCase and not as a plain member, which would be built with the test object
    // and so before NuboIpcInit has run.
    QSignalSpy *connectedSpy = nullptr;
};

// The order matters: the files exist before the simulator reads them, and the client and its
// connection spy are ready before there is a server to connect to.
void TestNuboSim::initTestCase()
{
    QVERIFY(dir.isValid());
    documentPath = dir.filePath("report.docx");
    QFile document(documentPath);
    QVERIFY(document.open(QIODevice::WriteOnly));
    document.write("doc");
    document.close();
    // In the raw string a double backslash stays two characters, which JSON then reads as one:
    // cloudIdPath is 0\f1, the value a later test writes as "0\\f1" in C++. The %1 becomes the
    // document's real path, so that a request by path can find f1. File f2 has no link, which the
    // link life cycle starts from.
    const QByteArray seed = QStringLiteral(R"({
        "nuboVersion": "9.8.7",
        "user": { "id": "u1", "name": "Tester", "loggedIn": false },
        "files": [ { "fileId": "f1", "groupId": "g1", "parentId": "0", "name": "report.docx",
                     "localPath": "%1", "cloudPath": "Space\\report.docx",
                     "cloudIdPath": "0\\f1", "size": 3 },
                   { "fileId": "f2", "groupId": "g1", "parentId": "0", "name": "notes.docx" } ],
        "links": [ { "fileId": "f1", "sid": "s1", "range": "anyone", "permission": "write",
                     "status": "open", "period": 86400, "createTime": 1700000000,
                     "members": [ { "id": "u2", "name": "Other", "permission": "read" } ] } ],
        "groups": [ { "id": "g1", "name": "Team", "status": "normal" } ]
    })")
                                .arg(documentPath)
                                .toUtf8();
    const QString seedPath = dir.filePath("seed.json");
    QFile seedFile(seedPath);
    QVERIFY(seedFile.open(QIODevice::WriteOnly));
    seedFile.write(seed);
    seedFile.close();

    QVERIFY(NuboIpcInit(false));
    connectedSpy = new QSignalSpy(NuboIpcEventObject(), SIGNAL(SocketConnected()));

    const QString program = QDir(qEnvironmentVariable("MARLO_BIN_DIR")).filePath("nubo-sim");
    // Passes the simulator's error output straight on to the test's own, so its messages appear
    // beside the test results.
    sim.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    sim.start(program, { "--seed", seedPath });
    QVERIFY2(sim.waitForStarted(5000), qPrintable(program));
    // waitForStarted tells just that the program runs, not that it listens. A request sent before
    // the socket exists could start another cloud process, one without this seed.
    QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(nuboipc::serverName()), 5000);
}

// The spy is still null if initTestCase failed early, and deleting null does nothing. The
// simulator has normally ended by now, killed by a test; the branch is for runs that stopped
// before that or left that test out.
void TestNuboSim::cleanupTestCase()
{
    delete connectedSpy;
    if (sim.state() != QProcess::NotRunning) {
        sim.kill();
        sim.waitForFinished(5000);
    }
}

// Counts from the moment it is called, not from the moment of sending. With two replies in the
// list it returns once there are three, so it must follow the request with no event loop run in
// between: a reply already delivered would be counted in and waited past until the deadline.
Reply TestNuboSim::waitForReply(SimReceiver &receiver)
{
    const int before = receiver.replies.size();
    QDeadlineTimer deadline(5000);
    while (receiver.replies.size() == before && !deadline.hasExpired())
        QTest::qWait(5);
    // The newest reply is the right one because the tests have one request open at a time. With
    // two open, the first answer could be skipped.
    if (receiver.replies.size() > before)
        return receiver.replies.last();
    Reply none;
    none.received = false;
    return none;
}

// Sends the request nuboIpcCall with the wanted method named inside the struct, and returns the
// call id. QGenericArgument holds a type name and a bare address, so nothing checks that the
// string "NuboIpcArg" fits the struct behind it.
QString TestNuboSim::callGeneric(SimReceiver &receiver, const char *method)
{
    orvix::nubo::NuboIpcArg arg;
    arg.method = method;
    return NuboIpcAsynCallEx(
        "nuboIpcCall", QGenericArgument("NuboIpcArg", &arg), &receiver, "onNuboIpcCall");
}

void TestNuboSim::typedRequestsAnswerFromTheSeed()
{
    SimReceiver receiver;
    orvix::nubo::GetFileIdByFilePathArg byPath;
    byPath.currentFilePath = documentPath.toStdString();
    const QString id = NuboIpcAsynCallEx("getFileIdByFilePath",
        QGenericArgument("GetFileIdByFilePathArg", &byPath), &receiver, "onGetFileIdByFilePath");
    QVERIFY(!id.isEmpty());
    Reply reply = waitForReply(receiver);
    QVERIFY(reply.ok);
    QCOMPARE(reply.callId, id);
    QCOMPARE(reply.record.value<GetFileIdByFilePathResult>().fileId, std::string("f1"));
    // The requests are meant to share one connection: a drop and a reconnect would have made this
    // count 2.
    QTRY_COMPARE(connectedSpy->size(), 1);

    orvix::nubo::GetLinkInfoArg link;
    link.userId = "u1";
    link.fileId = "f1";
    NuboIpcAsynCallEx(
        "getLinkInfo", QGenericArgument("GetLinkInfoArg", &link), &receiver, "onGetLinkInfo");
    reply = waitForReply(receiver);
    QVERIFY(reply.ok);
    const auto info = reply.record.value<GetLinkInfoResult>();
    QCOMPARE(info.code, 0);
    QCOMPARE(info.sid, std::string("s1"));
    QCOMPARE(info.range, std::string("anyone"));
    QCOMPARE(info.period, qint64(86400));
    // The seeded link has no group status. The expected "normal" is the status of group g1, which
    // file f1 names as its group, so this checks that the three seed entries are joined. The code
    // after it compares just the start of state and leaves the rest open.
    QCOMPARE(info.groupStatus, std::string("normal"));
    QVERIFY(QString::fromStdString(info.state).startsWith("ok****"));
    QCOMPARE(info.members.size(), size_t(1));
    QCOMPARE(info.members[0].id, std::string("u2"));

    orvix::nubo::GetCloudFileInfoArg cloud;
    cloud.fileId = "f1";
    cloud.groudId = "g1";
    NuboIpcAsynCallEx("getCloudFileInfo", QGenericArgument("GetCloudFileInfoArg", &cloud),
        &receiver, "onGetCloudFileInfo");
    reply = waitForReply(receiver);
    QVERIFY(reply.ok);
    const auto file = reply.record.value<GetCloudFileInfoResult>();
    QCOMPARE(file.groupId, std::string("g1"));
    QCOMPARE(file.cloudIdPath, std::string("0\\f1"));
}

void TestNuboSim::genericRequests_data()
{
    QTest::addColumn<QByteArray>("method");
    QTest::newRow("getMethodList") << QByteArray("getMethodList");
    QTest::newRow("getNuboVersion") << QByteArray("getNuboVersion");
}

// The two methods answer in different parts of the same record: the method list fills values, the
// version fills the result map. There at() throws when the key is missing, where operator[] would
// quietly add an empty entry.
void TestNuboSim::genericRequests()
{
    QFETCH(QByteArray, method);
    SimReceiver receiver;
    QVERIFY(!callGeneric(receiver, method.constData()).isEmpty());
    const Reply reply = waitForReply(receiver);
    QVERIFY(reply.ok);
    const auto result = reply.record.value<NuboIpcResult>();
    QCOMPARE(result.code, 0);
    if (method == "getMethodList") {
        // The entries carry their parameter lists, hence a search by prefix. The open bracket in
        // it keeps out methods whose names merely begin the same way.
        bool roaming = false;
        for (const std::string &entry : result.values)
            roaming = roaming || QString::fromStdString(entry).startsWith("getRoamingFileStateEx(");
        QVERIFY(roaming);
    } else {
        QCOMPARE(result.result.at("nuboVersion"), std::string("9.8.7"));
    }
}

void TestNuboSim::stringListRequests()
{
    SimReceiver receiver;
    NuboIpcAsynCall("getLightLink", { "f1" }, &receiver, "onRpc");
    Reply reply = waitForReply(receiver);
    QVERIFY(reply.ok);
    auto values = reply.record.value<KRpcResponse>().values;
    QCOMPARE(values.value("code"), QStringLiteral("0"));
    QCOMPARE(values.value("sid"), QStringLiteral("s1"));
    QVERIFY(values.value("url").endsWith("s1"));

    // One argument carries four fields joined by bars, path|false|true|t1. The answer is keyed by
    // the same path, so the text used for the lookup below must be exactly the one sent.
    const QString query = QStringList { documentPath, "false", "true", "t1" }.join('|');
    NuboIpcAsynCall("getFileState", { "123", query }, &receiver, "onRpc");
    reply = waitForReply(receiver);
    QVERIFY(reply.ok);
    values = reply.record.value<KRpcResponse>().values;
    QVERIFY(values.contains("logined"));
    // split keeps empty parts here, so the 21 counts empty fields too and the file id stays at
    // index 14 whatever the fields before it hold.
    const QStringList record = values.value(documentPath).split('|');
    QCOMPARE(record.size(), 21);
    QCOMPARE(record.at(14), QStringLiteral("f1"));

    NuboIpcAsynCall(
        "newFileSaveTask", { "::0:report.docx:g1:3", "123", "false" }, &receiver, "onRpc");
    reply = waitForReply(receiver);
    QVERIFY(reply.ok);
    QVERIFY(!reply.record.value<KRpcResponse>().values.value("taskid").isEmpty());
}

// Takes f2 through making a link, changing it, setting a check code, closing it and making it
// again. Each step needs the state left by the one before, and the seeded link of f1 is not
// touched.
void TestNuboSim::linkLifecycleWithEvents()
{
    using StringMap = QMap<QString, QString>;
    QSignalSpy events(
        NuboIpcEventObject(), SIGNAL(signal_notifyActionsMapForShareFile(QMap<QString, QString>)));
    SimReceiver receiver;
    // Reads the link back by a request of its own, so that the stored state is checked and not
    // just the announced one. Without a reply the map is empty and the comparisons that follow
    // fail.
    const auto lightLink = [&] {
        NuboIpcAsynCall("getLightLink", { "f2" }, &receiver, "onRpc");
        const Reply reply = waitForReply(receiver);
        return reply.record.value<KRpcResponse>().values;
    };
    // Each request is answered first, then announced.
    const auto lastEvent = [&](const QString &method) {
        // Counted before the reply is awaited, because the event may arrive in the same run of the
        // event loop. With 1 event before and 2 after the reply, the wait below is skipped;
        // waiting then would run into the timeout. A failed reply, a missing event or another
        // method name gives an empty map, which fails the caller's checks.
        const int before = events.size();
        if (!waitForReply(receiver).ok)
            return StringMap();
        if (events.size() == before && !events.wait(5000))
            return StringMap();
        const StringMap event = events.last().first().value<StringMap>();
        return event.value("#method#") == method ? event : StringMap();
    };

    StringMap link = lightLink();
    QCOMPARE(link.value("code"), QStringLiteral("0"));
    // A file without a link still answers code 0; the missing sid is the sign. A closed link,
    // further down, keeps its sid and says "close" instead.
    QVERIFY(!link.contains("sid"));

    orvix::nubo::MakeLinkV3Arg make;
    // Just the file is named. The group id g1 expected in the event has to come from the seed
    // entry of f2.
    make.fileId = "f2";
    NuboIpcAsynCallEx(
        "makeLinkV3", QGenericArgument("MakeLinkV3Arg", &make), &receiver, "onMakeLinkV3");
    StringMap event = lastEvent("makeLinkV3");
    QCOMPARE(event.value("fileId"), QStringLiteral("f2"));
    QCOMPARE(event.value("groupid"), QStringLiteral("g1"));
    const QString sid = event.value("sid");
    QVERIFY(!sid.isEmpty());

    orvix::nubo::ChangeLinkSettingArg change;
    change.linkSid = sid.toStdString();
    change.period = "86400";
    NuboIpcAsynCallEx("changeLinkSetting", QGenericArgument("ChangeLinkSettingArg", &change),
        &receiver, "onChangeLinkSetting");
    event = lastEvent("changeLinkSetting");
    QCOMPARE(event.value("linkSid"), sid);
    QCOMPARE(event.value("permission"), QStringLiteral("read"));

    orvix::nubo::SetLinkChkCodeArg code;
    code.linkSid = sid.toStdString();
    // The request asks for a check code but brings none, so its value cannot be known here. The
    // test takes it from the event and compares it with what getLightLink reports.
    code.bChkCode = true;
    NuboIpcAsynCallEx("setLinkChkCode", QGenericArgument("SetLinkChkCodeArg", &code), &receiver,
        "onSetLinkChkCode");
    event = lastEvent("setLinkChkCode");
    QVERIFY(!event.value("chkcode").isEmpty());
    link = lightLink();
    // The period set one step earlier must have outlived the setting of the check code.
    QCOMPARE(link.value("expire_period"), QStringLiteral("86400"));
    QCOMPARE(link.value("checkCode"), event.value("chkcode"));

    NuboIpcAsynCall("closeLinkV3", { "f2" }, &receiver, "onRpc");
    QVERIFY(!lastEvent("closeLinkV3").isEmpty());
    link = lightLink();
    QCOMPARE(link.value("sid"), sid);
    QCOMPARE(link.value("status"), QStringLiteral("close"));

    // Making a link again after closing opens it with a new sid.
    NuboIpcAsynCallEx(
        "makeLinkV3", QGenericArgument("MakeLinkV3Arg", &make), &receiver, "onMakeLinkV3");
    event = lastEvent("makeLinkV3");
    QVERIFY(!event.value("sid").isEmpty());
    QVERIFY(event.value("sid") != sid);
    QCOMPARE(event.value("status"), QStringLiteral("open"));
}

void TestNuboSim::unknownRequestsFail()
{
    SimReceiver receiver;
    NuboIpcAsynCall("noSuchListMethod", {}, &receiver, "onRpc");
    Reply reply = waitForReply(receiver);
    // Both halves are needed: a timeout leaves ok false too, and would pass for a refusal if
    // received were not checked.
    QVERIFY(reply.received && !reply.ok);
    QVERIFY(!callGeneric(receiver, "noSuchGenericMethod").isEmpty());
    reply = waitForReply(receiver);
    QVERIFY(reply.received && !reply.ok);
    orvix::nubo::RemoveGroupArg arg;
    NuboIpcAsynCallEx(
        "removeGroup", QGenericArgument("RemoveGroupArg", &arg), &receiver, "onRemoveGroup");
    reply = waitForReply(receiver);
    QVERIFY(reply.received && !reply.ok);
    // A failed request still delivers a record of its own result type, so a slot with a typed
    // parameter can be called in both cases.
    QVERIFY(reply.record.canConvert<RemoveGroupResult>());
    QCOMPARE(sim.state(), QProcess::Running);
}

// The second process finds the first one serving, passes its command over and exits with 0. The
// event must then come from the shared simulator, over the connection the client already has.
void TestNuboSim::secondProcessHandsItsCommandOver()
{
    QSignalSpy login(NuboIpcEventObject(), SIGNAL(LoginStatusChange()));
    QProcess second;
    second.start(QDir(qEnvironmentVariable("MARLO_BIN_DIR")).filePath("nubo-sim"),
        { "--command", "zeqnubo://type=openWebsite&jsStr=logintype:select|appName:y" });
    QVERIFY(second.waitForFinished(10000));
    QCOMPARE(second.exitCode(), 0);
    QVERIFY2(second.readAllStandardError().contains("it took the command"), "no hand-over");
    QTRY_COMPARE_WITH_TIMEOUT(login.size(), 1, 5000);
    QCOMPARE(sim.state(), QProcess::Running);
}

// cmdNotify is sent with no receiver, so the pushed event is the one thing to wait for. The test
// before has sent a login command as well, yet one more signal is expected.
void TestNuboSim::loginCommandPushesLoginStatusChange()
{
    QSignalSpy login(NuboIpcEventObject(), SIGNAL(LoginStatusChange()));
    NuboIpcAsynCall("cmdNotify", { "zeqnubo://type=openWebsite&jsStr=logintype:select|appName:x" },
        nullptr, QString());
    QTRY_COMPARE_WITH_TIMEOUT(login.size(), 1, 5000);

    SimReceiver receiver;
    NuboIpcAsynCall("getFileState", { "1", documentPath + "|false|true|" }, &receiver, "onRpc");
    QCOMPARE(waitForReply(receiver).record.value<KRpcResponse>().values.value("logined"),
        QStringLiteral("true"));
}

// A frame is a four-byte big-endian body length followed by the body. The first row announces one
// byte more than the limit and sends four, so the length alone has to be refused. The second
// announces two bytes more than it sends.
void TestNuboSim::malformedFramesDoNotCrashIt_data()
{
    QTest::addColumn<QByteArray>("bytes");
    char header[4];
    qToBigEndian(quint32(NuboIpcFrame::maxBodySize + 1), header);
    QTest::newRow("oversized") << QByteArray(header, 4) + "xxxx";
    const QByteArray frame
        = NuboIpcFrame::request("c", "getLinkInfo", "GetLinkInfoArg", "abc").encode();
    QTest::newRow("truncated") << frame.left(frame.size() - 2);
    QByteArray garbage = frame;
    // Index 4 is the first byte of the body. The length before it stays correct, so the frame
    // arrives whole and fails when its body is read.
    garbage[4] = '\x42';
    QTest::newRow("garbage") << garbage;
    QTest::newRow("undecodable struct")
        << NuboIpcFrame::request("c", "getLinkInfo", "GetLinkInfoArg", "\xff\xff").encode();
}

// Writes through a socket of its own, which leaves the client's connection alone. The normal
// request at the end shows that the simulator still serves and has not merely stayed alive.
void TestNuboSim::malformedFramesDoNotCrashIt()
{
    QFETCH(QByteArray, bytes);
    QLocalSocket raw;
    raw.connectToServer(nuboipc::serverName());
    QVERIFY(raw.waitForConnected(2000));
    raw.write(bytes);
    QVERIFY(raw.waitForBytesWritten(2000));
    QTest::qWait(100); // Lets the cloud process read the bytes.
    raw.abort();
    QTest::qWait(50); // Lets the cloud process see the peer go.
    QCOMPARE(sim.state(), QProcess::Running);

    SimReceiver receiver;
    callGeneric(receiver, "getNuboVersion");
    QVERIFY(waitForReply(receiver).ok);
}

void TestNuboSim::killedMidRequestGivesOkFalse()
{
    SimReceiver receiver;
    // Stopped first, so that the request is surely unanswered when the process dies. An ended
    // process's id is 0, and a signal to 0 would reach the whole test group.
    const pid_t simPid = pid_t(sim.processId());
    QVERIFY(simPid > 0);
    ::kill(simPid, SIGSTOP);
    const QString id = callGeneric(receiver, "getNuboVersion");
    QVERIFY(!id.isEmpty());
    QTest::qWait(50); // Proves that the frozen process answers nothing.
    QVERIFY(receiver.replies.isEmpty());
    sim.kill();
    QVERIFY(sim.waitForFinished(5000));
    // The process is dead, so this reply is made on the client's side: not ok, but under the id of
    // the open call, so that the caller can tell which request failed.
    Reply reply = waitForReply(receiver);
    QCOMPARE(receiver.replies.size(), 1);
    QVERIFY(!reply.ok);
    QCOMPARE(reply.callId, id);
    QTest::qWait(50); // Proves that no second reply comes.
    QCOMPARE(receiver.replies.size(), 1);

    // With nothing listening, a later request starts the cloud process again and is answered.
    const QString pidPath = QDir(qEnvironmentVariable("MARLO_HOST_HOME")).filePath("nubo-sim.pid");
    // Clears away the pid file of the killed process, so that the one read below belongs to the
    // new process. That process is not a child of this test and can be ended by its pid alone.
    QFile::remove(pidPath);
    callGeneric(receiver, "getNuboVersion");
    reply = waitForReply(receiver);
    QVERIFY(reply.received && reply.ok);
    QFile pidFile(pidPath);
    QVERIFY(pidFile.open(QIODevice::ReadOnly));
    // Set up before the kill so that the signal cannot be missed. Waiting for it means the next
    // test begins with the old connection known to be gone.
    QSignalSpy gone(NuboIpcEventObject(), SIGNAL(SocketDisconnected()));
    ::kill(pid_t(pidFile.readAll().toLongLong()), SIGKILL);
    QVERIFY(gone.wait(5000));
}

void TestNuboSim::startedDetachedWithCommandLine()
{
    const QString pidPath = QDir(qEnvironmentVariable("MARLO_HOST_HOME")).filePath("nubo-sim.pid");
    QFile::remove(pidPath);
    QVERIFY(NuboIpcStartNuboProcess("zeqnubo://type=openWebsite&jsStr=logintype:select", true));
    QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(pidPath), 5000);
    QFile pidFile(pidPath);
    QVERIFY(pidFile.open(QIODevice::ReadOnly));
    const pid_t pid = pid_t(pidFile.readAll().toLongLong());
    // An empty or unreadable file converts to 0, and signal 0 as a pid would hit the test's own
    // process group.
    QVERIFY(pid > 0);

    // The start command logged the sample user in before anyone asked.
    SimReceiver receiver;
    NuboIpcAsynCall("getFileState", { "1", "/nowhere|false|true|" }, &receiver, "onRpc");
    // Fetched before anything is checked, so that the detached process is killed even when a check
    // below fails and leaves the function.
    const Reply reply = waitForReply(receiver);
    ::kill(pid, SIGKILL);
    QVERIFY(reply.received && reply.ok);
    QCOMPARE(reply.record.value<KRpcResponse>().values.value("logined"), QStringLiteral("true"));
}

QTEST_GUILESS_MAIN(TestNuboSim)
#include "tst_nubosim.moc"
