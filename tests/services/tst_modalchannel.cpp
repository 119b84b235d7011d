#include "modalfixtures.h"
#include "services/modalchannel/kmodallinecodec.h"
#include "services/modalchannel/kwindowmodal.h"

#include "win/windowops.h"

#include <QDialog>
#include <QElapsedTimer>
#include <QLocalSocket>
#include <QPointer>
#include <QWidget>
#include <QtTest>

#include <algorithm>
#include <memory>

namespace {

// How long a pair in one process waits for its other side: room for a busy machine.
const int pairWaitMs = 10000;
// How long a server waits for its client where the case does not say otherwise.
const int serverWaitMs = 3000;
// How long a case watches that a pair that ended reports nothing more.
const int afterTheEndMs = 500;

bool connectPeer(QLocalSocket &peer, const QString &name)
{
    for (int attempt = 0; attempt < 40; ++attempt) {
        peer.connectToServer(name);
        if (peer.waitForConnected(100))
            return true;
        QTest::qWait(50); // Gives the server time to listen.
    }
    return false;
}

// The owner's side of a pair, reporting to the receiver's onResult; the pair's name, empty when
// refused.
QString openServer(QWidget *owner, ResultReceiver &receiver, int waitMs = serverWaitMs)
{
    QString name;
    const bool opened = KWindowModal::instance()->addServerWidget(
        owner, name, &receiver, "onResult", waitMs, true, true);
    return opened ? name : QString();
}

// Whether a pair that has ended still shows exactly one result a while later.
bool reportsOnce(const ResultReceiver &receiver)
{
    QTest::qWait(afterTheEndMs); // Proves that no second result comes.
    return receiver.results.size() == 1;
}

void sendText(QLocalSocket &peer, const QString &text)
{
    peer.write(KModalLineCodec::encodeLine(text));
    peer.flush();
}

QString readText(QLocalSocket &peer, int msec = 2000)
{
    QElapsedTimer clock;
    clock.start();
    while (!peer.canReadLine() && clock.elapsed() < msec) {
        if (!peer.waitForReadyRead(50))
            QCoreApplication::processEvents();
    }
    QString text;
    if (!peer.canReadLine() || !KModalLineCodec::decodeLine(peer.readLine(), &text))
        return QString();
    return text;
}

// Whether the window stand-in has recorded this operation on the window (and the other one).
bool recorded(const char *name, WId window, WId other = 0)
{
    const QList<win::WindowOpRecord> ops = win::recordedWindowOps();
    return std::any_of(ops.cbegin(), ops.cend(), [&](const win::WindowOpRecord &op) {
        return op.op == QLatin1String(name) && op.window == window && (!other || op.other == other);
    });
}

QString message(const QMap<QString, QString> &pairs)
{
    return KModalLineCodec::buildMessage(pairs);
}

} // namespace

class TestModalChannel : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void refusesMissingWindowOrName();
    void rawPeerHeartbeatsAndClose();
    void silentPeerDropped();
    void endlessLineDropsPeer();
    void pairInOneProcess_data();
    void pairInOneProcess();
    void ownerActivationReachesDialog_data();
    void ownerActivationReachesDialog();
    void ownerDestroyedEndsPair();
    void timeoutWithoutPeer();
    void secondPairingCancelsFirst();
};

void TestModalChannel::init()
{
    win::clearRecordedWindowOps();
}

void TestModalChannel::refusesMissingWindowOrName()
{
    ResultReceiver receiver;
    QString name = QStringLiteral("unchanged");
    QVERIFY(!KWindowModal::instance()->addServerWidget(
        nullptr, name, &receiver, "onResult", 3000, true, true));
    QCOMPARE(name, QStringLiteral("unchanged"));
    QWidget dialog;
    QVERIFY(!KWindowModal::instance()->addClientWidget(nullptr, "1~{x}", {}, 3000, true));
    QVERIFY(!KWindowModal::instance()->addClientWidget(&dialog, QString(), {}, 3000, true));
    QTest::qWait(50); // Proves that no result comes.
    QVERIFY(receiver.results.isEmpty());
}

