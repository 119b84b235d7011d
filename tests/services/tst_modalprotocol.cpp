/*
 * Checks KModalLineCodec as plain text work, without sockets or threads: pairs become a message
 * text, the text becomes one base64 line, and the same steps run backwards. A function whose name
 * ends in _data fills the table for its partner, which Qt Test runs once for each row and which
 * fetches the columns by name and type. Heartbeats, window ids and the cutting of a byte buffer
 * into lines are checked apart from that path. The test class has no fields, so its cases hand
 * nothing to each other.
 */
#include "services/modalchannel/kmodallinecodec.h"

#include <QtTest>

using Pairs = QMap<QString, QString>;
// Lets the map be the type of a test column. The alias is needed because the macro would read the
// comma in QMap<QString, QString> as the start of a second argument.
Q_DECLARE_METATYPE(Pairs)

class TestModalProtocol : public QObject
{
    Q_OBJECT
private slots:
    void decodeLine_data();
    void decodeLine();
    void encodeLineRoundTrip_data();
    void encodeLineRoundTrip();
    void parseMessage_data();
    void parseMessage();
    void buildMessage();
    void buildMessageSameSecondSameId();
    void valuesWithSeparatorsAfterTravel();
    void heartbeat_data();
    void heartbeat();
    void readWid_data();
    void readWid();
    void takeLines_data();
    void takeLines();
};

void TestModalProtocol::decodeLine_data()
{
    QTest::addColumn<QByteArray>("line");
    QTest::addColumn<bool>("ok");
    QTest::addColumn<QString>("text");

    // The first two rows differ just in the line feed at the end: a line decodes the same with it
    // or without it.
    QTest::newRow("plain") << QByteArray("bXNnVHlwZT0xOQ==") << true << "msgType=19";
    QTest::newRow("with line feed") << QByteArray("bXNnVHlwZT0xOQ==\n") << true << "msgType=19";
    QTest::newRow("utf-8") << QString::fromUtf8("result=\xc3\xa9t\xc3\xa9").toUtf8().toBase64()
                           << true << QString::fromUtf8("result=\xc3\xa9t\xc3\xa9");
    // The last three rows must be refused as a whole, not decoded around the bad byte. Fill
    // characters count as bad as soon as more data follows them.
    QTest::newRow("not base64") << QByteArray("msgType=19&wid=5") << false << QString();
    QTest::newRow("stray byte") << QByteArray("bXNn*VHlwZQ==") << false << QString();
    QTest::newRow("fill in the middle") << QByteArray("bQ==bXNn") << false << QString();
}

void TestModalProtocol::decodeLine()
{
    QFETCH(QByteArray, line);
    QFETCH(bool, ok);
    QFETCH(QString, text);
    QString decoded;
    QCOMPARE(KModalLineCodec::decodeLine(line, &decoded), ok);
    // For a refused line the return value alone counts; what decodeLine() leaves in the text is
    // not laid down here.
    if (ok)
        QCOMPARE(decoded, text);
}

void TestModalProtocol::encodeLineRoundTrip_data()
{
    QTest::addColumn<QString>("text");
    QTest::newRow("message") << "msgType=1000&wid=77&msgId=12";
    // This text brings its own line feed. It is encoded with the rest, so the line still holds a
    // single raw line feed, the one at its end, and decoding gives the text back with its own.
    QTest::newRow("heartbeat with line feed") << "heartBeatMsg=3\n";
    QTest::newRow("non-latin") << QString::fromUtf8("result=\xe6\x96\x87\xe4\xbb\xb6");
}

void TestModalProtocol::encodeLineRoundTrip()
{
    QFETCH(QString, text);
    const QByteArray line = KModalLineCodec::encodeLine(text);
    QVERIFY(line.endsWith('\n'));
    QCOMPARE(line.count('\n'), 1);
    QCOMPARE(line.chopped(1), text.toUtf8().toBase64());
    QString decoded;
    QVERIFY(KModalLineCodec::decodeLine(line, &decoded));
    QCOMPARE(decoded, text);
}

