/*
 * Drives a file-transfer monitor against a fake IPC peer and checks both the requests it sends and
 * the signals it emits. Small helpers build the test data in layers: an item becomes the Base64
 * JSON payload of a notification map, and a list of such maps forms one data row. The usual path
 * is to subscribe, wait for the request, reply, wait for the result signal, and then emit events
 * and compare what the monitor reported. Replies and events travel through the event loop, so a
 * test has to wait for delivery before it compares.
 */
#include "ipc/kfiledownloadprocessmonitor.h"
#include "support/fakenubopeer.h"

#include "nuboipc/nuboipc.h"
#include "zeqlite/knuboipclogincache.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QtTest>

#include <memory>

#include "nubo_types.h"

namespace {

using Actions = QMap<QString, QString>;
using Notifications = QList<Actions>;

// All six keys are present even when their values are empty. QJsonObject keys are case-sensitive,
// so the mixed spelling ("taskID" beside "fileId") must be kept.
QJsonObject item(const QString &task, const QString &file, const QString &group, int status,
    int errorCode = 0, const QString &tips = QString())
{
    return QJsonObject { { "taskID", task }, { "fileId", file }, { "groupId", group },
        { "status", status }, { "errorCode", errorCode }, { "errorTips", tips } };
}

// Takes the payload as it stands, which lets a row send data that note() could never produce.
Actions rawNote(const QString &type, const QString &data)
{
    return Actions { { "type", type }, { "data", data } };
}

// fileInfo is one item object or an array of them.
Actions note(const QString &type, const QJsonValue &fileInfo)
{
    // The value is wrapped unchecked, so a plain string or an array of numbers still gives a valid
    // outer object with unusable content.
    const QJsonObject data { { "fileInfo", fileInfo } };
    // Base64 is plain ASCII, so the Latin-1 conversion loses nothing, whatever characters the JSON
    // held.
    return rawNote(
        type, QString::fromLatin1(QJsonDocument(data).toJson(QJsonDocument::Compact).toBase64()));
}

// Sends the item as a bare object while created() sends an array, so the rows cover both accepted
// shapes.
Actions state(const QJsonObject &one)
{
    return note("notifyTransFileStateChanged", one);
}

// File and group are fixed to the pair that subscribedMonitor() tracks; only the task id varies.
Actions created(const QString &task)
{
    return note("notifyTransTaskCreation", QJsonArray { item(task, "f1", "g1", 0) });
}

// Valid only for requests whose argument is a NuboIpcArg. The map is returned by value, so it
// outlives the decoded struct.
std::map<std::string, std::string> argMapOf(
    const FakeNuboPeer &peer, const FakeNuboPeer::Request &r)
{
    return peer.decode<orvix::nubo::NuboIpcArg>(r).argMap;
}

} // namespace

// Lets QVariant hold the list, as addColumn() and QFETCH require. The macro specialises a Qt
// template and so must stay at global scope, outside the anonymous namespace.
Q_DECLARE_METATYPE(Notifications)

class TestTransferMonitor : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test runs initTestCase() once, init() before each test function and each data row, and a
    // function ending in _data to fill the table of its namesake.
    void initTestCase();
    void init();
    void subscriptionRequestAndCancel();
    void subscriptionReplies_data();
    void subscriptionReplies();
    void onlyTheLatestSubscriptionCallCounts();
    void emptyCallIdFailsThroughTheEventLoop();
    void notifications_data();
    void notifications();
    void eventCarriesTheItem();

private:
    QList<FakeNuboPeer::Request> subscriptionRequests() const;
    // A monitor whose subscription was confirmed, tracking f1 in g1 as the dialogs do.
    std::unique_ptr<KFileDownloadProcessMonitor> subscribedMonitor();

    std::unique_ptr<FakeNuboPeer> peer;
};

// The saved login supplies the "u-7" that the subscribe and cancel requests are later expected to
// carry as "userID".
void TestTransferMonitor::initTestCase()
{
    KNuboIpcLoginCache cache;
    cache.isLogined = true;
    cache.userId = QStringLiteral("u-7");
    QVERIFY(saveLoginCache(cache));
}

void TestTransferMonitor::init()
{
    // Destroys the old peer first; assignment alone would construct the new one while the old one
    // still existed.
    peer.reset();
    peer = std::make_unique<FakeNuboPeer>();
}

