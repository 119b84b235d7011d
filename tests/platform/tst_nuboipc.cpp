/*
 * Tests the calls between the host and the cloud process at three levels: whole calls, the frame
 * format and the socket connection. In most call tests a FakeNuboPeer records the requests and
 * answers them, and the replies reach a ReplyReceiver slot through the event loop, so a test has
 * to let the loop run before it looks. The frame tests feed bytes to a NuboIpcFrameReader, and the
 * connection tests join two ends of a local socket pair. The call tests share the process, its
 * event object and the host home, whose hostconfig.ini sets the call time-out.
 */
#include "support/fakenubopeer.h"

#include "nuboipc/nuboipc.h"
#include "nuboipc/nuboipcconnection.h"
#include "nuboipc/nuboipcendpoint.h"
#include "nuboipc/nuboipcframereader.h"
#include "nuboipc/nuboipcpeer.h"
#include "nuboipc/nuboipcrecords.h"
#include "nuboipc/nuboipcthrift.h"
#include "win/hosthome.h"

#include <QFile>
#include <QSaveFile>
#include <QPointer>
#include <QSettings>
#include <QSignalSpy>
#include <QtEndian>
#include <QtTest>

#include <csignal>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <unistd.h>

#include "nubo_types.h"

namespace {

// One delivered reply. The record is kept as a QVariant so that different result types fit into
// one list; a test takes it out again with value and the type it expects.
struct Reply
{
    bool ok = false;
    QString callId;
    QVariant record;
};

// The host's call time-out made short for as long as it lives.
class ShortCallTimeout
{
public:
    static constexpr int timeoutMs = 300;
    ShortCallTimeout()
        : settings(win::hostHomeFile(QStringLiteral("hostconfig.ini")), QSettings::IniFormat)
    {
        // Goes through the same file the host reads its time-out from, so the object has to exist
        // before the call it is meant for is sent. A call sent earlier keeps the time-out it
        // started with.
        settings.setValue(QStringLiteral("nuboipc/callTimeoutMs"), timeoutMs);
        settings.sync();
    }
    ~ShortCallTimeout()
    {
        // Taking the key out brings back the default of 10000 ms for the tests that follow.
        settings.remove(QStringLiteral("nuboipc/callTimeoutMs"));
        settings.sync();
    }

private:
    QSettings settings;
};

} // namespace

// Collects replies for the tests. The calls name these slots as text, so renaming a slot means
// changing the strings too, and the compiler won't notice a mismatch. The slots append to the same
// list, which therefore shows the order of arrival across different methods.
class ReplyReceiver : public QObject
{
    Q_OBJECT

public:
    QList<Reply> replies;

public slots:
    void onGetLinkInfo(bool ok, const QString &callId, const GetLinkInfoResult &result)
    {
        replies.append({ ok, callId, QVariant::fromValue(result) });
    }
    void onGetCloudFileInfo(bool ok, const QString &callId, const GetCloudFileInfoResult &result)
    {
        replies.append({ ok, callId, QVariant::fromValue(result) });
    }
    void onGetMethodList(bool ok, const QString &callId, const NuboIpcResult &result)
    {
        replies.append({ ok, callId, QVariant::fromValue(result) });
    }
    void onGetLightLink(bool ok, const QString &callId, const KRpcResponse &result)
    {
        replies.append({ ok, callId, QVariant::fromValue(result) });
    }
};

// Qt Test runs the slots in the order they are declared, in one process. A test that changes the
// store or starts a process therefore has to undo it before it ends, or the later ones begin from
// a different state.
class TestNuboIpc : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();

    void typedRequestReachesPeerAndReplyReachesSlot();
    void notRequiredFieldsTravelWithDefaults();
    void genericRequestCarriesIpcMethod();
    void stringListRequestAndRpcReply();
    void unknownStructSendsNothing();
    void replyToDeletedReceiverIsSkipped();
    void nullReceiverSendsWithoutReply();
    void badReplyBytesGiveOkFalse_data();
    void badReplyBytesGiveOkFalse();
    void recordsReadOnOneThreadHaveNoTotalLimit();
    void scriptedAnswerPerMethod();
    void brokenStreamFailsWaitingCallsOnce();
    void noCloudProcessStartsIt();
    void unansweredCallFailsAfterItsTimeOut();
    void shorterTimeOutEndsItsCallFirst();
    void callOutlivingAnAnsweredOneStillTimesOut();
    void hostSettingsChangeIsSeenByTheNextCall_data();
    void hostSettingsChangeIsSeenByTheNextCall();
    void hostHomeMovedAwayAndMadeAgainIsReadAgain();
    void eventsReachTheEventObject();

    void frameDecoder_data();
    void frameDecoder();
    void frameRoundTrip();
    void connectionHandsOutEveryWholeFrame_data();
    void connectionHandsOutEveryWholeFrame();
    void writesWaitForAPeerThatStopsReading_data();
    void writesWaitForAPeerThatStopsReading();
};

// Runs once before the others; if a check fails here, Qt Test skips the test functions altogether.
void TestNuboIpc::initTestCase()
{
    QVERIFY(NuboIpcInit(false));
    QVERIFY(NuboIpcEventObject());
}