void TestModalChannel::rawPeerHeartbeatsAndClose()
{
    QWidget owner;
    ResultReceiver receiver;
    const QString name = openServer(&owner, receiver);
    QVERIFY(!name.isEmpty());
    const QRegularExpression shape(
        QStringLiteral("^%1~\\{[0-9a-f-]{36}\\}$").arg(quint64(owner.winId())));
    QVERIFY2(shape.match(name).hasMatch(), qPrintable(name));
    QWidget *blocker = blockerOf(&owner);
    QVERIFY(blocker);
    QCOMPARE(blocker->windowModality(), Qt::WindowModal);

    QLocalSocket peer;
    QVERIFY(connectPeer(peer, name));
    sendText(peer, KModalLineCodec::heartbeatText(41));
    QCOMPARE(readText(peer), QStringLiteral("heartBeatMsg=42\n"));

    // A line that is not Base64 is skipped; the next heartbeat is still answered.
    peer.write("#not base64#\n");
    sendText(peer, QStringLiteral("heartBeatMsg=x\n"));
    QCOMPARE(readText(peer), QStringLiteral("heartBeatMsg=1\n"));

    sendText(peer, message({ { "msgType", "1000" }, { "wid", "501" } }));
    sendText(peer, message({ { "msgType", "24" }, { "wid", "501" } }));
    QTRY_VERIFY_WITH_TIMEOUT(!win::recordedWindowOps().isEmpty(), 2000);
    const win::WindowOpRecord placed = win::recordedWindowOps().constLast();
    QCOMPARE(placed.op, QStringLiteral("placeWindowBelow"));
    QCOMPARE(placed.window, blocker->winId());
    QCOMPARE(placed.other, WId(501));

    sendText(peer, message({ { "msgType", "19" }, { "wid", "501" }, { "result", "saved" } }));
    QTRY_COMPARE_WITH_TIMEOUT(receiver.results, QStringList { QStringLiteral("saved") }, 2000);
    QTRY_VERIFY_WITH_TIMEOUT(!blockerOf(&owner), 2000);
    QTRY_VERIFY_WITH_TIMEOUT(peer.state() == QLocalSocket::UnconnectedState, 2000);
    QVERIFY(reportsOnce(receiver));
}

void TestModalChannel::silentPeerDropped()
{
    QWidget owner;
    ResultReceiver receiver;
    const QString name = openServer(&owner, receiver);
    QVERIFY(!name.isEmpty());
    QLocalSocket peer;
    QVERIFY(connectPeer(peer, name));
    sendText(peer, message({ { "msgType", "1000" }, { "wid", "77" } }));

    // More than four whole seconds without a line, checked once a second.
    QTest::qWait(3500);
    QCOMPARE(peer.state(), QLocalSocket::ConnectedState);
    QVERIFY(receiver.results.isEmpty());
    QTRY_VERIFY_WITH_TIMEOUT(peer.state() == QLocalSocket::UnconnectedState, 5000);
    QTRY_COMPARE_WITH_TIMEOUT(receiver.results, QStringList { QString() }, 2000);
    QTRY_VERIFY_WITH_TIMEOUT(!blockerOf(&owner), 2000);
}

void TestModalChannel::endlessLineDropsPeer()
{
    QWidget owner;
    ResultReceiver receiver;
    const QString name = openServer(&owner, receiver);
    QVERIFY(!name.isEmpty());
    QLocalSocket peer;
    QVERIFY(connectPeer(peer, name));
    sendText(peer, KModalLineCodec::heartbeatText(0));
    QCOMPARE(readText(peer), QStringLiteral("heartBeatMsg=1\n"));

    QElapsedTimer clock;
    clock.start();
    const QByteArray endless(KModalLineCodec::maxLineLength + 1024, 'A');
    peer.write(endless);
    peer.flush();
    QTRY_VERIFY_WITH_TIMEOUT(peer.state() == QLocalSocket::UnconnectedState, 3000);
    // Dropped for the line, not for silence.
    QVERIFY(clock.elapsed() < 3000);
    QTRY_COMPARE_WITH_TIMEOUT(receiver.results, QStringList { QString() }, 3000);
}

void TestModalChannel::pairInOneProcess_data()
{
    QTest::addColumn<int>("closeAfterMsec");
    QTest::newRow("dialog closed after connecting") << 1500;
    QTest::newRow("dialog closed before connecting") << 0;
}

void TestModalChannel::pairInOneProcess()
{
    QFETCH(int, closeAfterMsec);
    QWidget owner;
    owner.show();
    ResultReceiver receiver;
    const QString name = openServer(&owner, receiver, pairWaitMs);
    QVERIFY(!name.isEmpty());

    QDialog dialog;
    dialog.show();
    int callbackCalls = 0;
    QVERIFY(KWindowModal::instance()->addClientWidget(
        &dialog, name,
        [&callbackCalls] {
            ++callbackCalls;
            return QStringLiteral("chosen");
        },
        pairWaitMs, true));
    if (closeAfterMsec > 0)
        QTest::qWait(closeAfterMsec); // The dialog stays open a while.
    dialog.close();

    QTRY_COMPARE_WITH_TIMEOUT(
        receiver.results, QStringList { QStringLiteral("chosen") }, pairWaitMs);
    QCOMPARE(callbackCalls, 1);
    QTRY_VERIFY_WITH_TIMEOUT(!blockerOf(&owner), 2000);
    QVERIFY(reportsOnce(receiver));
}

void TestModalChannel::ownerActivationReachesDialog_data()
{
    QTest::addColumn<bool>("raise");
    QTest::newRow("dialog follows the owner") << true;
    QTest::newRow("dialog closes on owner activation") << false;
}

