#include "ipc/kawaitedcall.h"
#include "ipc/knuboipcclient.h"
#include "support/fakenubopeer.h"
#include "support/nubosimprocess.h"

#include "nuboipc/nuboipc.h"
#include "nuboipc/nuboipcrecords.h"
#include "win/hosthome.h"

#include <QFile>
#include <QSettings>
#include <QtTest>

#include <csignal>
#include <memory>

#include "nubo_types.h"

namespace {

const int shortTimeoutMs = 300;
// The time-out of a call to a cloud process that answers, on a busy machine.
const int answeringTimeoutMs = 5000;

// Owns one awaited call of "getNuboVersion" and records how it ended.
class Receiver : public QObject
{
    Q_OBJECT
public:
    explicit Receiver(QObject *parent = nullptr)
        : QObject(parent)
    {
        connect(&call, &KAwaitedCall::ended, this, [this](KAwaitedCall::End end) { ends << end; });
        connect(&call, &KAwaitedCall::lost, this, [this](KAwaitedCall::End) { ++lostCount; });
    }

    QString start(bool sendable = true)
    {
        return call.start([this, sendable] {
            if (!sendable) {
                int nothing = 0;
                return NuboIpcAsynCallEx(QStringLiteral("getNuboVersion"),
                    QGenericArgument("NoSuchArg", &nothing), this, QStringLiteral("onReply"));
            }
            return KNuboIpcClient::instance()->nuboIpcCall(
                QStringLiteral("getNuboVersion"), {}, this, QStringLiteral("onReply"));
        });
    }

    KAwaitedCall call { QStringLiteral("getNuboVersion"), this };
    QList<KAwaitedCall::End> ends;
    int lostCount = 0;
    int takenReplies = 0;
    int droppedReplies = 0;

public slots:
    void onReply(bool ok, QString callId, NuboIpcResult)
    {
        if (call.take(ok, callId))
            ++takenReplies;
        else
            ++droppedReplies;
    }
};

NuboIpcResult versionResult()
{
    NuboIpcResult result;
    result.code = 0;
    result.result["nuboVersion"] = "9.9";
    return result;
}

enum class Peer { Answer, AnswerFailed, NotSent, NoReply, LateReply, ForeignThenAnswer };

struct Row
{
    Peer peer;
    KAwaitedCall::End end;
    int takenReplies;
    int droppedReplies;
};

} // namespace

Q_DECLARE_METATYPE(Row)

class TestAwaitedCall : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void endsOnce_data();
    void endsOnce();
    void restartAbandonsTheWaitingCall();
    void aLongerTimeOutEndsAtTheLibrarys();
    void aTimedOutCloudFailsLaterCallsAtOnce();
    void launchedCallsEachKeepTheirContext();
    void cloudProcessKilledThenBackAgain();
    void cloudProcessFrozenThenThawed();

private:
    // A good reply from the cloud: the process is taken as answering again.
    void answerOnce(FakeNuboPeer &peer);
};

void TestAwaitedCall::answerOnce(FakeNuboPeer &peer)
{
    Receiver receiver;
    receiver.call.setWaitsOnUser(true);
    peer.onMethod(QStringLiteral("getNuboVersion"),
        [](FakeNuboPeer &p, const FakeNuboPeer::Request &r) { p.reply(r, true, versionResult()); });
    receiver.start();
    QTRY_COMPARE(receiver.ends.size(), 1);
}

void TestAwaitedCall::initTestCase()
{
    // The library's own time-out, which calls without one of their own use.
    QSettings(win::hostHomeFile(QStringLiteral("hostconfig.ini")), QSettings::IniFormat)
        .setValue(QStringLiteral("nuboipc/callTimeoutMs"), 2000);
    QCOMPARE(KAwaitedCall::libraryTimeoutMs(), 2000);
}

void TestAwaitedCall::init()
{
    FakeNuboPeer peer;
    answerOnce(peer);
}

void TestAwaitedCall::endsOnce_data()
{
    QTest::addColumn<Row>("row");
    QTest::newRow("answered") << Row { Peer::Answer, KAwaitedCall::Replied, 1, 0 };
    QTest::newRow("failed reply") << Row { Peer::AnswerFailed, KAwaitedCall::FailedReply, 1, 0 };
    QTest::newRow("not sent") << Row { Peer::NotSent, KAwaitedCall::NotSent, 0, 0 };
    QTest::newRow("no reply") << Row { Peer::NoReply, KAwaitedCall::TimedOut, 0, 0 };
    QTest::newRow("late reply") << Row { Peer::LateReply, KAwaitedCall::TimedOut, 0, 1 };
    QTest::newRow("foreign call id first")
        << Row { Peer::ForeignThenAnswer, KAwaitedCall::Replied, 1, 1 };
}