void TestNuboIpc::typedRequestReachesPeerAndReplyReachesSlot()
{
    FakeNuboPeer peer;
    ReplyReceiver receiver;
    orvix::nubo::GetLinkInfoArg arg;
    arg.userId = "u1";
    // The two bytes are the UTF-8 form of one accented letter, so the text must cross as UTF-8 and
    // not be narrowed to ASCII.
    arg.fileId = "f\xc3\xa9";
    arg.extraParam["k"] = "v";
    const QString id = NuboIpcAsynCallEx(
        "getLinkInfo", QGenericArgument("GetLinkInfoArg", &arg), &receiver, "onGetLinkInfo");
    // A non-empty id means that the call was sent. The peer already holds the request when the
    // call returns, so sending needs no run of the event loop.
    QVERIFY(!id.isEmpty());
    QCOMPARE(peer.requests().size(), 1);
    const FakeNuboPeer::Request &r = peer.requests().first();
    QCOMPARE(r.callId, id);
    QCOMPARE(r.method, QStringLiteral("getLinkInfo"));
    QCOMPARE(r.structName, QStringLiteral("GetLinkInfoArg"));
    QCOMPARE(r.replySlot, QStringLiteral("onGetLinkInfo"));
    // For a typed call this is the method itself; for the generic nuboIpcCall it is the method
    // named inside the argument, as a later test shows.
    QCOMPARE(r.ipcMethod(), QStringLiteral("getLinkInfo"));
    const auto seen = peer.decode<orvix::nubo::GetLinkInfoArg>(r);
    QCOMPARE(seen.userId, std::string("u1"));
    QCOMPARE(QString::fromStdString(seen.fileId), QString::fromUtf8("f\xc3\xa9"));
    QCOMPARE(seen.extraParam.at("k"), std::string("v"));

    GetLinkInfoResult result;
    result.code = 3;
    result.sid = "s1";
    // A nested record in a list, so that the reply covers more than flat fields.
    LinkMemberItem member;
    member.id = "m1";
    result.members.push_back(member);
    peer.reply(r, true, result);
    // Delivery is queued: nothing before the event loop runs.
    QVERIFY(receiver.replies.isEmpty());
    // Runs the event loop until the count is right or the macro's time limit is reached.
    QTRY_COMPARE(receiver.replies.size(), 1);
    const Reply got = receiver.replies.first();
    QVERIFY(got.ok);
    QCOMPARE(got.callId, id);
    const auto record = got.record.value<GetLinkInfoResult>();
    QCOMPARE(record.code, 3);
    QCOMPARE(record.sid, std::string("s1"));
    QCOMPARE(record.members.size(), size_t(1));
    QCOMPARE(record.members[0].id, std::string("m1"));

    // The same call is answered once only.
    QVERIFY(!NuboIpcDeliverReply(id, true, nuboipc::toBytes(result)));
    QTest::qWait(20); // Proves that no second reply comes.
    QCOMPARE(receiver.replies.size(), 1);
}

void TestNuboIpc::notRequiredFieldsTravelWithDefaults()
{
    FakeNuboPeer peer;
    orvix::nubo::RemoveArg arg;
    arg.userId = "u";
    QVERIFY(!NuboIpcAsynCallEx("remove", QGenericArgument("RemoveArg", &arg), nullptr, QString())
                 .isEmpty());
    QCOMPARE(peer.requests().size(), 1);
    // A reader that does not know the defaults must still see them on the wire.
    orvix::nubo::RemoveArg seen;
    // Both fields are preset to the opposite of their defaults. If the sender left them out,
    // decoding would not touch them and the checks would find false and true instead of true and
    // false.
    seen.showErrorBubble = false;
    seen.removeCompletely = true;
    QVERIFY(nuboipc::fromBytes(peer.requests().first().payload, &seen));
    QCOMPARE(seen.showErrorBubble, true);
    QCOMPARE(seen.removeCompletely, false);
}

void TestNuboIpc::genericRequestCarriesIpcMethod()
{
    FakeNuboPeer peer;
    ReplyReceiver receiver;
    orvix::nubo::NuboIpcArg arg;
    // The call itself is always nuboIpcCall; the real method travels in this field, and ipcMethod
    // has to look there for it.
    arg.method = "getMethodList";
    arg.argMap["a"] = "b";
    const QString id = NuboIpcAsynCallEx(
        "nuboIpcCall", QGenericArgument("NuboIpcArg", &arg), &receiver, "onGetMethodList");
    QVERIFY(!id.isEmpty());
    QCOMPARE(peer.requests().size(), 1);
    const FakeNuboPeer::Request &r = peer.requests().first();
    QCOMPARE(r.method, QStringLiteral("nuboIpcCall"));
    QCOMPARE(r.ipcMethod(), QStringLiteral("getMethodList"));
    QCOMPARE(peer.decode<orvix::nubo::NuboIpcArg>(r).argMap.at("a"), std::string("b"));

    NuboIpcResult result;
    result.values = { "getRoamingFileStateEx(a)", "x" };
    peer.reply(r, true, result);
    QTRY_COMPARE(receiver.replies.size(), 1);
    QVERIFY(receiver.replies.first().ok);
    QCOMPARE(receiver.replies.first().record.value<NuboIpcResult>().values.size(), size_t(2));
}

void TestNuboIpc::stringListRequestAndRpcReply()
{
    FakeNuboPeer peer;
    ReplyReceiver receiver;
    // An empty entry in the middle and one with a space must arrive as they are, so the list can't
    // be joined to one text and split again.
    const QStringList args = { QStringLiteral("f1"), QString(), QStringLiteral("a b") };
    const QString id = NuboIpcAsynCall("getLightLink", args, &receiver, "onGetLightLink");
    QVERIFY(!id.isEmpty());
    QCOMPARE(peer.requests().size(), 1);
    const FakeNuboPeer::Request &r = peer.requests().first();
    QCOMPARE(r.args, args);
    // A request made from a string list has no record type, so the name stays empty.
    QVERIFY(r.structName.isEmpty());
    QCOMPARE(r.ipcMethod(), QStringLiteral("getLightLink"));
    peer.replyRpc(r, true,
        { { QStringLiteral("code"), QStringLiteral("0") },
            { QStringLiteral("url"), QString::fromUtf8("http://x/\xc3\xa4") } });
    QTRY_COMPARE(receiver.replies.size(), 1);
    const auto response = receiver.replies.first().record.value<KRpcResponse>();
    QCOMPARE(response.values.value(QStringLiteral("url")), QString::fromUtf8("http://x/\xc3\xa4"));
    QCOMPARE(response.values.size(), 2);
}