// Subscribing and cancelling share this IPC method and differ only in the "subscribe" argument, so
// the list holds both.
QList<FakeNuboPeer::Request> TestTransferMonitor::subscriptionRequests() const
{
    return peer->requestsOf(QStringLiteral("subscribeTransNotify"));
}

// Signals failure with a null pointer because QVERIFY expands to a bare return and cannot be used
// in a function that returns a value. Callers must check the result.
std::unique_ptr<KFileDownloadProcessMonitor> TestTransferMonitor::subscribedMonitor()
{
    auto monitor = std::make_unique<KFileDownloadProcessMonitor>();
    QSignalSpy result(monitor.get(), &KFileDownloadProcessMonitor::sigSubscribeTransNotifyResult);
    monitor->subscribe();
    if (!peer->waitForRequests(1))
        return nullptr;
    NuboIpcResult ok;
    peer->reply(peer->requests().last(), true, ok);
    if (!result.wait(2000) || !result.first().first().toBool())
        return nullptr;
    // The third argument is empty, so no task id is known yet; the monitor has to adopt one from a
    // notification.
    monitor->setTrackedTask("f1", "g1", QString());
    // Drops the subscribe request, so whatever subscriptionRequests() finds later is the cancel.
    peer->clear();
    return monitor;
}

// The peer's requests are read by position: 0 is the first monitor's subscribe, 1 the second's
// subscribe, 2 the first's cancel.
void TestTransferMonitor::subscriptionRequestAndCancel()
{
    auto first = std::make_unique<KFileDownloadProcessMonitor>();
    first->subscribe();
    QVERIFY(peer->waitForRequests(1));
    const FakeNuboPeer::Request on = peer->requests().first();
    QCOMPARE(on.method, QStringLiteral("nuboIpcCall"));
    QCOMPARE(on.structName, QStringLiteral("NuboIpcArg"));
    QCOMPARE(on.replySlot, QStringLiteral("onSubscribeTransNotifyFinished"));
    const auto arg = peer->decode<orvix::nubo::NuboIpcArg>(on);
    QCOMPARE(arg.nameSpace, std::string());
    QCOMPARE(arg.method, std::string("subscribeTransNotify"));
    // Together with the four lookups below, the size proves that no further argument is sent.
    QCOMPARE(arg.argMap.size(), size_t(4));
    QCOMPARE(arg.argMap.at("userID"), std::string("u-7"));
    QCOMPARE(arg.argMap.at("taskIDs"), std::string("0"));
    QCOMPARE(arg.argMap.at("subscribe"), std::string("true"));
    // The id differs from run to run, so only its form is checked here; the value is kept to
    // compare with the cancel.
    const QString callFrom = QString::fromStdString(arg.argMap.at("callFrom"));
    QVERIFY2(
        QRegularExpression("^Marlo_[0-9a-f]{8}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{12}$")
            .match(callFrom)
            .hasMatch(),
        qPrintable(callFrom));

    // The confirmation must arrive before the monitor is destroyed, since an unconfirmed one sends
    // no cancel.
    QSignalSpy result(first.get(), &KFileDownloadProcessMonitor::sigSubscribeTransNotifyResult);
    peer->reply(on, true, NuboIpcResult());
    QVERIFY(result.wait(2000));

    auto second = std::make_unique<KFileDownloadProcessMonitor>();
    second->subscribe();
    QVERIFY(peer->waitForRequests(2));
    const QString otherCallFrom
        = QString::fromStdString(argMapOf(*peer, peer->requests().at(1)).at("callFrom"));
    QVERIFY(otherCallFrom != callFrom);

    first.reset();
    // There is no waitForRequests() here: the cancel must already be recorded when the destructor
    // returns.
    QCOMPARE(peer->requests().size(), 3);
    const FakeNuboPeer::Request off = peer->requests().at(2);
    QCOMPARE(off.ipcMethod(), QStringLiteral("subscribeTransNotify"));
    // No reply slot is named, as the monitor that would receive the answer is gone.
    QVERIFY(off.replySlot.isEmpty());
    auto offMap = argMapOf(*peer, off);
    QCOMPARE(offMap.at("subscribe"), std::string("false"));
    QCOMPARE(offMap.at("taskIDs"), std::string("0"));
    QCOMPARE(offMap.at("userID"), std::string("u-7"));
    QCOMPARE(QString::fromStdString(offMap.at("callFrom")), callFrom);

    // Never confirmed, so there is nothing to cancel.
    second.reset();
    QCOMPARE(peer->requests().size(), 3);
}

