/*
 * Checks the framed push protocol at two levels: the frame reader alone, fed byte strings from a
 * table, and the client connected through a local socket to a nubo-sim process. The helpers build
 * frames and headers, and batches are flattened to text so that expectations read as string lists.
 * In the client cases the server must be up first, then the listeners are joined, and only then
 * does on_delayReconnect() start the connection, so that no batch or drop goes unseen.
 */
#include "services/localpush/klocalpushclient.h"
#include "services/localpush/klocalpushframe.h"
#include "support/nubosimprocess.h"

#include "win/hosthome.h"

#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QTemporaryFile>
#include <QtEndian>
#include <QtTest>

namespace {

// Short, so that reconnecting costs the tests little time; badFrameEndsForGood also waits three of
// these delays.
const int reconnectDelayMs = 100;

// Writes the header by hand, so that a case can announce a version, magic or length that does not
// match a valid frame. With a four-letter magic it is 10 bytes: header(1, "nubo", 1) gives 01 00,
// the letters, then 01 00 00 00.
QByteArray header(quint16 version, const QByteArray &magic, qint32 length)
{
    QByteArray bytes(4 + 2, '\0');
    qToLittleEndian<quint16>(version, bytes.data());
    // Only the two version bytes are kept; the magic takes the place of the zeros behind them.
    bytes = bytes.left(2) + magic;
    QByteArray lengthBytes(4, '\0');
    qToLittleEndian<qint32>(length, lengthBytes.data());
    return bytes + lengthBytes;
}

QByteArray frame(const QByteArray &payload)
{
    return KLocalPushFrame::encode(payload);
}

QStringList texts(const QVector<QByteArray> &batch)
{
    QStringList list;
    for (const QByteArray &payload : batch)
        list << QString::fromUtf8(payload);
    return list;
}

struct FrameReaderRow
{
    // The bytes of each read, fed one after the other.
    QList<QByteArray> reads;
    bool dropDuplicates;
    // 0 sets no limit, as the first row shows: two frames, both delivered.
    int maxFrames;
    // One entry per signal_frame, the payloads joined by "|".
    QStringList batches;
    // Whether every feed succeeded, and the bytes left waiting in the reader.
    bool ok;
    int leftBytes;
};

// Collects the texts of every batch the client reports.
void collectTexts(KLocalPushClient &client, QStringList &received)
{
    QObject::connect(&client, &KLocalPushClient::signal_message, &client,
        [&received](QVector<QByteArray> batch) { received << texts(batch); });
}

} // namespace

// Lets a row travel through the test table as a QVariant; the macro has to stand at global scope,
// outside the unnamed namespace.
Q_DECLARE_METATYPE(FrameReaderRow)

class TestLocalPush : public QObject
{
    Q_OBJECT

private slots:
    void frameReader_data();
    void frameReader();
    void pushedEventsArriveFramed();
    void cloudEventsArriveFramed();
    void dropIsReportedOnceThenReconnects();
    void badFrameEndsForGood();

private:
    // Starts nubo-sim with a push server named "push" that sends rawBytes to every client.
    QString startPushServer(NuboSimProcess &sim, const QByteArray &rawBytes);
    // A member, because the file is deleted with its object and has to outlast startPushServer
    // while the process uses it.
    QTemporaryFile rawFile;
};