void TestNuboIpc::unknownStructSendsNothing()
{
    FakeNuboPeer peer;
    ReplyReceiver receiver;
    orvix::nubo::GetLinkInfoArg arg;
    // Two ways to have nothing to encode: a type name that is not known, and no argument at all.
    // Both give an empty id, so the caller learns of the failure from the return value and never
    // through the slot.
    QVERIFY(NuboIpcAsynCallEx(
        "getLinkInfo", QGenericArgument("NoSuchArg", &arg), &receiver, "onGetLinkInfo")
                .isEmpty());
    QVERIFY(
        NuboIpcAsynCallEx("getLinkInfo", QGenericArgument(), &receiver, "onGetLinkInfo").isEmpty());
    QVERIFY(peer.requests().isEmpty());
    QTest::qWait(20); // Proves that no failed reply comes either.
    QVERIFY(receiver.replies.isEmpty());
}

void TestNuboIpc::replyToDeletedReceiverIsSkipped()
{
    FakeNuboPeer peer;
    // Its reply is sent after the one for the deleted receiver, so once it arrives, the skipped
    // delivery has had its turn.
    ReplyReceiver witness;
    auto *receiver = new ReplyReceiver;
    orvix::nubo::GetLinkInfoArg arg;
    NuboIpcAsynCallEx(
        "getLinkInfo", QGenericArgument("GetLinkInfoArg", &arg), receiver, "onGetLinkInfo");
    NuboIpcAsynCallEx(
        "getLinkInfo", QGenericArgument("GetLinkInfoArg", &arg), &witness, "onGetLinkInfo");
    QCOMPARE(peer.requests().size(), 2);
    // Deleted while the call still waits, so the reply has to find that its receiver is gone.
    delete receiver;
    peer.reply(peer.requests().at(0), true, GetLinkInfoResult());
    peer.reply(peer.requests().at(1), true, GetLinkInfoResult());
    QTRY_COMPARE(witness.replies.size(), 1);

    // Deleted between the reply and the queued delivery.
    auto *late = new ReplyReceiver;
    NuboIpcAsynCallEx(
        "getLinkInfo", QGenericArgument("GetLinkInfoArg", &arg), late, "onGetLinkInfo");
    // The peer counts its requests from the start of the test, so the third call is at index 2.
    // The receiver is still alive when this reply is accepted; it is gone only when the queued
    // delivery runs.
    peer.reply(peer.requests().at(2), true, GetLinkInfoResult());
    delete late;
    QVERIFY(peer.waitForDelivery());
}

void TestNuboIpc::nullReceiverSendsWithoutReply()
{
    FakeNuboPeer peer;
    orvix::nubo::OpenCloudDiskArg arg;
    arg.openFrom = "newshare";
    const QString id = NuboIpcAsynCallEx(
        "openCloudDisk", QGenericArgument("OpenCloudDiskArg", &arg), nullptr, "");
    QVERIFY(!id.isEmpty());
    QCOMPARE(peer.requests().size(), 1);
    QCOMPARE(peer.decode<orvix::nubo::OpenCloudDiskArg>(peer.requests().first()).openFrom,
        std::string("newshare"));
    // Nobody waits for it.
    QVERIFY(!NuboIpcDeliverReply(id, true, QByteArray()));
}

void TestNuboIpc::badReplyBytesGiveOkFalse_data()
{
    QTest::addColumn<QByteArray>("bytes");
    GetLinkInfoResult full;
    full.sid = "abcdef";
    // A valid encoding to start from; the rows are either cut from it or made by hand.
    const QByteArray good = nuboipc::toBytes(full);
    QTest::newRow("empty") << QByteArray();
    // The beginning is still valid, so decoding starts well and fails only at the missing end.
    QTest::newRow("truncated record") << good.left(good.size() - 3);
    // The length is given because the bytes contain a zero; without it QByteArray would stop there
    // and keep a single byte.
    QTest::newRow("garbage") << QByteArray("\x0b\x00\x03\x7f\xff\xff\xff", 7);
    // A list header claiming far more elements than the bytes can hold.
    QTest::newRow("forged list count") << QByteArray("\x0f\x00\x14\x0c\x7f\xff\xff\xff", 8);
}

void TestNuboIpc::badReplyBytesGiveOkFalse()
{
    QFETCH(QByteArray, bytes);
    FakeNuboPeer peer;
    ReplyReceiver receiver;
    orvix::nubo::GetLinkInfoArg arg;
    const QString id = NuboIpcAsynCallEx(
        "getLinkInfo", QGenericArgument("GetLinkInfoArg", &arg), &receiver, "onGetLinkInfo");
    // The peer reports success, so the false that reaches the slot can only come from decoding the
    // record.
    peer.replyBytes(peer.requests().first(), true, bytes);
    QTRY_COMPARE(receiver.replies.size(), 1);
    QVERIFY(!receiver.replies.first().ok);
    QCOMPARE(receiver.replies.first().callId, id);
    // The receiver gets an empty record and not the part read before the failure: abcdef from the
    // truncated row must not come through.
    QVERIFY(receiver.replies.first().record.value<GetLinkInfoResult>().sid.empty());
    QTest::qWait(20); // Proves that no second reply comes.
    QCOMPARE(receiver.replies.size(), 1);
}

void TestNuboIpc::recordsReadOnOneThreadHaveNoTotalLimit()
{
    // Well past the transport's largest message in total, each record far below it.
    const int recordBytes = 1 << 20;
    const int records = 130;
    GetLinkInfoResult large;
    large.msg = std::string(size_t(recordBytes), 'x');
    const QByteArray bytes = nuboipc::toBytes(large);
    for (int i = 0; i < records; ++i) {
        GetLinkInfoResult read;
        // The same bytes are decoded again in each round, so a failure after the first one can
        // only come from state kept between reads.
        QVERIFY2(nuboipc::fromBytes(bytes, &read), qPrintable(QString::number(i)));
        QCOMPARE(read.msg.size(), size_t(recordBytes));
    }
}

