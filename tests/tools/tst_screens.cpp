#include <QDir>
#include <QFile>
#include <QImage>
#include <QPainter>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QtTest>

// The contact sheet of scripts/screens for two dialogs, one of them with a label cut short on
// purpose, and the measure that tells a blank picture from one with text.
class TestScreens : public QObject
{
    Q_OBJECT

private slots:
    void blankPicturesAreTold_data();
    void blankPicturesAreTold();
    void sheetListsDialogsAndFlagsTheCutLabel();
};

namespace {

const int sheetToolLimitMs = 30000;
const int screensLimitMs = 150000;
// Below this many rows of text scripts/screens calls a picture blank.
const int blankTextRows = 20;
// Beside other builds and tests a dialog may draw late: its picture is taken well after.
const int screenshotDelayMs = 5000;
// Room for a sanitized host on a busy machine to start and load its page before the picture.
const int openAfterPictureMs = 25000;

QString binFile(const QString &name)
{
    return QDir(qEnvironmentVariable("MARLO_BIN_DIR")).filePath(name);
}

// A dialog-sized picture: white, a grey frame, a rule, and some lines of text.
QImage dialogPicture(int textLines)
{
    QImage picture(540, 400, QImage::Format_RGB32);
    picture.fill(Qt::white);
    QPainter painter(&picture);
    painter.setPen(Qt::darkGray);
    painter.drawRect(picture.rect().adjusted(8, 8, -9, -9));
    painter.drawLine(40, 80, 500, 80);
    painter.fillRect(QRect(40, 300, 200, 40), QColor(230, 230, 230));
    painter.setPen(Qt::black);
    QFont font = painter.font();
    font.setPixelSize(14);
    painter.setFont(font);
    for (int line = 0; line < textLines; ++line)
        painter.drawText(40, 110 + line * 22, QStringLiteral("Share the document with anyone"));
    return picture;
}

} // namespace

void TestScreens::blankPicturesAreTold_data()
{
    QTest::addColumn<int>("textLines");
    QTest::addColumn<bool>("blank");

    // A frame, a rule and a flat panel are not text.
    QTest::newRow("no text") << 0 << true;
    QTest::newRow("one line") << 1 << true;
    QTest::newRow("three lines") << 3 << false;
    QTest::newRow("a page of text") << 8 << false;
}

void TestScreens::blankPicturesAreTold()
{
    QFETCH(int, textLines);
    QFETCH(bool, blank);

    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("dialog.png"));
    QVERIFY(dialogPicture(textLines).save(path));
    QProcess tool;
    tool.start(binFile(QStringLiteral("screen-sheet")),
        { QStringLiteral("dialog=") + path,
            QStringLiteral("missing=") + dir.filePath("none.png") });
    QVERIFY(tool.waitForFinished(sheetToolLimitMs));
    QCOMPARE(tool.exitCode(), 0);
    const QString output = QString::fromUtf8(tool.readAllStandardOutput());
    const QRegularExpressionMatch rows = QRegularExpression(
        QStringLiteral("^text-rows dialog (\\d+)$"), QRegularExpression::MultilineOption)
                                             .match(output);
    QVERIFY2(rows.hasMatch(), qPrintable(output));
    QCOMPARE(rows.captured(1).toInt() < blankTextRows, blank);
    QVERIFY2(output.contains(QStringLiteral("text-rows missing none\n")), qPrintable(output));
}

void TestScreens::sheetListsDialogsAndFlagsTheCutLabel()
{
    if (qEnvironmentVariableIsEmpty("DISPLAY"))
        QSKIP("The dialogs are opened on an X display (run under xvfb-run).");
    QTemporaryDir out;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("MARLO_BUILD_DIR"),
        QDir(qEnvironmentVariable("MARLO_BIN_DIR")).absoluteFilePath(QStringLiteral("..")));
    // The classic dialog's document name, cut to a few pixels.
    environment.insert(QStringLiteral("MARLO_HOST_NARROW_WIDGET"), QStringLiteral("fileName"));
    environment.remove(QStringLiteral("QT_QPA_PLATFORM"));
    // The script's own X screen, as a person runs it: no window of another test on the shared
    // screen can cover or hold up the dialogs it pictures.
    environment.remove(QStringLiteral("DISPLAY"));
    environment.remove(QStringLiteral("XAUTHORITY"));
    QProcess screens;
    screens.setProcessEnvironment(environment);
    screens.setProcessChannelMode(QProcess::MergedChannels);
    screens.start(QStringLiteral(SCREENS_SCRIPT),
        { QStringLiteral("--only"), QStringLiteral("share-document,classic-link"),
            QStringLiteral("--apps"), QStringLiteral("notepad"), QStringLiteral("--delay"),
            QString::number(screenshotDelayMs), QStringLiteral("--open"),
            QString::number(openAfterPictureMs), out.path() });
    QVERIFY(screens.waitForFinished(screensLimitMs));
    const QString told = QString::fromUtf8(screens.readAll());

    QFile indexFile(out.filePath(QStringLiteral("index.html")));
    QVERIFY2(indexFile.open(QIODevice::ReadOnly), qPrintable(told));
    const QString index = QString::fromUtf8(indexFile.readAll());
    for (const QString shot : { "share-document-notepad", "classic-link-notepad" }) {
        QVERIFY2(index.contains(QStringLiteral("<h2>%1</h2>").arg(shot)), qPrintable(index));
        QVERIFY2(
            index.contains(QStringLiteral("<img src=\"%1.png\"").arg(shot)), qPrintable(index));
        QVERIFY2(!QImage(out.filePath(shot + QStringLiteral(".png"))).isNull(), qPrintable(told));
    }
    const QImage sheet(out.filePath(QStringLiteral("sheet.png")));
    QVERIFY2(!sheet.isNull(), qPrintable(told));
    // Both dialogs show their texts: neither is blank.
    QVERIFY2(!index.contains(QStringLiteral("blank:")), qPrintable(index));
    QVERIFY2(!index.contains(QStringLiteral("no picture")), qPrintable(index));

    if (index.contains(QStringLiteral("Texts not checked"))) {
        QCOMPARE(screens.exitCode(), 0);
        QSKIP("This marlo-host has no --check-text: the cut label cannot be told.");
    }
    // The cut label is flagged on the classic dialog's entry, and only there.
    QCOMPARE(screens.exitCode(), 1);
    const int classicAt = index.indexOf(QStringLiteral("<h2>classic-link-notepad</h2>"));
    const int clippedAt = index.indexOf(QStringLiteral("clipped-text: "));
    QVERIFY2(clippedAt > classicAt, qPrintable(index));
    QVERIFY2(index.indexOf(QStringLiteral("fileName"), clippedAt) > clippedAt, qPrintable(index));
    const int shareAt = index.indexOf(QStringLiteral("<h2>share-document-notepad</h2>"));
    const int shareEnd = index.indexOf(QStringLiteral("</div>"), shareAt);
    QVERIFY2(!index.mid(shareAt, shareEnd - shareAt).contains(QStringLiteral("class=\"flag\"")),
        qPrintable(index));
}

QTEST_MAIN(TestScreens)
#include "tst_screens.moc"