void TestLocalPush::frameReader_data()
{
    QTest::addColumn<FrameReaderRow>("row");

    const QByteArray a = frame("a");
    const QByteArray b = frame("b");
    const QByteArray c = frame("c");
    QTest::newRow("two frames in one read")
        << FrameReaderRow { QList<QByteArray> { a + b }, false, 0, QStringList { "a|b" }, true, 0 };
    // The cut after 4 bytes falls inside the magic, so the reader has to keep a partial header
    // between reads.
    QTest::newRow("split over two reads")
        << FrameReaderRow { QList<QByteArray> { b.left(4), b.mid(4) }, false, 0,
               QStringList { "b" }, true, 0 };
    // The one empty entry stands for a batch that was signalled; an empty list would mean no
    // signal at all.
    QTest::newRow("empty payload") << FrameReaderRow { QList<QByteArray> { frame(QByteArray()) },
        false, 0, QStringList { "" }, true, 0 };
    // Duplicates are judged within one read only: the same two frames fed separately, in the next
    // row, both arrive.
    QTest::newRow("duplicates in one read dropped")
        << FrameReaderRow { QList<QByteArray> { a + a }, true, 0, QStringList { "a" }, true, 0 };
    QTest::newRow("duplicates in two reads kept") << FrameReaderRow { QList<QByteArray> { a, a },
        true, 0, QStringList { "a", "a" }, true, 0 };
    QTest::newRow("max one frame keeps the last")
        << FrameReaderRow { QList<QByteArray> { a + b + c }, false, 1, QStringList { "c" }, true,
               0 };
    // One byte short of the 10-byte header, so nothing can be judged yet and all 9 bytes stay
    // buffered.
    QTest::newRow("incomplete header waits")
        << FrameReaderRow { QList<QByteArray> { a.left(9) }, false, 0, QStringList(), true, 9 };
    // The good frame is still signalled although the feed fails, and the rest is discarded, which
    // leaves 0 bytes.
    QTest::newRow("version 2, earlier payload delivered")
        << FrameReaderRow { QList<QByteArray> { a + header(2, "nubo", 1) + "x" }, false, 0,
               QStringList { "a" }, false, 0 };
    QTest::newRow("bad magic") << FrameReaderRow { QList<QByteArray> { header(1, "nuba", 1) + "x" },
        false, 0, QStringList(), false, 0 };
    QTest::newRow("negative length")
        << FrameReaderRow { QList<QByteArray> { header(1, "nubo", -1) }, false, 0, QStringList(),
               false, 0 };
    // A bad header fails once it is complete, without waiting for the bytes it announces.
    QTest::newRow("over the cap") << FrameReaderRow { QList<QByteArray> {
                                                          header(1, "nubo", 16 * 1024 * 1024 + 1) },
        false, 0, QStringList(), false, 0 };
    // The cap itself is allowed: 16777216 passes where 16777217 fails, and the 10 header bytes
    // wait for the payload.
    QTest::newRow("at the cap waits")
        << FrameReaderRow { QList<QByteArray> { header(1, "nubo", 16 * 1024 * 1024) }, false, 0,
               QStringList(), true, 10 };
}

void TestLocalPush::frameReader()
{
    QFETCH(FrameReaderRow, row);
    KLocalPushFrame reader(row.dropDuplicates, row.maxFrames);
    QStringList seen;
    connect(&reader, &KLocalPushFrame::signal_frame, this,
        [&seen](QVector<QByteArray> batch) { seen << texts(batch).join(QLatin1Char('|')); });
    bool result = true;
    // feed() stands left of the && so that it still runs after an earlier read has failed. No
    // event loop runs before the comparisons, so batches must be signalled during feed().
    for (const QByteArray &read : row.reads)
        result = reader.feed(read) && result;
    QCOMPARE(seen, row.batches);
    QCOMPARE(result, row.ok);
    QCOMPARE(reader.bufferedBytes(), row.leftBytes);
}

// Returns an empty string on success, otherwise the error text. The process may be running before
// it listens, so this waits up to 5 seconds for the socket file to appear.
QString TestLocalPush::startPushServer(NuboSimProcess &sim, const QByteArray &rawBytes)
{
    QStringList arguments { QStringLiteral("--push-server"), QStringLiteral("push") };
    if (!rawBytes.isEmpty()) {
        rawFile.open();
        // Clears what an earlier call wrote; the flush below is needed because another process
        // reads the file by name.
        rawFile.resize(0);
        rawFile.write(rawBytes);
        rawFile.flush();
        arguments << QStringLiteral("--push-bytes") << rawFile.fileName();
    }
    const QString error = sim.start(arguments);
    if (!error.isEmpty())
        return error;
    const QString path = KLocalPushClient::socketPath(QStringLiteral("push"));
    return QTest::qWaitFor([&path] { return QFile::exists(path); }, 5000)
        ? QString()
        : QStringLiteral("no push socket at ") + path;
}