void TestNuboIpc::scriptedAnswerPerMethod()
{
    FakeNuboPeer peer;
    ReplyReceiver receiver;
    // The handler answers by itself when the request comes in. It copies fields of the argument
    // into the result, so the values checked below must have made the whole way there and back.
    peer.onMethod("getCloudFileInfo", [](FakeNuboPeer &p, const FakeNuboPeer::Request &r) {
        const auto arg = p.decode<orvix::nubo::GetCloudFileInfoArg>(r);
        GetCloudFileInfoResult result;
        result.fileId = arg.fileId;
        result.groupId = arg.groudId;
        p.reply(r, true, result);
    });
    orvix::nubo::GetCloudFileInfoArg arg;
    arg.fileId = "f9";
    arg.groudId = "g9";
    const QString id = NuboIpcAsynCallEx("getCloudFileInfo",
        QGenericArgument("GetCloudFileInfoArg", &arg), &receiver, "onGetCloudFileInfo");
    QTRY_COMPARE(receiver.replies.size(), 1);
    QCOMPARE(receiver.replies.first().callId, id);
    const auto record = receiver.replies.first().record.value<GetCloudFileInfoResult>();
    QCOMPARE(record.fileId, std::string("f9"));
    QCOMPARE(record.groupId, std::string("g9"));
}

void TestNuboIpc::brokenStreamFailsWaitingCallsOnce()
{
    FakeNuboPeer peer;
    ReplyReceiver receiver;
    orvix::nubo::GetLinkInfoArg arg;
    NuboIpcAsynCallEx(
        "getLinkInfo", QGenericArgument("GetLinkInfoArg", &arg), &receiver, "onGetLinkInfo");
    // The second call has another argument form and another result type, so the failure has to be
    // handed out to each slot with its own type.
    NuboIpcAsynCall("getLightLink", { "f" }, &receiver, "onGetLightLink");
    // A header announcing a frame above the size limit.
    NuboIpcFeedSocketBytes(QByteArray("\x7f\xff\xff\xff", 4));
    QTRY_COMPARE(receiver.replies.size(), 2);
    QVERIFY(!receiver.replies.at(0).ok);
    QVERIFY(!receiver.replies.at(1).ok);
    // The failed calls are forgotten, so a reply that turns up afterwards is refused and can't
    // call the slot a second time.
    QVERIFY(!NuboIpcDeliverReply(peer.requests().first().callId, true, QByteArray()));
    QTest::qWait(20); // Proves that no third reply comes.
    QCOMPARE(receiver.replies.size(), 2);
}

void TestNuboIpc::noCloudProcessStartsIt()
{
    // No peer and nothing listening in this test's host home: the call starts the cloud
    // process (beside this program) and is answered, queued.
    ReplyReceiver receiver;
    const QString id = NuboIpcAsynCall("getLightLink", { "f" }, &receiver, "onGetLightLink");
    QVERIFY(!id.isEmpty());
    // The id is returned first and the reply comes later, even when the process has to be started
    // for it.
    QVERIFY(receiver.replies.isEmpty());
    // Allows more than the usual limit because the start of a process is part of the wait.
    QTRY_COMPARE_WITH_TIMEOUT(receiver.replies.size(), 1, 10000);
    QCOMPARE(receiver.replies.first().callId, id);
    QVERIFY(receiver.replies.first().ok);
    // The started process leaves its process id here, which is how the test can end it.
    QFile pidFile(win::hostHomeFile(QStringLiteral("nubo-sim.pid")));
    QVERIFY(pidFile.open(QIODevice::ReadOnly));
    // The spy has to exist before the kill, or the signal could come unobserved. SIGKILL can't be
    // caught, so the host learns of the end from the closed socket alone.
    QSignalSpy gone(NuboIpcEventObject(), SIGNAL(SocketDisconnected()));
    ::kill(pid_t(pidFile.readAll().toLongLong()), SIGKILL);
    // Waiting for the disconnect also keeps the dead connection out of the tests that follow.
    QVERIFY(gone.wait(5000));
}

void TestNuboIpc::unansweredCallFailsAfterItsTimeOut()
{
    // Declared before the calls because a call's time-out is fixed when it is sent.
    const ShortCallTimeout timeout;
    FakeNuboPeer peer;
    ReplyReceiver receiver;
    // The cloud process answers this one when the user closes its save-to-cloud dialog.
    orvix::nubo::NuboIpcArg dialog;
    dialog.method = "showSaveToCloudDlg";
    // Sent first, so if it had an ordinary time-out it would fail before the other call does.
    const QString dialogId = NuboIpcAsynCallEx(
        "nuboIpcCall", QGenericArgument("NuboIpcArg", &dialog), &receiver, "onGetMethodList");
    orvix::nubo::GetLinkInfoArg arg;
    const QString linkId = NuboIpcAsynCallEx(
        "getLinkInfo", QGenericArgument("GetLinkInfoArg", &arg), &receiver, "onGetLinkInfo");

    // After about 300 ms exactly one call has failed, and its id shows that it is the later one.
    QTRY_COMPARE(receiver.replies.size(), 1);
    QCOMPARE(receiver.replies.first().callId, linkId);
    QVERIFY(!receiver.replies.first().ok);
    // The reply that comes after the time-out finds nobody waiting.
    QVERIFY(!NuboIpcDeliverReply(linkId, true, nuboipc::toBytes(GetLinkInfoResult())));
    // The dialog call is still waiting although the time-out has passed, so its answer is accepted
    // and delivered as a success.
    QVERIFY(NuboIpcDeliverReply(dialogId, true, nuboipc::toBytes(NuboIpcResult())));
    QTRY_COMPARE(receiver.replies.size(), 2);
    QCOMPARE(receiver.replies.at(1).callId, dialogId);
    QVERIFY(receiver.replies.at(1).ok);
}