void TestModalChannel::ownerActivationReachesDialog()
{
    QFETCH(bool, raise);
    QWidget owner;
    owner.show();
    ResultReceiver receiver;
    const QString name = openServer(&owner, receiver);
    QVERIFY(!name.isEmpty());
    QWidget *blocker = blockerOf(&owner);
    QVERIFY(blocker);
    // The window-modal blocker takes the activation when it is shown; that one goes by before
    // the dialog pairs, so that the activation below is the one the dialog answers.
    QTRY_COMPARE_WITH_TIMEOUT(QApplication::activeWindow(), blocker, 3000);
    QDialog dialog;
    dialog.show();
    QVERIFY(KWindowModal::instance()->addClientWidget(&dialog, name, {}, 3000, raise));
    // The pair has formed once an activation of the dialog reaches the owner's side, which
    // then places its blocker below the dialog; one made before the client connected is lost.
    QVERIFY(QTest::qWaitFor(
        [&] {
            win::clearRecordedWindowOps();
            QApplication::setActiveWindow(nullptr);
            QApplication::setActiveWindow(&dialog);
            return QTest::qWaitFor(
                [&] { return recorded("placeWindowBelow", blocker->winId(), dialog.winId()); },
                300);
        },
        5000));
    win::clearRecordedWindowOps();

    QApplication::setActiveWindow(blocker);
    if (raise) {
        QTRY_VERIFY_WITH_TIMEOUT(recorded("setForegroundWindow", dialog.winId()), 2000);
        QVERIFY(dialog.isVisible());
        QVERIFY(receiver.results.isEmpty());
        dialog.close();
        QTRY_COMPARE_WITH_TIMEOUT(receiver.results, QStringList { QString() }, 3000);
    } else {
        QTRY_VERIFY_WITH_TIMEOUT(!dialog.isVisible(), 2000);
        // The client leaves without a close message; the server notices the gone peer.
        QTRY_COMPARE_WITH_TIMEOUT(receiver.results, QStringList { QString() }, 4000);
        QTRY_VERIFY_WITH_TIMEOUT(!blockerOf(&owner), 2000);
    }
}

void TestModalChannel::ownerDestroyedEndsPair()
{
    auto owner = std::make_unique<QWidget>();
    owner->show();
    ResultReceiver receiver;
    const QString name = openServer(owner.get(), receiver);
    QVERIFY(!name.isEmpty());
    QDialog dialog;
    dialog.setResult(QDialog::Accepted);
    dialog.show();
    QVERIFY(KWindowModal::instance()->addClientWidget(&dialog, name, {}, 3000, true));
    QTest::qWait(1500); // Proves that the dialog stays while its owner lives.
    QVERIFY(dialog.isVisible());

    owner.reset();
    QTRY_COMPARE_WITH_TIMEOUT(receiver.results, QStringList { QString() }, 2000);
    // The server tells its client, which ends the dialog.
    QTRY_VERIFY_WITH_TIMEOUT(!dialog.isVisible(), 3000);
    QCOMPARE(dialog.result(), int(QDialog::Rejected));
    QVERIFY(reportsOnce(receiver));
}

void TestModalChannel::timeoutWithoutPeer()
{
    QWidget owner;
    ResultReceiver receiver;
    const QString name = openServer(&owner, receiver, 500);
    QVERIFY(!name.isEmpty());
    QVERIFY(blockerOf(&owner));
    QTRY_COMPARE_WITH_TIMEOUT(receiver.results, QStringList { QString() }, 3000);
    QTRY_VERIFY_WITH_TIMEOUT(!blockerOf(&owner), 2000);
    QLocalSocket peer;
    peer.connectToServer(name);
    QVERIFY(!peer.waitForConnected(200));
}

void TestModalChannel::secondPairingCancelsFirst()
{
    auto owner = std::make_unique<QWidget>();
    ResultReceiver first;
    ResultReceiver second;
    QString firstName;
    QString secondName;
    QVERIFY(KWindowModal::instance()->addServerWidget(
        owner.get(), firstName, &first, "onResult", 3000, true, true));
    QVERIFY(KWindowModal::instance()->addServerWidget(
        owner.get(), secondName, &second, "onResult", 3000, true, true));
    QVERIFY(firstName != secondName);
    QTRY_COMPARE_WITH_TIMEOUT(first.results, QStringList { QString() }, 2000);
    QTRY_VERIFY_WITH_TIMEOUT(blockerOf(owner.get()), 2000);
    QTest::qWait(200); // Proves that the second pair waits on.
    QVERIFY(second.results.isEmpty());
    QCOMPARE(owner->findChildren<QWidget *>().size(), 1);

    owner.reset();
    QTRY_COMPARE_WITH_TIMEOUT(second.results, QStringList { QString() }, 2000);
    QCOMPARE(first.results.size(), 1);
}

QTEST_MAIN(TestModalChannel)
#include "tst_modalchannel.moc"