// Success needs both an answered call and code 0: an answer with code 3 still gives false.
void TestTransferMonitor::subscriptionReplies_data()
{
    QTest::addColumn<bool>("ok");
    QTest::addColumn<int>("code");
    QTest::addColumn<bool>("expected");
    QTest::newRow("confirmed") << true << 0 << true;
    QTest::newRow("not answered") << false << 0 << false;
    QTest::newRow("refused") << true << 3 << false;
}

void TestTransferMonitor::subscriptionReplies()
{
    QFETCH(bool, ok);
    QFETCH(int, code);
    QFETCH(bool, expected);
    // Held by pointer so that reset() can run the destructor before the count: 2 means subscribe
    // plus cancel, 1 means subscribe alone.
    auto monitor = std::make_unique<KFileDownloadProcessMonitor>();
    QSignalSpy result(monitor.get(), &KFileDownloadProcessMonitor::sigSubscribeTransNotifyResult);
    monitor->subscribe();
    QVERIFY(peer->waitForRequests(1));
    NuboIpcResult record;
    record.code = code;
    peer->reply(peer->requests().first(), ok, record);
    QVERIFY(result.wait(2000));
    QCOMPARE(result.size(), 1);
    QCOMPARE(result.first().first().toBool(), expected);
    monitor.reset();
    // Only a confirmed subscription is cancelled.
    QCOMPARE(subscriptionRequests().size(), expected ? 2 : 1);
}

void TestTransferMonitor::onlyTheLatestSubscriptionCallCounts()
{
    KFileDownloadProcessMonitor monitor;
    QSignalSpy result(&monitor, &KFileDownloadProcessMonitor::sigSubscribeTransNotifyResult);
    monitor.subscribe();
    monitor.subscribe();
    QVERIFY(peer->waitForRequests(2));
    const auto first = peer->requests().at(0);
    const auto second = peer->requests().at(1);
    QCOMPARE(argMapOf(*peer, first).at("callFrom"), argMapOf(*peer, second).at("callFrom"));
    peer->reply(first, true, NuboIpcResult());
    // Without this wait the zero below would prove nothing, as the reply might simply not have
    // arrived yet.
    QVERIFY(peer->waitForDelivery());
    QCOMPARE(result.size(), 0);
    // The two replies differ on purpose: a false result can only come from the second call,
    // because the first was answered with success.
    NuboIpcResult refused;
    refused.code = 1;
    peer->reply(second, true, refused);
    QVERIFY(result.wait(2000));
    QCOMPARE(result.size(), 1);
    QCOMPARE(result.first().first().toBool(), false);
}

void TestTransferMonitor::emptyCallIdFailsThroughTheEventLoop()
{
    KFileDownloadProcessMonitor monitor;
    QSignalSpy result(&monitor, &KFileDownloadProcessMonitor::sigSubscribeTransNotifyResult);
    // The library refuses every call from now on, so the request gets no call id.
    qputenv("MARLO_NUBOIPC_ABSENT", "1");
    // The direct call reports the failure through its return value; subscribe() reports it through
    // the signal.
    QVERIFY(!monitor.subscribeTransNotify(true));
    monitor.subscribe();
    qunsetenv("MARLO_NUBOIPC_ABSENT");
    // The failure must not be emitted inside subscribe() itself, only once the event loop runs.
    QCOMPARE(result.size(), 0);
    QVERIFY(result.wait(2000));
    QCOMPARE(result.size(), 1);
    QCOMPARE(result.first().first().toBool(), false);
    QVERIFY(peer->requests().isEmpty());
}