void TestNuboIpc::shorterTimeOutEndsItsCallFirst()
{
    FakeNuboPeer peer;
    ReplyReceiver receiver;
    orvix::nubo::GetLinkInfoArg arg;
    // Sent under the default of 10000 ms, before the short time-out is put in place.
    const QString longId = NuboIpcAsynCallEx(
        "getLinkInfo", QGenericArgument("GetLinkInfoArg", &arg), &receiver, "onGetLinkInfo");
    // Its place between the two calls is the point of the test: the call sent last is now due
    // first, so the deadline to wait for can't simply be that of the oldest call.
    const ShortCallTimeout timeout;
    const QString shortId = NuboIpcAsynCallEx(
        "getLinkInfo", QGenericArgument("GetLinkInfoArg", &arg), &receiver, "onGetLinkInfo");

    // Well before the first call's 10 s.
    QTRY_COMPARE_WITH_TIMEOUT(receiver.replies.size(), 1, 5000);
    QCOMPARE(receiver.replies.first().callId, shortId);
    QVERIFY(!receiver.replies.first().ok);
    // The expiry of the second call must leave the first one waiting, so its reply is still
    // accepted.
    QVERIFY(NuboIpcDeliverReply(longId, true, nuboipc::toBytes(GetLinkInfoResult())));
    QTRY_COMPARE(receiver.replies.size(), 2);
    QVERIFY(receiver.replies.at(1).ok);
}

void TestNuboIpc::callOutlivingAnAnsweredOneStillTimesOut()
{
    const ShortCallTimeout timeout;
    FakeNuboPeer peer;
    ReplyReceiver receiver;
    orvix::nubo::GetLinkInfoArg arg;
    const QString answeredId = NuboIpcAsynCallEx(
        "getLinkInfo", QGenericArgument("GetLinkInfoArg", &arg), &receiver, "onGetLinkInfo");
    // The answered call no longer needs its deadline. Whatever was set up to wake for it must be
    // set again for the next call, or that one would never expire.
    QVERIFY(NuboIpcDeliverReply(answeredId, true, nuboipc::toBytes(GetLinkInfoResult())));
    QTRY_COMPARE(receiver.replies.size(), 1);
    // Sent before the answered call's deadline, it is due after it.
    const QString waitingId = NuboIpcAsynCallEx(
        "getLinkInfo", QGenericArgument("GetLinkInfoArg", &arg), &receiver, "onGetLinkInfo");

    // The limit of 5000 ms lies well above the 300 ms time-out and below the default of 10000 ms,
    // so a call that wrongly got the default would fail here.
    QTRY_COMPARE_WITH_TIMEOUT(receiver.replies.size(), 2, 5000);
    QCOMPARE(receiver.replies.at(1).callId, waitingId);
    QVERIFY(!receiver.replies.at(1).ok);
}

void TestNuboIpc::hostSettingsChangeIsSeenByTheNextCall_data()
{
    // The full text of hostconfig.ini for the row; an empty one means that the file is deleted.
    QTest::addColumn<QByteArray>("store");
    // True puts a new file in the old one's place, false rewrites the existing file. The two look
    // different to anything that watches the file, so both must be noticed.
    QTest::addColumn<bool>("replaced");
    QTest::addColumn<int>("timeoutMs");
    QTest::addColumn<bool>("absent");

    // In order: each row changes the store after the previous row's calls read it.
    QTest::newRow("written anew") << QByteArray("[nuboipc]\ncallTimeoutMs=300\n") << true << 300
                                  << false;
    QTest::newRow("edited in place")
        << QByteArray("[nuboipc]\ncallTimeoutMs=1500\n") << false << 1500 << false;
    // The time-out still reads as 1500, but the call itself is refused and gives an empty id.
    QTest::newRow("made absent in place")
        << QByteArray("[nuboipc]\nabsent=true\ncallTimeoutMs=1500\n") << false << 1500 << true;
    // There is no time-out key in this store, so the earlier 1500 must be gone and the default of
    // 10000 is back.
    QTest::newRow("present again")
        << QByteArray("[nuboipc]\nabsent=false\n") << true << 10000 << false;
    // Text that is not a number counts as no value and gives the default.
    QTest::newRow("not a number") << QByteArray("[nuboipc]\ncallTimeoutMs=soon\n") << true << 10000
                                  << false;
    // Needs the file the row before it left behind, since removing a missing file fails.
    QTest::newRow("removed") << QByteArray() << false << 10000 << false;
}

void TestNuboIpc::hostSettingsChangeIsSeenByTheNextCall()
{
    QFETCH(QByteArray, store);
    QFETCH(bool, replaced);
    QFETCH(int, timeoutMs);
    QFETCH(bool, absent);

    FakeNuboPeer peer;
    orvix::nubo::NuboIpcArg arg;
    arg.method = "getNuboVersion";
    // Read once before the change, so that a value kept from an earlier read would show.
    NuboIpcCallTimeoutMs();
    // The returned id is not checked here: in the row after the absent one the old store still
    // holds, and this call is refused.
    NuboIpcAsynCallEx("nuboIpcCall", QGenericArgument("NuboIpcArg", &arg), nullptr, QString());

    const QString path = win::hostHomeFile(QStringLiteral("hostconfig.ini"));
    if (store.isEmpty()) {
        QVERIFY(QFile::remove(path));
    } else if (replaced) {
        // Writes to a temporary file that commit renames over the old one, so the path then leads
        // to a different file.
        QSaveFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(store);
        QVERIFY(file.commit());
    } else {
        // The file is closed at the end of this block, before the time-out is read; until then the
        // bytes could still sit in its buffer.
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        QCOMPARE(file.write(store), qint64(store.size()));
    }

    QCOMPARE(NuboIpcCallTimeoutMs(), timeoutMs);
    const QString callId = NuboIpcAsynCallEx(
        "nuboIpcCall", QGenericArgument("NuboIpcArg", &arg), nullptr, QString());
    QCOMPARE(callId.isEmpty(), absent);
}