void TestAwaitedCall::endsOnce()
{
    QFETCH(Row, row);
    FakeNuboPeer peer;
    Receiver receiver;
    receiver.call.setTimeoutMs(shortTimeoutMs);
    const QString id = receiver.start(row.peer != Peer::NotSent);
    QCOMPARE(id.isEmpty(), row.peer == Peer::NotSent);
    QCOMPARE(receiver.call.isWaiting(), true);

    const QList<FakeNuboPeer::Request> requests = peer.requestsOf(QStringLiteral("getNuboVersion"));
    switch (row.peer) {
    case Peer::Answer:
        peer.reply(requests.value(0), true, versionResult());
        break;
    case Peer::AnswerFailed:
        peer.reply(requests.value(0), false, NuboIpcResult());
        break;
    case Peer::NotSent:
    case Peer::NoReply:
        break;
    case Peer::LateReply:
        QTRY_COMPARE(receiver.ends.size(), 1);
        peer.reply(requests.value(0), true, versionResult());
        break;
    case Peer::ForeignThenAnswer:
        QMetaObject::invokeMethod(&receiver, "onReply", Qt::QueuedConnection, Q_ARG(bool, true),
            Q_ARG(QString, QStringLiteral("nubo-0-0")), Q_ARG(NuboIpcResult, versionResult()));
        QTRY_COMPARE(receiver.droppedReplies, 1);
        QVERIFY(receiver.call.isWaiting());
        peer.reply(requests.value(0), true, versionResult());
        break;
    }
    QTRY_COMPARE(receiver.ends.size(), 1);
    QTRY_COMPARE(
        receiver.takenReplies + receiver.droppedReplies, row.takenReplies + row.droppedReplies);
    QCOMPARE(receiver.ends.first(), row.end);
    QCOMPARE(receiver.takenReplies, row.takenReplies);
    QCOMPARE(receiver.droppedReplies, row.droppedReplies);
    QCOMPARE(receiver.lostCount, KAwaitedCall::isLost(row.end) ? 1 : 0);
    QVERIFY(!receiver.call.isWaiting());
    // Past the time-out nothing ends again, whatever came.
    QTest::qWait(shortTimeoutMs + 100);
    QCOMPARE(receiver.ends.size(), 1);
}

void TestAwaitedCall::restartAbandonsTheWaitingCall()
{
    FakeNuboPeer peer;
    Receiver receiver;
    receiver.start();
    receiver.start();
    const QList<FakeNuboPeer::Request> requests = peer.requestsOf(QStringLiteral("getNuboVersion"));
    QCOMPARE(requests.size(), 2);
    peer.reply(requests.at(0), true, versionResult());
    QTRY_COMPARE(receiver.droppedReplies, 1);
    QVERIFY(receiver.ends.isEmpty());
    peer.reply(requests.at(1), true, versionResult());
    QTRY_COMPARE(receiver.ends, QList<KAwaitedCall::End> { KAwaitedCall::Replied });
}

void TestAwaitedCall::aLongerTimeOutEndsAtTheLibrarys()
{
    // The library fails the call after its own time-out; the call ends timed out, not failed.
    FakeNuboPeer peer;
    Receiver receiver;
    receiver.call.setTimeoutMs(KAwaitedCall::libraryTimeoutMs() * 3);
    QElapsedTimer clock;
    clock.start();
    receiver.start();
    QTRY_COMPARE_WITH_TIMEOUT(receiver.ends.size(), 1, KAwaitedCall::libraryTimeoutMs() * 2);
    QCOMPARE(receiver.ends.first(), KAwaitedCall::TimedOut);
    QVERIFY(clock.elapsed() < KAwaitedCall::libraryTimeoutMs() * 2);
    QTRY_COMPARE(receiver.droppedReplies, 1);
    QCOMPARE(receiver.takenReplies, 0);
}

void TestAwaitedCall::aTimedOutCloudFailsLaterCallsAtOnce()
{
    FakeNuboPeer peer;
    Receiver first;
    first.call.setTimeoutMs(shortTimeoutMs);
    first.start();
    QTRY_COMPARE(first.ends, QList<KAwaitedCall::End> { KAwaitedCall::TimedOut });

    // Fails on the next turn, without a request and without a wait of its own.
    Receiver second;
    QElapsedTimer clock;
    clock.start();
    QVERIFY(second.start().isEmpty());
    QTRY_COMPARE(second.ends, QList<KAwaitedCall::End> { KAwaitedCall::TimedOut });
    QVERIFY(clock.elapsed() < shortTimeoutMs);
    QCOMPARE(peer.requestsOf(QStringLiteral("getNuboVersion")).size(), 1);

    // A request that waits on the user still goes; its good reply lifts the failing.
    answerOnce(peer);
    Receiver third;
    QVERIFY(!third.start().isEmpty());
    QCOMPARE(peer.requestsOf(QStringLiteral("getNuboVersion")).size(), 3);
}