// The "events" column lists event kinds: 1 for creation, 2 for a state change, 3 for a refresh, 4
// for an action. Each string in "ends" is a result code, a colon and a text. "cancelled" tells
// whether the notes alone, before destruction, end the subscription.
void TestTransferMonitor::notifications_data()
{
    QTest::addColumn<bool>("track");
    QTest::addColumn<Notifications>("notes");
    QTest::addColumn<QList<int>>("events");
    QTest::addColumn<QStringList>("ends");
    QTest::addColumn<bool>("cancelled");

    const Actions finished = state(item("t1", "f1", "g1", 7));

    QTest::newRow("finished, ids in other case")
        << true << Notifications { state(item("T9", "F1", "G1", 7)), finished } << QList<int> { 2 }
        << QStringList { "0:" } << true;
    // "T1" with empty file and group still matches the adopted "t1", so task ids compare without
    // regard to case.
    QTest::newRow("creation adopts the task, which then finishes by task id")
        << true
        << Notifications { created("t1"), state(item("T1", "", "", 2)),
               state(item("t1", "", "", 7)) }
        << QList<int> { 1, 2, 2 } << QStringList { "0:" } << true;
    // Each note differs in just one of the two ids, which shows that both have to match.
    QTest::newRow("another file or group is ignored")
        << true
        << Notifications { state(item("t1", "f2", "g1", 7)), state(item("t1", "f1", "g2", 7)) }
        << QList<int> {} << QStringList {} << false;
    QTest::newRow("another task of the file once a task is known")
        << true << Notifications { created("t1"), state(item("t2", "f1", "g1", 7)) }
        << QList<int> { 1 } << QStringList {} << false;
    // Once t1 is adopted the task id alone decides: t2 is dropped despite the right file and
    // group, and t1 is accepted with "x" and "y".
    QTest::newRow("progress adopts the task as well")
        << true
        << Notifications { state(item("t1", "f1", "g1", 2)), state(item("t2", "f1", "g1", 7)),
               state(item("t1", "x", "y", 7)) }
        << QList<int> { 2, 2 } << QStringList { "0:" } << true;
    // The tip is dropped for error 4, and the later finish is still reported because the
    // subscription stays alive.
    QTest::newRow("failure does not end")
        << true << Notifications { state(item("t1", "f1", "g1", 5, 4, "ignored")), finished }
        << QList<int> { 2, 2 } << QStringList { "-1:", "0:" } << true;
    // The error code is 0 here, so the failure follows from the status alone.
    QTest::newRow("status 1 fails as well")
        << true << Notifications { state(item("t1", "f1", "g1", 1, 0)) } << QList<int> { 2 }
        << QStringList { "-1:" } << false;
    QTest::newRow("error 37 gives the server's tip")
        << true << Notifications { state(item("t1", "f1", "g1", 5, 37, "space is full")) }
        << QList<int> { 2 } << QStringList { "10:space is full" } << false;
    QTest::newRow("status 3 does not end")
        << true << Notifications { state(item("t1", "f1", "g1", 3)), finished }
        << QList<int> { 2, 2 } << QStringList { "-3:", "0:" } << true;
    // The item names t1, but no earlier note had set a task, so -2 is reported and the finish
    // still gets through. In the next row created() sets the task first, and the same status ends
    // the transfer.
    QTest::newRow("status 6 without a task keeps following")
        << true << Notifications { state(item("t1", "f1", "g1", 6)), finished }
        << QList<int> { 2, 2 } << QStringList { "-2:", "0:" } << true;
    QTest::newRow("status 6 of the tracked task ends")
        << true << Notifications { created("t1"), state(item("t1", "f1", "g1", 6)), finished }
        << QList<int> { 1, 2 } << QStringList { "-2:" } << true;
    // Both items of the first note give an event although the first already ended the transfer;
    // the two notes after it give none.
    QTest::newRow("two items, the first finished: one end, later notes ignored")
        << true
        << Notifications { note("notifyTransFileStateChanged",
                               QJsonArray { item("t1", "f1", "g1", 7), item("t1", "f1", "g1", 2) }),
               finished, note("notifyTransFileNeedFresh", item("t1", "f1", "g1", 0)) }
        << QList<int> { 2, 2 } << QStringList { "0:" } << true;
    // Status 7 ends the transfer only in a state change, so the first two notes yield events 3 and
    // 4 but no end.
    QTest::newRow("refresh and action items only pass through")
        << true
        << Notifications { note("notifyTransFileNeedFresh", item("t1", "f1", "g1", 7)),
               note("notifyTransFileActioned", QJsonArray { item("t1", "f1", "g1", 7) }), finished }
        << QList<int> { 3, 4, 2 } << QStringList { "0:" } << true;
    // The payloads are those of a finished transfer, so only the wrong or absent type can cause
    // the silence.
    QTest::newRow("type in other case or unknown")
        << true
        << Notifications { note("NotifyTransFileStateChanged", item("t1", "f1", "g1", 7)),
               note("notifyTransFileStatechanged", item("t1", "f1", "g1", 7)),
               Actions { { "data", finished.value("data") } } }
        << QList<int> {} << QStringList {} << false;
    // One note for each stage that can fail: the decoding, the top-level object, the "fileInfo"
    // value and the elements of its array.
    QTest::newRow("data that is not Base64 of a JSON object")
        << true
        << Notifications { rawNote("notifyTransFileStateChanged", "%%not base64%%"),
               rawNote("notifyTransFileStateChanged",
                   QString::fromLatin1(QByteArray("[1]").toBase64())),
               note("notifyTransFileStateChanged", QJsonValue("f1")),
               note("notifyTransFileStateChanged", QJsonArray { 1, "f1" }) }
        << QList<int> {} << QStringList {} << false;
    QTest::newRow("nothing tracked") << false << Notifications { created("t1"), finished }
                                     << QList<int> {} << QStringList {} << false;
}