void TestNuboIpc::hostHomeMovedAwayAndMadeAgainIsReadAgain()
{
    const QString home = win::hostHomeDir();
    const QString moved = home + QStringLiteral(".moved");
    // Returns false on failure instead of checking on the spot, so that the caller can first put
    // the folders back and judge the result afterwards.
    const auto writeStore = [](int timeoutMs) {
        QSaveFile file(win::hostHomeFile(QStringLiteral("hostconfig.ini")));
        return file.open(QIODevice::WriteOnly)
            && file.write(
                   QByteArray("[nuboipc]\ncallTimeoutMs=") + QByteArray::number(timeoutMs) + '\n')
            > 0
            && file.commit();
    };
    QVERIFY(writeStore(300));
    QCOMPARE(NuboIpcCallTimeoutMs(), 300);

    // A folder left by an interrupted run would make the rename fail.
    QDir(moved).removeRecursively();
    QVERIFY(QDir().rename(home, moved));
    // The path is the same but the folder is a new one, so anything tied to the old folder would
    // now follow it to its moved place.
    QVERIFY(QDir().mkpath(home));
    // The folder now at the home's path is the one to watch: a later change in it is seen too.
    const bool firstWritten = writeStore(7000);
    const int firstSeenMs = NuboIpcCallTimeoutMs();
    const bool laterWritten = writeStore(900);
    const int laterSeenMs = NuboIpcCallTimeoutMs();
    // Put the test's home back before anything can fail.
    QDir(home).removeRecursively();
    QVERIFY(QDir().rename(moved, home));
    QVERIFY(firstWritten && laterWritten);
    QCOMPARE(firstSeenMs, 7000);
    QCOMPARE(laterSeenMs, 900);
    // The home that was moved back still contains the store with 300. Removing it and reading
    // 10000 shows that this second exchange of folders was noticed as well, and leaves no store
    // behind for later tests.
    QVERIFY(QFile::remove(win::hostHomeFile(QStringLiteral("hostconfig.ini"))));
    QCOMPARE(NuboIpcCallTimeoutMs(), 10000);
}

void TestNuboIpc::eventsReachTheEventObject()
{
    FakeNuboPeer peer;
    QObject *events = NuboIpcEventObject();
    // The event object is handed out as a plain QObject, so the signals are named by their
    // signature text; a wrong signature shows only at run time.
    QSignalSpy login(events, SIGNAL(LoginStatusChange()));
    QSignalSpy connected(events, SIGNAL(SocketConnected()));
    QSignalSpy share(events, SIGNAL(signal_notifyActionsMapForShareFile(QMap<QString, QString>)));
    QSignalSpy thumbnail(events, SIGNAL(signal_notifyUserThumbnail(NotifyUserThumbnailArg)));
    peer.emitEvent("LoginStatusChange");
    peer.emitEvent("SocketConnected");
    peer.emitEvent("signal_notifyActionsMapForShareFile", { { "#method#", "makeLinkV3" } });
    NotifyUserThumbnailArg arg;
    UserThumbnailItem item;
    item.userId = "u7";
    arg.items.push_back(item);
    // This event carries an encoded record where the one before it carried a map of texts; the
    // signal must come out with the decoded type.
    NuboIpcDeliverEvent("signal_notifyUserThumbnail", nuboipc::toBytes(arg));
    // A name without a signal must be dropped without disturbing the events queued before it.
    peer.emitEvent("noSuchSignal");
    // Never from inside the delivery: a receiver may run a nested event loop.
    QCOMPARE(login.size(), 0);
    // Only the first event is waited for; the checks after it expect those queued behind it to
    // have come in the same run of the event loop.
    QTRY_COMPARE(login.size(), 1);
    QCOMPARE(connected.size(), 1);
    QCOMPARE(share.size(), 1);
    using StringMap = QMap<QString, QString>;
    QCOMPARE(
        share.first().first().value<StringMap>().value("#method#"), QStringLiteral("makeLinkV3"));
    QCOMPARE(thumbnail.size(), 1);
    QCOMPARE(thumbnail.first().first().value<NotifyUserThumbnailArg>().items.at(0).userId,
        std::string("u7"));
}

namespace {

// Four bytes, the highest first: 50 becomes 00 00 00 32. The rows use the same form for the size
// of a frame, the length of a string and the number of arguments.
QByteArray header(quint32 size)
{
    char bytes[4];
    qToBigEndian(size, bytes);
    return QByteArray(bytes, 4);
}

// A string as it stands inside a frame, its length and then its bytes: "c" becomes 00 00 00 01 63.
QByteArray field(const QByteArray &bytes)
{
    return header(quint32(bytes.size())) + bytes;
}

} // namespace