void TestAwaitedCall::launchedCallsEachKeepTheirContext()
{
    FakeNuboPeer peer;
    QObject owner;
    Receiver replies;
    QStringList lost;
    // Three calls of one kind in flight, answered out of order, one never answered.
    for (const QString &context :
        { QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c") }) {
        KAwaitedCall::launch(
            &owner, QStringLiteral("getNuboVersion"),
            [&replies] {
                return KNuboIpcClient::instance()->nuboIpcCall(
                    QStringLiteral("getNuboVersion"), {}, &replies, QStringLiteral("onReply"));
            },
            [&lost, context](KAwaitedCall::End end) {
                lost << context + QLatin1Char(':') + KAwaitedCall::endText(end);
            },
            context);
    }
    const QList<FakeNuboPeer::Request> requests = peer.requestsOf(QStringLiteral("getNuboVersion"));
    QCOMPARE(requests.size(), 3);
    KAwaitedCall *call = KAwaitedCall::taking(&owner, true, requests.at(2).callId);
    QVERIFY(call);
    QCOMPARE(call->context().toString(), QStringLiteral("c"));
    call = KAwaitedCall::taking(&owner, false, requests.at(0).callId);
    QVERIFY(call);
    QCOMPARE(call->context().toString(), QStringLiteral("a"));
    // A second reply to an ended call, and a foreign one, find nothing.
    QVERIFY(!KAwaitedCall::taking(&owner, true, requests.at(2).callId));
    QVERIFY(!KAwaitedCall::taking(&owner, true, QStringLiteral("nubo-0-0")));
    QVERIFY(lost.isEmpty());
    QTRY_COMPARE_WITH_TIMEOUT(lost, QStringList { QStringLiteral("b:TimedOut") },
        KAwaitedCall::libraryTimeoutMs() + 2000);
    QTRY_COMPARE(owner.findChildren<KAwaitedCall *>().size(), 0);
}

void TestAwaitedCall::cloudProcessKilledThenBackAgain()
{
    NuboSimProcess cloud;
    QCOMPARE(cloud.start(), QString());
    // Once it has ended its id is 0, and a signal to 0 would reach the whole test group.
    const pid_t cloudPid = pid_t(cloud.processId());
    QVERIFY(cloudPid > 0);
    Receiver receiver;
    receiver.start();
    QTRY_COMPARE(receiver.ends, QList<KAwaitedCall::End> { KAwaitedCall::Replied });

    // Frozen, the process leaves the call waiting; killed, it ends it at once.
    ::kill(cloudPid, SIGSTOP);
    receiver.ends.clear();
    receiver.start();
    QTest::qWait(100); // Proves that the frozen process leaves it waiting.
    QVERIFY(receiver.ends.isEmpty());
    QElapsedTimer clock;
    clock.start();
    ::kill(cloudPid, SIGKILL);
    QTRY_COMPARE(receiver.ends, QList<KAwaitedCall::End> { KAwaitedCall::CloudGone });
    QVERIFY(clock.elapsed() < KAwaitedCall::libraryTimeoutMs());
    cloud.stop();

    // The next request finds nothing listening, starts the process again and is answered.
    receiver.ends.clear();
    QVERIFY(!receiver.start().isEmpty());
    QTRY_COMPARE_WITH_TIMEOUT(
        receiver.ends, QList<KAwaitedCall::End> { KAwaitedCall::Replied }, 10000);
    QFile pidFile(win::hostHomeFile(QStringLiteral("nubo-sim.pid")));
    QVERIFY(pidFile.open(QIODevice::ReadOnly));
    const qint64 restarted = pidFile.readAll().trimmed().toLongLong();
    QVERIFY(restarted > 0);
    QSignalSpy gone(NuboIpcEventObject(), SIGNAL(SocketDisconnected()));
    ::kill(pid_t(restarted), SIGTERM);
    QVERIFY(gone.wait(5000));
    // Gone before the next case starts its own.
    QTRY_VERIFY(::kill(pid_t(restarted), 0) != 0);
}

void TestAwaitedCall::cloudProcessFrozenThenThawed()
{
    NuboSimProcess cloud;
    QCOMPARE(cloud.start(), QString());
    // Once it has ended its id is 0, and a signal to 0 would reach the whole test group.
    const pid_t cloudPid = pid_t(cloud.processId());
    QVERIFY(cloudPid > 0);
    Receiver receiver;
    // A cloud process that answers gets the time a busy machine needs; only the frozen one
    // is given the short time-out.
    receiver.call.setTimeoutMs(answeringTimeoutMs);
    receiver.start();
    QTRY_COMPARE_WITH_TIMEOUT(
        receiver.ends, QList<KAwaitedCall::End> { KAwaitedCall::Replied }, answeringTimeoutMs);

    ::kill(cloudPid, SIGSTOP);
    receiver.ends.clear();
    receiver.call.setTimeoutMs(shortTimeoutMs);
    receiver.start();
    QTRY_COMPARE(receiver.ends, QList<KAwaitedCall::End> { KAwaitedCall::TimedOut });
    ::kill(cloudPid, SIGCONT);
    // The late reply is dropped, never taken for a later call.
    QTest::qWait(shortTimeoutMs + 100);
    QCOMPARE(receiver.takenReplies, 1);

    receiver.ends.clear();
    receiver.call.setTimeoutMs(answeringTimeoutMs);
    receiver.start();
    QTRY_COMPARE_WITH_TIMEOUT(
        receiver.ends, QList<KAwaitedCall::End> { KAwaitedCall::Replied }, answeringTimeoutMs);
    QCOMPARE(receiver.takenReplies, 2);
}

QTEST_MAIN(TestAwaitedCall)
#include "tst_awaitedcall.moc"