// Pieces are split at & and then at =. A piece without = is dropped, an empty value or even an
// empty key is kept, and "result=a=b" yields just "a" for result. The type is 0 both when msgType
// is absent and when its value is no number.
void TestModalProtocol::parseMessage_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<Pairs>("pairs");
    QTest::addColumn<int>("type");

    QTest::newRow("close") << "msgType=19&result=ok&wid=12&msgId=5"
                           << Pairs { { "msgType", "19" }, { "result", "ok" }, { "wid", "12" },
                                  { "msgId", "5" } }
                           << 19;
    QTest::newRow("empty value kept")
        << "msgType=19&result=&msgId=1"
        << Pairs { { "msgType", "19" }, { "result", "" }, { "msgId", "1" } } << 19;
    QTest::newRow("piece without =")
        << "msgType=24&garbage&wid=3" << Pairs { { "msgType", "24" }, { "wid", "3" } } << 24;
    QTest::newRow("text after a second = lost")
        << "result=a=b&msgType=19" << Pairs { { "result", "a" }, { "msgType", "19" } } << 19;
    QTest::newRow("later duplicate wins") << "wid=1&wid=2" << Pairs { { "wid", "2" } } << 0;
    QTest::newRow("empty pieces") << "&&msgType=16&&" << Pairs { { "msgType", "16" } } << 16;
    QTest::newRow("non-numeric type") << "msgType=close" << Pairs { { "msgType", "close" } } << 0;
    QTest::newRow("empty text") << "" << Pairs {} << 0;
    QTest::newRow("empty key") << "=v" << Pairs { { "", "v" } } << 0;
}

void TestModalProtocol::parseMessage()
{
    QFETCH(QString, text);
    QFETCH(Pairs, pairs);
    QFETCH(int, type);
    const Pairs parsed = KModalLineCodec::parseMessage(text);
    QCOMPARE(parsed, pairs);
    QCOMPARE(KModalLineCodec::msgType(parsed), type);
}

void TestModalProtocol::buildMessage()
{
    const QString text = KModalLineCodec::buildMessage(
        Pairs { { "wid", "9" }, { "result", "" }, { "msgType", "19" }, { "Zeta", "z" } },
        1700000000);
    // Ordinal order puts capitals first; the id always comes last.
    const QRegularExpression shape(
        QStringLiteral("^Zeta=z&msgType=19&result=&wid=9&msgId=(\\d+)$"));
    const QRegularExpressionMatch match = shape.match(text);
    QVERIFY2(match.hasMatch(), qPrintable(text));
    bool ok = false;
    // A run of digits too long for a qint64 converts to 0 and would pass this check, so ok is
    // checked as well.
    QVERIFY(match.captured(1).toLongLong(&ok) >= 0);
    QVERIFY(ok);
    // With no pairs the id stands alone, without a & in front of it.
    QCOMPARE(KModalLineCodec::buildMessage(Pairs {}, 5).left(6), QStringLiteral("msgId="));
}

// section('&', -1) cuts out the last piece, which is the msgId pair. Two messages with different
// pairs but the same second must agree in it, so the id depends on the time and not on the
// content.
void TestModalProtocol::buildMessageSameSecondSameId()
{
    const Pairs pairs { { "msgType", "24" } };
    const QString first = KModalLineCodec::buildMessage(pairs, 1700000123);
    QCOMPARE(
        KModalLineCodec::buildMessage(Pairs { { "msgType", "19" } }, 1700000123).section('&', -1),
        first.section('&', -1));
    // Over a run of seconds the ids are not all one number.
    QSet<QString> ids;
    for (qint64 second = 1700000000; second < 1700000010; ++second)
        ids.insert(KModalLineCodec::buildMessage(pairs, second).section('&', -1));
    QVERIFY(ids.size() > 1);
}

// Pins down that values are not escaped. A result of "a=b&c=d" travels as "result=a=b&c=d", so the
// reader finds result "a", loses "=b" and gains a pair c with "d". The msgType before it is not
// harmed.
void TestModalProtocol::valuesWithSeparatorsAfterTravel()
{
    const QString text
        = KModalLineCodec::buildMessage(Pairs { { "msgType", "19" }, { "result", "a=b&c=d" } });
    QString decoded;
    QVERIFY(KModalLineCodec::decodeLine(KModalLineCodec::encodeLine(text), &decoded));
    const Pairs parsed = KModalLineCodec::parseMessage(decoded);
    QCOMPARE(parsed.value("result"), QStringLiteral("a"));
    QCOMPARE(parsed.value("c"), QStringLiteral("d"));
    QCOMPARE(KModalLineCodec::msgType(parsed), 19);
}

// The answer is the number received plus one, with a line feed. A number that cannot be read
// counts as 0, so "abc", no number at all and "5=9" are each answered with 1, and the text still
// counts as a heartbeat.
void TestModalProtocol::heartbeat_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("isHeartbeat");
    QTest::addColumn<QString>("answer");

    QTest::newRow("41 answered 42")
        << KModalLineCodec::heartbeatText(41) << true << "heartBeatMsg=42\n";
    QTest::newRow("first") << KModalLineCodec::heartbeatText(0) << true << "heartBeatMsg=1\n";
    QTest::newRow("unreadable number") << "heartBeatMsg=abc\n" << true << "heartBeatMsg=1\n";
    QTest::newRow("no number") << "heartBeatMsg" << true << "heartBeatMsg=1\n";
    QTest::newRow("second = ignored") << "heartBeatMsg=5=9\n" << true << "heartBeatMsg=1\n";
    QTest::newRow("case matters") << "HeartBeatMsg=1\n" << false << QString();
    QTest::newRow("message") << "msgType=19&msgId=1" << false << QString();
}

