/*
 * Pins how the IPC client behaves when its library cannot be loaded: calls return empty ids and
 * send nothing, its own requests still end with an empty result signal, and login can still start
 * the cloud process. A fake peer would show any request sent, a receiver counts replies, and a
 * recorder captures the command lines of started processes.
 */
#include "ipc/knuboipcclient.h"
#include "support/fakenubopeer.h"
#include "tests/ipc/startrecorder.h"

#include "win/namedmutex.h"

#include <QWidget>
#include <QtTest>

namespace {

// Counts every reply that reaches it, whatever the slot.
class Receiver : public QObject
{
    Q_OBJECT
public:
    int replies = 0;
public slots:
    void onReply(bool, QString, KRpcResponse) { ++replies; }
    // The save dialog calls name this slot, which takes one string instead of the three arguments
    // of onReply.
    void onUploadLocalFileFinished(const QString &) { ++replies; }
};

} // namespace

// Runs with the IPC library configured absent.
class TestIpcAbsent : public QObject
{
    Q_OBJECT

private slots:
    void wrappersSendNothing();
    void ownRequestsSendNothing();
    void loginRoads();
};

void TestIpcAbsent::wrappersSendNothing()
{
    FakeNuboPeer peer;
    Receiver receiver;
    QWidget owner;
    KNuboIpcClient *client = KNuboIpcClient::instance();
    const QString slot = QStringLiteral("onReply");

    // Confirms the setup first: with a working library the checks below would test something else.
    QVERIFY(!client->initIpc());
    QVERIFY(!client->ipcEventObject());
    // Each call must give an empty id. The save dialog is tried both with an owner window and
    // without one.
    const QStringList ids {
        client->closeLinkV3("l", &receiver, slot),
        client->getLightLink("f", &receiver, slot),
        client->getFileState({ "1", "a" }, { "a" }, &receiver, slot),
        client->newFileSaveTask(KFileSaveTaskInfo(), false, &receiver, slot),
        client->startFileDownTask("f", "g", "n", "", "", false, false, false, &receiver, slot),
        client->testUpload("", "", "n", 1, &receiver, slot),
        client->showSaveToCloudDlg(&owner, 1, "tabo", "1", "f", "g", "/a.docx", true, 1, true, "",
            "", "", "", "", "", &receiver, "onUploadLocalFileFinished", "{}"),
        client->showSaveToCloudDlg(nullptr, 1, "tabo", "1", "f", "g", "/a.docx", true, 1, false, "",
            "", "", "", "", "", &receiver, "onUploadLocalFileFinished", "{}"),
        client->asyncCall("closeLinkV3", { "l" }, &receiver, slot),
    };
    // These three are judged only by the peer's empty request list below.
    client->showUpgradeVip("p", 1);
    client->openCloudDisk("f", "g");
    client->refreshFolderItem("1", "f", "g");
    for (const QString &id : ids)
        QVERIFY(id.isEmpty());

    // Long enough for a queued reply or a modal channel's time-out to arrive.
    QTest::qWait(3500);
    QVERIFY(peer.requests().isEmpty());
    QCOMPARE(receiver.replies, 0);
}

void TestIpcAbsent::ownRequestsSendNothing()
{
    FakeNuboPeer peer;
    KNuboIpcClient *client = KNuboIpcClient::instance();
    QSignalSpy support(client, &KNuboIpcClient::sigSupportNewShare);
    QSignalSpy version(client, &KNuboIpcClient::sigGetNuboVersionFinished);
    QSignalSpy fileInfo(client, &KNuboIpcClient::sigGetCloudFileInfo);

    QVERIFY(client->getMethodList().isEmpty());
    QVERIFY(client->getNuboVersion().isEmpty());
    QVERIFY(client->getCloudFileInfo("f", "g").isEmpty());
    // Nothing sent still ends each request once, on a later turn, as a failed reply would.
    QCOMPARE(support.count() + version.count() + fileInfo.count(), 0);
    // The total alone could hide a doubled signal, as 2 + 1 + 0 is also 3, so each count is
    // checked on its own afterwards.
    QTRY_COMPARE(support.count() + version.count() + fileInfo.count(), 3);
    QVERIFY(peer.requests().isEmpty());
    QCOMPARE(support.count(), 1);
    QCOMPARE(support.first().first().toBool(), false);
    QCOMPARE(version.count(), 1);
    QCOMPARE(version.first(), (QVariantList { QString(), QString() }));
    QCOMPARE(fileInfo.count(), 1);
    QCOMPARE(fileInfo.first(), (QVariantList { QString(), QString(), QString() }));
}

// Login has two roads. While the mutex is held the cloud process counts as running, and login
// would need the library to reach it; otherwise login starts the process.
void TestIpcAbsent::loginRoads()
{
    FakeNuboPeer peer;
    StartRecorder starts;
    KNuboIpcClient *client = KNuboIpcClient::instance();
    {
        // The owner lives only in this block, so the mutex is no longer held when the second login
        // looks for it.
        win::NamedMutexOwner cloudProcess;
        QVERIFY(cloudProcess.acquire(QStringLiteral("__#_NUBO_MUTEX_KEY_#__")));
        client->login(QString(), QString(), QString());
        QTest::qWait(200); // Proves that nothing is sent.
        QVERIFY(peer.requests().isEmpty());
    }
    // Starting the cloud process does not need the library.
    client->login(QStringLiteral("bizSrc:x"), QString(), QString());
    const QStringList lines = starts.commandLines(1);
    QCOMPARE(lines.size(), 1);
    // The first login argument goes between the login type and loginSrc, separated by bars.
    QVERIFY(lines.first().contains(QLatin1String("logintype:select|bizSrc:x|loginSrc:")));
}

QTEST_MAIN(TestIpcAbsent)
#include "tst_ipcabsent.moc"