void TestLocalPush::pushedEventsArriveFramed()
{
    NuboSimProcess sim;
    QVERIFY2(startPushServer(sim, frame("first") + frame("second") + frame("third")).isEmpty(),
        "push server");
    KLocalPushClient client(QStringLiteral("push"), true, reconnectDelayMs);
    QStringList received;
    collectTexts(client, received);
    client.on_delayReconnect();
    // The list is compared flat, so it does not matter how the stream was split into reads.
    QTRY_COMPARE(received, QStringList({ "first", "second", "third" }));
    QVERIFY(client.isConnected());
}

void TestLocalPush::cloudEventsArriveFramed()
{
    NuboSimProcess sim;
    QVERIFY(startPushServer(sim, QByteArray()).isEmpty());
    KLocalPushClient client(QStringLiteral("push"), true, reconnectDelayMs);
    QStringList received;
    collectTexts(client, received);
    client.on_delayReconnect();
    // The client has to be connected before the second process causes the event, or it could be
    // announced with nobody listening.
    QTRY_VERIFY(client.isConnected());
    // A second cloud process hands its login command to the running one, which logs the user
    // in and tells every host, and every push client, of the change.
    QProcess second;
    second.start(QDir(qEnvironmentVariable("MARLO_BIN_DIR")).filePath(QStringLiteral("nubo-sim")),
        { QStringLiteral("--command"), QStringLiteral("/logintype:select") });
    QVERIFY(second.waitForFinished(10000));
    QTRY_VERIFY(received.contains(QStringLiteral("LoginStatusChange\n")));
}

void TestLocalPush::dropIsReportedOnceThenReconnects()
{
    NuboSimProcess sim;
    QVERIFY(startPushServer(sim, frame("hello")).isEmpty());
    KLocalPushClient client(QStringLiteral("push"), true, reconnectDelayMs);
    QSignalSpy drops(&client, &KLocalPushClient::signal_disconnected);
    QStringList received;
    collectTexts(client, received);
    client.on_delayReconnect();
    QTRY_COMPARE(received.size(), 1);

    sim.stop();
    QVERIFY(drops.wait(5000));
    QVERIFY(!client.isConnected());
    QVERIFY(client.willReconnect());
    QVERIFY(startPushServer(sim, frame("hello")).isEmpty());
    // The test does not call on_delayReconnect() again: the second "hello" can only come from the
    // client's own reconnect.
    QTRY_COMPARE_WITH_TIMEOUT(received.size(), 2, 10000);
    QVERIFY(client.isConnected());
    // Still one: attempts that fail while the server is away must not count as further drops.
    QCOMPARE(drops.size(), 1);
}

void TestLocalPush::badFrameEndsForGood()
{
    NuboSimProcess sim;
    QVERIFY(startPushServer(sim, frame("kept") + header(2, "nubo", 0)).isEmpty());
    KLocalPushClient client(QStringLiteral("push"), true, reconnectDelayMs);
    QSignalSpy drops(&client, &KLocalPushClient::signal_disconnected);
    QStringList received;
    collectTexts(client, received);
    client.on_delayReconnect();
    QTRY_COMPARE(drops.size(), 1);
    // Compared without waiting, so the good payload has to be delivered before the disconnect is
    // reported.
    QCOMPARE(received, QStringList { "kept" });
    QVERIFY(!client.willReconnect());
    // The server stays up: no new connection comes, and nothing more is reported.
    QTest::qWait(3 * reconnectDelayMs);
    QCOMPARE(drops.size(), 1);
    QCOMPARE(received.size(), 1);
    QFile log(win::hostHomeFile(QStringLiteral("logs/marlo-host.log")));
    QVERIFY(log.open(QIODevice::ReadOnly));
    QVERIFY(log.readAll().contains("push connection to push ended: bad frame header"));
}

// The client needs an event loop for its socket and timer but no windows, so a core application is
// enough.
QTEST_GUILESS_MAIN(TestLocalPush)
#include "tst_localpush.moc"