void TestNuboIpc::frameDecoder_data()
{
    QTest::addColumn<QByteArray>("stream");
    // How many whole frames must come out before the stream ends or breaks.
    QTest::addColumn<int>("frames");
    QTest::addColumn<bool>("error");

    const QByteArray request
        = NuboIpcFrame::request("c1", "getLinkInfo", "GetLinkInfoArg", "xyz").encode();
    const QByteArray reply = NuboIpcFrame::reply("c1", true, "abc").encode();
    QTest::newRow("request and reply") << request + reply << 2 << false;
    QTest::newRow("partial header waits") << request.left(3) << 0 << false;
    // Only the last byte of the second frame is missing. The first frame is handed out and the
    // rest waits, which is no error.
    QTest::newRow("partial body waits") << reply + request.left(request.size() - 1) << 1 << false;
    // The size alone is enough to refuse the frame; the reader must not wait for a body that
    // large.
    QTest::newRow("oversized header") << header(NuboIpcFrame::maxBodySize + 1) << 0 << true;
    // The limit itself is still allowed, so this pair of rows fixes the exact boundary.
    QTest::newRow("at the limit waits") << header(NuboIpcFrame::maxBodySize) << 0 << false;
    // The body has 1 + 4 + 2 = 7 bytes, and its string claims 50 while 2 are left. The outer size
    // is correct, so the fault shows only when the string is read.
    const QByteArray shortString = QByteArray(1, char(NuboIpcFrame::Reply)) + header(50) + "c1";
    QTest::newRow("string past the body")
        << header(quint32(shortString.size())) + shortString << 0 << true;
    // A body needs at least the byte that tells its kind.
    QTest::newRow("empty body") << header(0) << 0 << true;
    const QByteArray unknownKind = QByteArray(1, '\x09') + field("c");
    QTest::newRow("unknown kind") << header(quint32(unknownKind.size())) + unknownKind << 0 << true;
    // Well formed except for the flag, which is 5 and no valid truth value.
    const QByteArray badFlag
        = QByteArray(1, char(NuboIpcFrame::Reply)) + field("c") + QByteArray(1, '\x05') + field("");
    QTest::newRow("bad ok flag") << header(quint32(badFlag.size())) + badFlag << 0 << true;
    // Drops the four size bytes of a good frame and adds two bytes to its body. The new header
    // counts them, so the fields read well and the two left over are the error.
    const QByteArray trailing = reply.mid(4) + "zz";
    QTest::newRow("trailing bytes") << header(quint32(trailing.size())) + trailing << 0 << true;
    // The count promises 0x7fffffff arguments, but the body ends right after it.
    const QByteArray manyArgs = QByteArray(1, char(NuboIpcFrame::Request)) + field("c") + field("m")
        + QByteArray(1, '\x01') + header(0x7fffffff);
    QTest::newRow("forged argument count")
        << header(quint32(manyArgs.size())) + manyArgs << 0 << true;
    // The error must not take back the frame that was completed before it.
    QTest::newRow("good frame then garbage") << reply + header(3) + "\xff\xff\xff" << 1 << true;
}

void TestNuboIpc::frameDecoder()
{
    QFETCH(QByteArray, stream);
    QFETCH(int, frames);
    QFETCH(bool, error);
    NuboIpcFrameReader reader;
    // Byte by byte, as a slow socket would deliver it.
    int got = 0;
    NuboIpcFrame frame;
    for (char byte : stream) {
        reader.feed(QByteArray(1, byte));
        // Emptied after each byte, so a frame is counted as soon as its last byte is in and the
        // loop also proves that nothing comes out twice.
        while (reader.takeFrame(&frame))
            ++got;
    }
    QCOMPARE(got, frames);
    QCOMPARE(reader.hasError(), error);
    // Once the stream is broken the reader must not hand out another frame.
    QVERIFY(!reader.takeFrame(&frame) || !error);
}

void TestNuboIpc::frameRoundTrip()
{
    // A text that stops being ASCII only at its end is written as UTF-8 all the same.
    const QStringList args
        = { QString(), QString::fromUtf8("\xe4\xb8\xad"), "a|b", QString::fromUtf8("caf\xc3\xa9") };
    NuboIpcFrameReader reader;
    // Two frames are fed in one piece, so the reader has to find the border between them and keep
    // the second one for the next call.
    reader.feed(NuboIpcFrame::listRequest("id", "getFileState", args).encode()
        + NuboIpcFrame::event("LoginStatusChange", QByteArray()).encode());
    NuboIpcFrame frame;
    QVERIFY(reader.takeFrame(&frame));
    QCOMPARE(frame.kind, NuboIpcFrame::Request);
    // Tells a request made from a list of strings from one that carries a record, since both have
    // the kind Request.
    QVERIFY(frame.stringList);
    QCOMPARE(frame.args, args);
    QVERIFY(reader.takeFrame(&frame));
    QCOMPARE(frame.kind, NuboIpcFrame::Event);
    QCOMPARE(frame.method, QStringLiteral("LoginStatusChange"));
    // Nothing is left over, so the two sizes matched the bodies exactly.
    QVERIFY(!reader.hasPartialFrame());
}

namespace {

// Two connected ends of a local stream socket; an end taken over by a connection is its to close.
struct SocketPair
{
    // An end of -1 is not, or no longer, this struct's to close.
    int ends[2] = { -1, -1 };
    SocketPair() { ::socketpair(AF_UNIX, SOCK_STREAM, 0, ends); }
    ~SocketPair()
    {
        for (int end : ends) {
            if (end >= 0)
                ::close(end);
        }
    }
    // Hands out the descriptor and gives up owning it. If the destructor closed it again, the
    // number could by then belong to another open file.
    int take(int index)
    {
        const int end = ends[index];
        ends[index] = -1;
        return end;
    }
};

// Bytes the kernel holds for the descriptor that its reader has not taken yet.
int unreadBytes(int descriptor)
{
    // On failure the result is -1, so a test that waits for 0 fails instead of taking the error
    // for an empty buffer.
    int count = 0;
    return ::ioctl(descriptor, FIONREAD, &count) == 0 ? count : -1;
}

// The call id carries the index, c1 for 1, so the receiving side can check the order as well as
// the number of frames.
QByteArray replyFrame(int index, const QByteArray &payload = QByteArray("record"))
{
    return NuboIpcFrame::reply(QStringLiteral("c%1").arg(index), true, payload).encode();
}

} // namespace