void TestTransferMonitor::notifications()
{
    QFETCH(bool, track);
    QFETCH(Notifications, notes);
    QFETCH(QList<int>, events);
    QFETCH(QStringList, ends);
    QFETCH(bool, cancelled);

    // The untracked monitor never subscribes either, which is why no cancel is expected from it at
    // the end.
    auto monitor = track ? subscribedMonitor() : std::make_unique<KFileDownloadProcessMonitor>();
    QVERIFY(monitor);
    // Both ids are needed; this leaves the monitor without a tracked transfer.
    if (!track)
        monitor->setTrackedTask("f1", QString(), QString());
    QSignalSpy eventSpy(monitor.get(), &KFileDownloadProcessMonitor::sigFileTransEvent);
    QSignalSpy endSpy(monitor.get(), &KFileDownloadProcessMonitor::sigFileTransEnd);
    // Events arrive on a later turn of the event loop.
    QSignalSpy delivered(NuboIpcEventObject(),
        SIGNAL(signal_notifyActionsMapForReadMessage(QMap<QString, QString>)));
    for (const Actions &actions : notes)
        peer->emitEvent("signal_notifyActionsMapForReadMessage", actions);
    // Counts every note, including those the monitor ignores, so rows that expect silence are not
    // compared too early.
    QTRY_COMPARE(delivered.size(), notes.size());

    QList<int> kinds;
    for (const QList<QVariant> &args : eventSpy)
        kinds.append(args.at(0).toInt());
    QCOMPARE(kinds, events);
    QStringList outcomes;
    for (const QList<QVariant> &args : endSpy)
        outcomes.append(QStringLiteral("%1:%2").arg(args.at(0).toInt()).arg(args.at(1).toString()));
    QCOMPARE(outcomes, ends);
    // Checked while the monitor still exists, so a request found here was caused by the end of the
    // transfer and not by the destructor.
    QCOMPARE(subscriptionRequests().size(), cancelled ? 1 : 0);
    if (cancelled)
        QCOMPARE(
            argMapOf(*peer, subscriptionRequests().first()).at("subscribe"), std::string("false"));
    monitor.reset();
    // A live subscription is cancelled once, by the end or by the destructor.
    QCOMPARE(subscriptionRequests().size(), track ? 1 : 0);
}

void TestTransferMonitor::eventCarriesTheItem()
{
    auto monitor = subscribedMonitor();
    QVERIFY(monitor);
    QSignalSpy eventSpy(monitor.get(), &KFileDownloadProcessMonitor::sigFileTransEvent);
    QJsonObject one = item("t1", "f1", "g1", 2);
    // An extra key shows that the item is passed on whole rather than rebuilt from known fields.
    one.insert("progress", 40);
    peer->emitEvent("signal_notifyActionsMapForReadMessage", state(one));
    QVERIFY(eventSpy.wait(2000));
    QCOMPARE(eventSpy.size(), 1);
    // Compared as parsed objects, so key order and spacing in the emitted text do not matter.
    const QJsonDocument sent = QJsonDocument::fromJson(eventSpy.first().at(1).toString().toUtf8());
    QCOMPARE(sent.object(), one);
}

// Provides an event loop through QCoreApplication, without a GUI. The .moc include is needed
// because the Q_OBJECT class is defined in a source file.
QTEST_GUILESS_MAIN(TestTransferMonitor)
#include "tst_transfermonitor.moc"
