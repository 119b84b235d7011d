#include "modalfixtures.h"
#include "services/modalchannel/kmodalwindoweventloop.h"
#include "services/modalchannel/kwindowcommunicatorserver.h"
#include "services/modalchannel/kwindowmodal.h"

#include <QDialog>
#include <QElapsedTimer>
#include <QLocalSocket>
#include <QPointer>
#include <QUuid>
#include <QWidget>
#include <QtTest>

#include <memory>

namespace {

// Ends a loop that none of the pair's roads ended, so that a fault fails instead of hanging.
const int guardMsec = 15000;
const int guardExitCode = 99;
const int dialogCloseAfterMsec = 1000;
const int clientTimeoutMsec = 3000;
// How long the pair may take to settle after the loop ended: objects gone, windows closed.
const int settleMsec = 3000;
const int connectTryMsec = 100;
// How long a receiver's slot call would take to arrive, had one been queued.
const int queuedCallMsec = 200;

enum Ending {
    DialogCloses,
    NoClientComes,
    OwnerDestroyed,
    ChannelTimesOut,
    ServerGoneBeforeWait,
};

} // namespace

Q_DECLARE_METATYPE(Ending)

// A server in wait-loop mode: the caller's loop ends once, however the pair ends, and the
// result goes to the loop, never to a receiver's slot.
class TestModalWaitLoop : public QObject
{
    Q_OBJECT
private slots:
    void endings_data();
    void endings();
};

void TestModalWaitLoop::endings_data()
{
    QTest::addColumn<Ending>("ending");
    QTest::addColumn<int>("serverTimeoutMsec");
    QTest::addColumn<int>("loopTimeoutMsec");
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QString>("result");
    // The loop's check comes before the dialog closes and finds the client there.
    QTest::newRow("dialog closes with its result")
        << DialogCloses << 3000 << 300 << int(KModalWindowEventLoop::PairEnded) << "chosen";
    QTest::newRow("no client by the loop's check")
        << NoClientComes << 10000 << 300 << int(KModalWindowEventLoop::NoPair) << "";
    QTest::newRow("owner destroyed with a client")
        << OwnerDestroyed << 3000 << 300 << int(KModalWindowEventLoop::PairEnded) << "";
    QTest::newRow("channel times out before the loop's check")
        << ChannelTimesOut << 300 << 10000 << int(KModalWindowEventLoop::PairEnded) << "";
    QTest::newRow("server gone before the wait")
        << ServerGoneBeforeWait << 3000 << 300 << int(KModalWindowEventLoop::NoPair) << "";
}

void TestModalWaitLoop::endings()
{
    QFETCH(Ending, ending);
    QFETCH(int, serverTimeoutMsec);
    QFETCH(int, loopTimeoutMsec);
    QFETCH(int, exitCode);
    QFETCH(QString, result);

    auto owner = std::make_unique<QWidget>();
    owner->show();
    ResultReceiver receiver;
    auto *server = new KWindowCommunicatorServer;
    const QPointer<KWindowCommunicatorServer> watched(server);
    const QString name
        = QStringLiteral("%1~%2").arg(quint64(owner->winId())).arg(QUuid::createUuid().toString());
    QVERIFY(server->startServer(
        owner.get(), name, serverTimeoutMsec, &receiver, "onResult", true, true));
    KModalWindowEventLoop loop(server, loopTimeoutMsec);

    QDialog dialog;
    if (ending == DialogCloses || ending == OwnerDestroyed) {
        dialog.show();
        QVERIFY(KWindowModal::instance()->addClientWidget(
            &dialog, name, [] { return QStringLiteral("chosen"); }, clientTimeoutMsec, true));
        // The loop's check then finds the client, however long connecting took.
        QTRY_VERIFY_WITH_TIMEOUT(server->hasClientConnected(), settleMsec);
    }
    if (ending == DialogCloses)
        QTimer::singleShot(dialogCloseAfterMsec, &dialog, &QDialog::close);
    if (ending == OwnerDestroyed)
        QTimer::singleShot(dialogCloseAfterMsec, this, [&owner] { owner.reset(); });
    if (ending == ServerGoneBeforeWait)
        delete server;
    QTimer::singleShot(guardMsec, &loop, [&loop] { loop.exit(guardExitCode); });

    QCOMPARE(loop.waitForResult(), exitCode);
    QCOMPARE(loop.result(), result);
    QTRY_VERIFY_WITH_TIMEOUT(!watched, settleMsec);
    if (owner && ending != ServerGoneBeforeWait)
        QTRY_VERIFY_WITH_TIMEOUT(!blockerOf(owner.get()), settleMsec);
    if (ending == NoClientComes) {
        // The server stops listening once the loop gave up on it.
        auto listening = [&name] {
            QLocalSocket peer;
            peer.connectToServer(name);
            return peer.waitForConnected(connectTryMsec);
        };
        QTRY_VERIFY_WITH_TIMEOUT(!listening(), settleMsec);
    }
    if (ending == OwnerDestroyed) {
        // The server told its client, which ends the dialog.
        QTRY_VERIFY_WITH_TIMEOUT(!dialog.isVisible(), settleMsec);
    }
    QTest::qWait(queuedCallMsec); // Proves that no result comes.
    QVERIFY(receiver.results.isEmpty());
}

QTEST_MAIN(TestModalWaitLoop)
#include "tst_modalwaitloop.moc"