void TestNuboIpc::connectionHandsOutEveryWholeFrame_data()
{
    QTest::addColumn<QList<QByteArray>>("writes");
    QTest::addColumn<bool>("peerCloses");
    QTest::addColumn<int>("frames");
    // Whether the connection must be closed at the end; the next column tells whether with an
    // error.
    QTest::addColumn<bool>("ends");
    QTest::addColumn<bool>("broken");

    const QByteArray first = replyFrame(1);
    const QByteArray second = replyFrame(2);
    const QByteArray third = replyFrame(3);
    // The first piece stops inside the four size bytes, the second inside the body, and the third
    // ends one frame and brings a single byte of the next. Both frames must still come out whole.
    QTest::newRow("split across reads") << QList<QByteArray> { first.left(3), first.mid(3, 7),
        first.mid(10) + second.left(1), second.mid(1) }
                                        << false << 2 << false << false;
    QTest::newRow("many in one read")
        << QList<QByteArray> { first + second + third } << false << 3 << false << false;
    // The nine bytes of the second frame are dropped, and the end still counts as an ordinary
    // close without an error text.
    QTest::newRow("partial frame, then the peer dies")
        << QList<QByteArray> { first + second.left(9) } << true << 1 << true << false;
    QTest::newRow("whole frames, then the peer closes")
        << QList<QByteArray> { first + second } << true << 2 << true << false;
    // The peer stays connected in this row, so it is the connection itself that must close.
    QTest::newRow("garbage after a frame")
        << QList<QByteArray> { first + header(NuboIpcFrame::maxBodySize + 1) } << false << 1 << true
        << true;
}

void TestNuboIpc::connectionHandsOutEveryWholeFrame()
{
    QFETCH(QList<QByteArray>, writes);
    QFETCH(bool, peerCloses);
    QFETCH(int, frames);
    QFETCH(bool, ends);
    QFETCH(bool, broken);

    // Declared before the connection, so the peer's end stays open until the connection is gone.
    SocketPair pair;
    NuboIpcConnection connection(pair.take(0));
    QStringList received;
    int closed = 0;
    QString error;
    connection.setFrameHandler(
        [&received](const NuboIpcFrame &frame) { received.append(frame.callId); });
    connection.setClosedHandler([&](const QString &why) {
        ++closed;
        error = why;
    });
    // Kept for asking the kernel how much is still unread. Rows in which the connection ends skip
    // that wait, because the descriptor may be closed by then and the answer would stay -1.
    const int reading = connection.descriptor();
    for (const QByteArray &bytes : qAsConst(writes)) {
        // The pieces are small enough for the socket to take in one write.
        QCOMPARE(
            ::write(pair.ends[1], bytes.constData(), size_t(bytes.size())), ssize_t(bytes.size()));
        // Each write is read on a wake-up of its own.
        if (!ends)
            QTRY_COMPARE(unreadBytes(reading), 0);
    }
    if (peerCloses)
        ::close(pair.take(1));

    // The frames that were complete before the end must be handed out, even when the close arrives
    // together with them.
    QTRY_COMPARE(received.size(), frames);
    for (int i = 0; i < frames; ++i)
        QCOMPARE(received.at(i), QStringLiteral("c%1").arg(i + 1));
    if (ends) {
        // The handler must run once, with an empty text for an ordinary close and a reason for a
        // broken stream.
        QTRY_COMPARE(closed, 1);
        QCOMPARE(error.isEmpty(), !broken);
        QVERIFY(!connection.isOpen());
    } else {
        QCOMPARE(closed, 0);
        QVERIFY(connection.isOpen());
    }
}

void TestNuboIpc::writesWaitForAPeerThatStopsReading_data()
{
    QTest::addColumn<QList<QByteArray>>("payloads");

    // Far more than a local socket takes in one send: the rest waits, and the next frame too.
    QTest::newRow("one frame larger than one send")
        << QList<QByteArray> { QByteArray(4 * 1024 * 1024, 'p'), QByteArray("second") };
    // 64 payloads of 64 KiB make the same 4 MiB as the single large one. The fill letter goes from
    // a to z and begins again at index 26, so neighbouring frames always differ and a mix-up
    // shows.
    QList<QByteArray> many;
    for (int i = 0; i < 64; ++i)
        many.append(QByteArray(64 * 1024, char('a' + i % 26)));
    QTest::newRow("many frames while the peer does not read") << many;
}

void TestNuboIpc::writesWaitForAPeerThatStopsReading()
{
    QFETCH(QList<QByteArray>, payloads);

    SocketPair pair;
    // Takes over its end of the pair, while the other end stays open and unread in the pair for
    // now.
    NuboIpcConnection writer(pair.take(0));
    // Nobody reads yet: every write returns at once, and what the kernel did not take waits.
    for (int i = 0; i < payloads.size(); ++i)
        writer.writeFrame(replyFrame(i, payloads.at(i)));
    // Makes sure that the row really fills the socket; otherwise the waiting path would go
    // untested.
    QVERIFY(writer.bytesToWrite() > 0);

    // Only now does somebody read. Both connections live on this thread, so the wait below lets
    // the writer send on as the reader makes room.
    NuboIpcConnection reader(pair.take(1));
    QList<NuboIpcFrame> frames;
    reader.setFrameHandler([&frames](const NuboIpcFrame &frame) { frames.append(frame); });
    QTRY_COMPARE_WITH_TIMEOUT(frames.size(), payloads.size(), 10000);
    for (int i = 0; i < payloads.size(); ++i) {
        // The index starts at 0 here. Comparing ids and payloads in order shows that a later frame
        // never overtook or cut into one that was still partly sent.
        QCOMPARE(frames.at(i).callId, QStringLiteral("c%1").arg(i));
        QVERIFY(frames.at(i).payload == payloads.at(i));
    }
    // What had been held back is gone from the writer's queue, and neither side took the long wait
    // for a broken connection.
    QCOMPARE(writer.bytesToWrite(), qint64(0));
    QVERIFY(writer.isOpen() && reader.isOpen());
}

// Runs the tests under a QCoreApplication, which gives them the event loop for queued replies
// without needing a display. The moc file is included after it because the classes with Q_OBJECT
// are defined in this source file.
QTEST_GUILESS_MAIN(TestNuboIpc)
#include "tst_nuboipc.moc"
