#include "ipc/kfiledownloadprocessmonitor.h"
#include "ipc/knuboipcclient.h"

#include "nuboipc/nuboipc.h"
#include "nuboipc/nuboipcendpoint.h"

#include "support/nubosimprocess.h"

#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QSignalSpy>
#include <QtTest>

// The transfer notifications of the stand-in cloud process, followed by the monitor as a share
// dialog does it.
class TestTransferSim : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void subscribedDownloadIsFollowedToItsEnd();

private:
    NuboSimProcess sim;
};

void TestTransferSim::initTestCase()
{
    QVERIFY(NuboIpcInit(false));
    const QString error = sim.start();
    QVERIFY2(error.isEmpty(), qPrintable(error));
}

void TestTransferSim::cleanupTestCase()
{
    sim.stop();
}

void TestTransferSim::subscribedDownloadIsFollowedToItsEnd()
{
    KNuboIpcClient *client = KNuboIpcClient::instance();
    QObject *events = client->ipcEventObject();
    QVERIFY(events);
    QSignalSpy pushed(
        events, SIGNAL(signal_notifyActionsMapForReadMessage(QMap<QString, QString>)));

    // Nobody subscribes yet: a download runs without notifications. It is of another file, so
    // that its steps, when a slow machine delivers them after the subscription, are not taken
    // for the followed download's.
    client->startFileDownTask("f101", "g201", "budget.xlsx", QString(), QString(), false, false,
        false, nullptr, QString());
    QTest::qWait(800); // Proves that nothing is pushed.
    QCOMPARE(pushed.size(), 0);

    auto monitor = std::make_unique<KFileDownloadProcessMonitor>();
    QSignalSpy result(monitor.get(), &KFileDownloadProcessMonitor::sigSubscribeTransNotifyResult);
    QSignalSpy transEvents(monitor.get(), &KFileDownloadProcessMonitor::sigFileTransEvent);
    QSignalSpy ends(monitor.get(), &KFileDownloadProcessMonitor::sigFileTransEnd);
    monitor->subscribe();
    QVERIFY(result.wait(5000));
    QCOMPARE(result.first().first().toBool(), true);
    monitor->setTrackedTask("f100", "g200", QString());

    client->startFileDownTask("f100", "g200", "report.docx", QString(), QString(), false, false,
        false, nullptr, QString());
    QTRY_COMPARE_WITH_TIMEOUT(ends.size(), 1, 5000);
    QCOMPARE(ends.first().at(0).toInt(), 0);
    QList<int> kinds;
    for (const QList<QVariant> &args : transEvents)
        kinds.append(args.at(0).toInt());
    QCOMPARE(kinds, (QList<int> { 1, 2, 2 }));
    const QJsonObject progress
        = QJsonDocument::fromJson(transEvents.at(1).at(1).toString().toUtf8()).object();
    QCOMPARE(progress.value("fileId").toString(), QStringLiteral("f100"));
    QVERIFY(!progress.value("taskID").toString().isEmpty());

    // The end cancelled the subscription, so the next download pushes nothing.
    const int seen = pushed.size();
    client->startFileDownTask("f100", "g200", "report.docx", QString(), QString(), false, false,
        false, nullptr, QString());
    QTest::qWait(800); // Proves that nothing more is pushed.
    QCOMPARE(pushed.size(), seen);
    QCOMPARE(sim.state(), QProcess::Running);
}

QTEST_GUILESS_MAIN(TestTransferSim)
#include "tst_transfersim.moc"