void TestModalProtocol::heartbeat()
{
    QFETCH(QString, text);
    QFETCH(bool, isHeartbeat);
    QFETCH(QString, answer);
    QCOMPARE(KModalLineCodec::isHeartbeat(text), isHeartbeat);
    if (isHeartbeat)
        QCOMPARE(KModalLineCodec::heartbeatAnswer(text), answer);
}

void TestModalProtocol::readWid_data()
{
    QTest::addColumn<quint64>("wid");
    QTest::addColumn<QString>("unsignedText");
    QTest::addColumn<QString>("signedText");

    QTest::newRow("small") << quint64(4711) << "4711"
                           << "4711";
    // Both texts stand for the same 32 bits: 4026531841 - 4294967296 = -268435455. readWid() has
    // to accept either form and give the same id.
    QTest::newRow("high bit") << quint64(0xF0000001u) << "4026531841"
                              << "-268435455";
    // Just the low 32 bits travel: 0x1000000005 loses its upper part and becomes 5.
    QTest::newRow("above 32 bits") << quint64(0x1000000005ull) << "5"
                                   << "5";
}

void TestModalProtocol::readWid()
{
    QFETCH(quint64, wid);
    QFETCH(QString, unsignedText);
    QFETCH(QString, signedText);
    QCOMPARE(KModalLineCodec::widText(wid), unsignedText);
    QCOMPARE(KModalLineCodec::signedWidText(wid), signedText);
    QCOMPARE(KModalLineCodec::readWid(unsignedText), quint32(wid));
    QCOMPARE(KModalLineCodec::readWid(signedText), quint32(wid));
    // Text that is no number, the empty text included, reads as 0.
    QCOMPARE(KModalLineCodec::readWid(QStringLiteral("window")), 0u);
    QCOMPARE(KModalLineCodec::readWid(QString()), 0u);
}

void TestModalProtocol::takeLines_data()
{
    QTest::addColumn<QByteArray>("input");
    QTest::addColumn<QList<QByteArray>>("lines");
    QTest::addColumn<QByteArray>("rest");
    QTest::addColumn<bool>("bounded");

    // One byte over the limit, to pair with the row of exactly maxLineLength bytes, which must
    // still pass.
    const QByteArray longLine(KModalLineCodec::maxLineLength + 1, 'A');
    QTest::newRow("two lines") << QByteArray("YQ==\nYg==\n") << QList<QByteArray> { "YQ==", "Yg==" }
                               << QByteArray() << true;
    QTest::newRow("partial kept") << QByteArray("YQ==\nYm") << QList<QByteArray> { "YQ==" }
                                  << QByteArray("Ym") << true;
    QTest::newRow("empty lines skipped")
        << QByteArray("\n\r\nYQ==\n\n") << QList<QByteArray> { "YQ==" } << QByteArray() << true;
    QTest::newRow("endless line") << longLine << QList<QByteArray> {} << QByteArray() << false;
    // Lines before the overlong one are still handed over, but the buffer is emptied and the call
    // returns false, even though a line feed ends the long line.
    QTest::newRow("overlong complete line")
        << QByteArray("YQ==\n") + longLine + "\n"
        << QList<QByteArray> { "YQ==" } << QByteArray() << false;
    QTest::newRow("longest allowed")
        << QByteArray(KModalLineCodec::maxLineLength, 'A') + "\n"
        << QList<QByteArray> { QByteArray(KModalLineCodec::maxLineLength, 'A') } << QByteArray()
        << true;
}

void TestModalProtocol::takeLines()
{
    QFETCH(QByteArray, input);
    QFETCH(QList<QByteArray>, lines);
    QFETCH(QByteArray, rest);
    QFETCH(bool, bounded);
    QByteArray buffer = input;
    QList<QByteArray> taken;
    // takeLines() changes the buffer in place: what stays in it is the start of a line whose end
    // has not arrived, to be completed by later bytes.
    QCOMPARE(KModalLineCodec::takeLines(&buffer, &taken), bounded);
    QCOMPARE(taken, lines);
    QCOMPARE(buffer, rest);
}

// The codec needs no window system, so the run gets a plain QCoreApplication.
QTEST_GUILESS_MAIN(TestModalProtocol)
#include "tst_modalprotocol.moc"
