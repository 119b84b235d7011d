/*
 * Checks three text builders around a shared link: the query chosen from an entry name and a
 * ShareQueryRule, the QR picture of a link, and the command line for a created link. The first two
 * are data driven, so QtTest runs the test method once for each row its _data twin adds. Picture
 * and command line are judged by decoding them again, the picture with the external zbarimg
 * program and the command line from Base64.
 */
#include "core/sharelinktexts.h"

#include <QImage>
#include <QPainter>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

class TestShareLinkTexts : public QObject
{
    Q_OBJECT
private slots:
    void sourceQuery_data();
    void sourceQuery();
    void qrCodeReadsBack_data();
    void qrCodeReadsBack();
    void createdCommandLine();
};

void TestShareLinkTexts::sourceQuery_data()
{
    QTest::addColumn<QString>("entry");
    QTest::addColumn<bool>("withTopRightShare");
    QTest::addColumn<bool>("cloudDiskBySubstring");
    QTest::addColumn<int>("lastDigit");
    QTest::addColumn<QString>("query");

    QTest::newRow("panel") << "TaskPanel" << false << false << 0 << "?f=110";
    QTest::newRow("new file closed") << "newFileClose" << false << false << 0 << "?f=120";
    QTest::newRow("office") << "orvixoffice" << false << false << 0 << "?f=130";
    QTest::newRow("right click") << "fileRClick" << false << false << 0 << "?f=140";
    QTest::newRow("cloud disk bar") << "cloudDiskTopBarClick" << false << false << 0 << "?f=150";
    QTest::newRow("box prefix") << "orvixboxSidebar" << false << false << 0 << "?f=160";
    // The fallback is 101 although lastDigit is 0 here, so an unmatched entry does not get its
    // last digit from the rule. Matching is also case sensitive, since "TaskPanel" gives 110.
    QTest::newRow("other case") << "taskpanel" << false << false << 0 << "?f=101";
    QTest::newRow("empty") << "" << false << false << 0 << "?f=101";
    QTest::newRow("part of a cloud-disk name") << "Click" << false << false << 0 << "?f=101";
    QTest::newRow("corner without its group") << "topRightShare" << false << false << 0 << "?f=101";
    QTest::newRow("corner in its group") << "topRightShare" << true << false << 1 << "?f=111";
    // The substring switch makes "Click" match because it occurs within "cloudDiskTopBarClick":
    // the 15 of that entry's 150 is followed by lastDigit 3, giving 153 instead of 101.
    QTest::newRow("cloud-disk text searched") << "Click" << true << true << 3 << "?f=153";
}

void TestShareLinkTexts::sourceQuery()
{
    QFETCH(QString, entry);
    QFETCH(bool, withTopRightShare);
    QFETCH(bool, cloudDiskBySubstring);
    QFETCH(int, lastDigit);
    QFETCH(QString, query);
    ShareQueryRule rule;
    rule.withTopRightShare = withTopRightShare;
    rule.cloudDiskBySubstring = cloudDiskBySubstring;
    rule.lastDigit = lastDigit;
    QCOMPARE(shareSourceQuery(entry, rule), query);
}

void TestShareLinkTexts::qrCodeReadsBack_data()
{
    QTest::addColumn<QString>("text");
    QTest::newRow("drive link") << "https://drive.orvix.example/view/l/s500";
    // Long enough to need a larger symbol than the first row, with two characters outside Latin-1
    // that survive only if the text is encoded as UTF-8.
    QTest::newRow("long, non-Latin") << QStringLiteral("https://drive.orvix.example/view/l/"
                                                       "sim12?name=\u62a5\u544a-%1")
                                            .arg(QString(120, QLatin1Char('x')));
}

void TestShareLinkTexts::qrCodeReadsBack()
{
    QFETCH(QString, text);
    const QString decoder = QStandardPaths::findExecutable(QStringLiteral("zbarimg"));
    // QSKIP leaves the method, so a machine without the decoder reports a skip instead of a
    // failure.
    if (decoder.isEmpty())
        QSKIP("zbarimg is not installed (scripts/bootstrap installs it)");

    const QPixmap code = shareQrPixmap(text, 100);
    QVERIFY(!code.isNull());
    QCOMPARE(code.width(), code.height());
    // A reader needs a quiet zone around the symbol, as a dialog's white background gives it.
    QImage page(code.width() + 40, code.height() + 40, QImage::Format_RGB32);
    // A new QImage holds uninitialised pixels, so the white must be laid down before the code is
    // drawn.
    page.fill(Qt::white);
    // The unnamed painter is destroyed at the end of this statement, which finishes the painting
    // before the page is scaled and saved.
    QPainter(&page).drawPixmap(20, 20, code);
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("qr.png"));
    // The default fast scaling repeats pixels, so each one becomes a sharp 4 by 4 block for the
    // decoder.
    QVERIFY(page.scaled(page.size() * 4).save(file));

    QProcess zbar;
    zbar.start(decoder, { QStringLiteral("--raw"), QStringLiteral("-q"), file });
    QVERIFY(zbar.waitForFinished(20000));
    // The decoder ends its output with a line break, which trimmed() removes before the
    // comparison.
    QCOMPARE(QString::fromUtf8(zbar.readAllStandardOutput()).trimmed(), text);
}

void TestShareLinkTexts::createdCommandLine()
{
    const QString line = shareCreatedCommandLine(QStringLiteral("200001"),
        QStringLiteral("a%2b.docx"), QStringLiteral("g200"), QStringLiteral("https://x/l/s1"));
    const QString prefix = QStringLiteral("/InsertLinkCreateDocMsg_NewShare=");
    QVERIFY(line.startsWith(prefix));
    // The payload is four fields joined by "@@@@". The "%2b" in the file name must come through as
    // it is, neither decoded nor escaped again.
    QCOMPARE(QString::fromUtf8(QByteArray::fromBase64(line.mid(prefix.size()).toLatin1())),
        QStringLiteral("200001@@@@a%2b.docx@@@@g200@@@@https://x/l/s1"));
}

QTEST_MAIN(TestShareLinkTexts)
#include "tst_sharelinktexts.moc"
