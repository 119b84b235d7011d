#include "services/modalchannel/kmodallinecodec.h"
#include "services/modalchannel/kmodqthread.h"
#include "services/modalchannel/msghandlerclient.h"
#include "services/modalchannel/msghandlerserver.h"

#include <QLocalServer>
#include <QLocalSocket>
#include <QPointer>
#include <QSemaphore>
#include <QUuid>
#include <QtTest>

#include <memory>

// The socket handlers of a modal pair, each on its thread as a pair runs them, against a peer
// the test drives by hand. The cases hold a handler's thread while the peer says its last line
// and leaves, so that the handler writes to the gone peer before it reads that line.

namespace {

// Collects, on the test's thread, the texts a handler passes on.
class TextSink : public QObject
{
    Q_OBJECT
public:
    QStringList texts;

public slots:
    void onText(QString text) { texts.append(text); }
};

QString uniqueName()
{
    return QStringLiteral("modal-handlers-%1").arg(QUuid::createUuid().toString(QUuid::Id128));
}

QString closedText(const QString &result)
{
    QMap<QString, QString> pairs;
    pairs.insert(QStringLiteral("msgType"), QString::number(KModalLineCodec::WIN_CLOSED));
    pairs.insert(QStringLiteral("result"), result);
    pairs.insert(QStringLiteral("wid"), KModalLineCodec::widText(77));
    return KModalLineCodec::buildMessage(pairs);
}

QMap<QString, QString> activatedPairs()
{
    QMap<QString, QString> pairs;
    pairs.insert(QStringLiteral("msgType"), QString::number(KModalLineCodec::WIN_ACTIVED));
    pairs.insert(QStringLiteral("wid"), KModalLineCodec::signedWidText(5));
    return pairs;
}

void sendText(QLocalSocket &peer, const QString &text)
{
    peer.write(KModalLineCodec::encodeLine(text));
    QVERIFY(peer.waitForBytesWritten(2000) || peer.bytesToWrite() == 0);
}

// Holds a handler's thread until released; what is queued to the handler meanwhile runs after,
// in one go, before the thread looks at its socket again.
class ThreadHold
{
public:
    explicit ThreadHold(QObject *onThread)
    {
        // Shared, since the held thread may still be leaving acquire() when the hold has gone.
        QMetaObject::invokeMethod(
            onThread, [held = released] { held->acquire(); }, Qt::QueuedConnection);
    }
    ~ThreadHold() { released->release(); }

private:
    std::shared_ptr<QSemaphore> released = std::make_shared<QSemaphore>();
};

// Starts the handler on a thread of its own, as a pair does, passing its texts to the sink; the
// thread, which ends when the handler does.
template <typename Handler> QPointer<QThread> startOnThread(Handler *handler, TextSink *sink)
{
    auto *thread = new KModQThread;
    QObject::connect(
        handler, &Handler::messageReadSig, sink, &TextSink::onText, Qt::QueuedConnection);
    QObject::connect(thread, &QThread::started, handler, &Handler::start);
    handler->moveToThread(thread);
    thread->start();
    return thread;
}

bool hasClosedLine(const QStringList &texts, const QString &result)
{
    for (const QString &text : texts) {
        const QMap<QString, QString> pairs = KModalLineCodec::parseMessage(text);
        if (KModalLineCodec::msgType(pairs) == KModalLineCodec::WIN_CLOSED
            && pairs.value(QStringLiteral("result")) == result)
            return true;
    }
    return false;
}

} // namespace

class TestModalHandlers : public QObject
{
    Q_OBJECT

private slots:
    void serverReadsLastLineOfAPeerItWroteToAfterItLeft();
    void clientReadsLastLineOfAServerItWroteToAfterItLeft();
};

void TestModalHandlers::serverReadsLastLineOfAPeerItWroteToAfterItLeft()
{
    const QString name = uniqueName();
    auto *handler = new MsgHandlerServer(name, 5000);
    TextSink sink;
    const QPointer<QThread> watchedThread = startOnThread(handler, &sink);

    QLocalSocket peer;
    bool connected = false;
    for (int attempt = 0; attempt < 40 && !connected; ++attempt) {
        peer.connectToServer(name);
        connected = peer.waitForConnected(100);
        if (!connected)
            QTest::qWait(50);
    }
    QVERIFY(connected);
    QMap<QString, QString> init;
    init.insert(QStringLiteral("msgType"), QString::number(KModalLineCodec::CONN_INIT));
    init.insert(QStringLiteral("wid"), KModalLineCodec::widText(77));
    sendText(peer, KModalLineCodec::buildMessage(init));
    QTRY_COMPARE_WITH_TIMEOUT(sink.texts.size(), 1, 3000);

    {
        ThreadHold hold(handler);
        // The owner is activated just as the dialog closes: the handler is told to relay the
        // activation, and the peer's result and its leaving are already on the socket.
        QMetaObject::invokeMethod(
            handler, [handler] { handler->onSendMsgMap(activatedPairs()); }, Qt::QueuedConnection);
        sendText(peer, closedText(QStringLiteral("chosen")));
        peer.abort();
    }

    QTRY_VERIFY_WITH_TIMEOUT(hasClosedLine(sink.texts, QStringLiteral("chosen")), 3000);

    // With its peer gone the handler ends, and its thread with it.
    QTRY_VERIFY_WITH_TIMEOUT(!watchedThread, 5000);
}

void TestModalHandlers::clientReadsLastLineOfAServerItWroteToAfterItLeft()
{
    const QString name = uniqueName();
    QLocalServer server;
    QVERIFY(server.listen(name));

    auto *handler = new MsgHandlerClient(name, 5000, 77);
    TextSink sink;
    const QPointer<QThread> watchedThread = startOnThread(handler, &sink);

    QVERIFY(server.waitForNewConnection(3000));
    QLocalSocket *peer = server.nextPendingConnection();
    QVERIFY(peer);
    // The client's CONN_INIT and first heartbeat.
    QTRY_COMPARE_WITH_TIMEOUT(peer->peek(4096).count('\n'), 2, 3000);
    peer->readAll();

    {
        ThreadHold hold(handler);
        // The dialog relays its own activation just as the owner side ends the pair.
        QMetaObject::invokeMethod(
            handler, [handler] { handler->onSendMsgMap(activatedPairs()); }, Qt::QueuedConnection);
        sendText(*peer, closedText(QString()));
        peer->abort();
    }

    QTRY_VERIFY_WITH_TIMEOUT(hasClosedLine(sink.texts, QString()), 3000);

    // With its peer gone the handler ends, and its thread with it.
    QTRY_VERIFY_WITH_TIMEOUT(!watchedThread, 5000);
}

QTEST_MAIN(TestModalHandlers)
#include "tst_modalhandlers.moc"
