/*
 * Checks the helpers behind the user interface: icons from resources, file types and the shell,
 * pictures turned into Base64, raising a window, shortening text and keeping a rectangle on
 * screen. Icons are compared as rendered pixels, with a reference picture loaded directly from the
 * Qt resources. Window raising is read back from a recorded list of operations, and placement is
 * computed on made-up screen areas first and on the real primary screen last. Stored host settings
 * are cleared before each run because one test changes which suffixes count as pictures.
 */
#include "core/uihelpers.h"

#include "hoststorewriter.h"
#include "win/windowops.h"
#include "zeqlite/kfileiconprovider.h"

#include <QApplication>
#include <QBuffer>
#include <QDir>
#include <QImage>
#include <QPainter>
#include <QScreen>
#include <QTemporaryDir>
#include <QWidget>
#include <QtTest>

namespace {

// Renders at one size and in one pixel format, since images holding the same picture in different
// formats need not compare equal.
QImage iconImage(const QIcon &icon)
{
    return icon.pixmap(QSize(24, 24)).toImage().convertToFormat(QImage::Format_ARGB32);
}

// Builds the reference icon with plain QIcon calls, bypassing the helpers under test, so that both
// sides cannot share a mistake.
QImage resourceImage(const QString &name)
{
    QIcon icon;
    icon.addFile(QStringLiteral(":/res/fileicon/") + name);
    return iconImage(icon);
}

// Host icon files for two suffixes, so that the chosen suffix shows in the picture.
class TwoSuffixProvider : public KFileIconProvider
{
public:
    // Other suffixes, docx among them, get an empty path. iconDataUrls relies on this to obtain a
    // picture unlike these two.
    QString iconFilePath(const QString &suffix) const override
    {
        if (suffix == QLatin1String("xlsx"))
            return QStringLiteral(":/res/fileicon/tabo.svg");
        if (suffix == QLatin1String("pptx"))
            return QStringLiteral(":/res/fileicon/dekk.svg");
        return QString();
    }
};

// Returns a null image for a wrong prefix as well as for bytes that are not PNG, so one isNull
// check by the caller covers both.
QImage decodeDataUrl(const QByteArray &url)
{
    const QByteArray prefix("data:image/png;base64,");
    if (!url.startsWith(prefix))
        return QImage();
    return QImage::fromData(QByteArray::fromBase64(url.mid(prefix.size())), "PNG");
}

} // namespace

class TestUiHelpers : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void svgIconsFromHostResources();
    void stateSvgIcon();
    void fileTypeIcons_data();
    void fileTypeIcons();
    void fileTypeIconsAreMadeOnce();
    void fileTypeIconsFollowPictureSetting();
    void shellIcons();
    void iconDataUrls_data();
    void iconDataUrls();
    void imageFileToBase64();
    void raiseWindowMakesTopmostThenNot();
    void elidedText();
    void keptWithinTheScreens_data();
    void keptWithinTheScreens();
    void keptOnTheRealScreens();
};

void TestUiHelpers::init()
{
    // Removes the picture setting that fileTypeIconsFollowPictureSetting writes, which would
    // otherwise take the icon away from other picture suffixes.
    hoststorewriter::clearHostHome();
}

void TestUiHelpers::svgIconsFromHostResources()
{
    // The helper takes a "res:/res/..." address while resourceImage opens ":/res/...". Equal
    // pixels show that both lead to the same resource.
    const QIcon icon = makeSvgIcon(QStringLiteral("res:/res/fileicon/pdf.svg"));
    QVERIFY(!icon.isNull());
    QCOMPARE(iconImage(icon), resourceImage(QStringLiteral("pdf.svg")));
    const QPixmap pixmap = svgPixmap(QStringLiteral("res:/res/fileicon/zip.svg"), QSize(40, 40));
    QCOMPARE(pixmap.size(), QSize(40, 40));
    // A missing resource must give a null pixmap, not a blank one of the requested size.
    QVERIFY(svgPixmap(QStringLiteral("res:/res/fileicon/none.svg"), QSize(16, 16)).isNull());
}

void TestUiHelpers::stateSvgIcon()
{
    // The arguments are the normal, active and selected pictures in that order. Three different
    // files are used so that a swapped mode is noticed.
    const QIcon icon = makeStateSvgIcon(QStringLiteral("res:/res/fileicon/txt.svg"),
        QStringLiteral("res:/res/fileicon/pdf.svg"), QStringLiteral("res:/res/fileicon/zip.svg"));
    const QSize size(24, 24);
    auto image = [&](QIcon::Mode mode) {
        return icon.pixmap(size, mode, QIcon::Off).toImage().convertToFormat(QImage::Format_ARGB32);
    };
    QCOMPARE(image(QIcon::Normal), resourceImage(QStringLiteral("txt.svg")));
    QCOMPARE(image(QIcon::Active), resourceImage(QStringLiteral("pdf.svg")));
    QCOMPARE(image(QIcon::Selected), resourceImage(QStringLiteral("zip.svg")));
}

void TestUiHelpers::fileTypeIcons_data()
{
    QTest::addColumn<QString>("file");
    // An empty icon column means that fileTypeIcon must return a null icon.
    QTest::addColumn<QString>("icon");
    QTest::newRow("txt") << "a.txt"
                         << "txt.svg";
    // Case handling depends on the type: "TXT" and "POM" find nothing, whereas "DOCX", "PPSM" and
    // "7Z" match in capitals.
    QTest::newRow("txt in capitals is exact-only") << "a.TXT"
                                                   << "";
    QTest::newRow("docx in capitals") << "a.DOCX"
                                      << "orvix.svg";
    QTest::newRow("own writer template") << "a.mlt"
                                         << "orvix.svg";
    QTest::newRow("rtf has no writer icon") << "a.rtf"
                                            << "";
    QTest::newRow("presentation") << "a.PPSM"
                                  << "dekk.svg";
    QTest::newRow("spreadsheet csv") << "a.csv"
                                     << "tabo.svg";
    QTest::newRow("pdf") << "a.Pdf"
                         << "pdf.svg";
    QTest::newRow("archive") << "a.7Z"
                             << "zip.svg";
    QTest::newRow("mind map") << "a.pof"
                              << "mind.svg";
    QTest::newRow("flow chart") << "a.pom"
                                << "flow.svg";
    QTest::newRow("flow chart in capitals") << "a.POM"
                                            << "";
    QTest::newRow("outline") << "a.mox"
                             << "outline.svg";
    QTest::newRow("table") << "a.mtb"
                           << "table.svg";
    QTest::newRow("form") << "a.mfr"
                          << "form.svg";
    QTest::newRow("ofd") << "a.ofd"
                         << "ofd.svg";
    QTest::newRow("picture") << "a.JPEG"
                             << "pic.svg";
    QTest::newRow("unknown") << "a.exe"
                             << "";
    QTest::newRow("no suffix") << "README"
                               << "";
}

void TestUiHelpers::fileTypeIcons()
{
    QFETCH(QString, file);
    QFETCH(QString, icon);
    // The path need not exist, because the icon is chosen from the suffix alone.
    const QIcon result = fileTypeIcon(QFileInfo(QStringLiteral("/docs/") + file));
    if (icon.isEmpty()) {
        QVERIFY(result.isNull());
        return;
    }
    QVERIFY(!result.isNull());
    QCOMPARE(iconImage(result), resourceImage(icon));
}

void TestUiHelpers::fileTypeIconsAreMadeOnce()
{
    const QIcon first = fileTypeIcon(QFileInfo(QStringLiteral("a.docx")));
    const QIcon second = fileTypeIcon(QFileInfo(QStringLiteral("b.doc")));
    // Copies of one QIcon share a cache key, so equal keys prove that doc and docx receive the
    // same icon object's data and not merely two similar pictures. The xlsx check below rules out
    // a single icon for everything.
    QCOMPARE(first.cacheKey(), second.cacheKey());
    QVERIFY(first.cacheKey() != fileTypeIcon(QFileInfo(QStringLiteral("c.xlsx"))).cacheKey());
}

void TestUiHelpers::fileTypeIconsFollowPictureSetting()
{
    // The setting replaces the built-in list instead of adding to it: heic gains an icon and png
    // loses its own.
    QVERIFY(hoststorewriter::write(QStringLiteral("cloud:clouddisk/orvixphotofmt=.heic")));
    QVERIFY(!fileTypeIcon(QFileInfo(QStringLiteral("a.heic"))).isNull());
    QVERIFY(fileTypeIcon(QFileInfo(QStringLiteral("a.png"))).isNull());
}

void TestUiHelpers::shellIcons()
{
    QTemporaryDir folder;
    QVERIFY(folder.isValid());
    // Asking by extension works for a file that does not exist, while asking by file needs it on
    // disk. A folder counts as existing and has an icon.
    QVERIFY(!shellIconForExtension(QStringLiteral("/nowhere/x.abc")).isNull());
    QVERIFY(shellIconForExtension(QString()).isNull());
    QVERIFY(shellIconForFile(QStringLiteral("/nowhere/x.abc")).isNull());
    QVERIFY(!shellIconForFile(folder.path()).isNull());
}

void TestUiHelpers::iconDataUrls_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<QString>("app");
    // Names the file whose icon, requested without an app, must equal the result for this row.
    QTest::addColumn<QString>("sameAsFile");
    QTest::newRow("file's own suffix") << "/docs/a.pptx"
                                       << "orvix"
                                       << "/docs/a.pptx";
    // The file has no suffix, so the app decides: the part before the colon, "tabo", stands for
    // xlsx, and the expected picture is that of ".xlsx".
    QTest::newRow("qualified app gives its default suffix") << "/docs/noext"
                                                            << "tabo:tab3"
                                                            << ".xlsx";
    // This app brings no suffix of its own, so the result is the same as with an empty app.
    QTest::newRow("other app keeps the file") << "/docs/noext"
                                              << "startpage"
                                              << "/docs/noext";
}

void TestUiHelpers::iconDataUrls()
{
    QFETCH(QString, file);
    QFETCH(QString, app);
    QFETCH(QString, sameAsFile);
    TwoSuffixProvider provider;
    KFileIconProvider::setApplicationProvider(&provider);
    const QByteArray url = fileIconDataUrl(file, file, app);
    const QImage image = decodeDataUrl(url);
    // On failure only the first 40 bytes are printed, enough to see the prefix without the whole
    // encoded picture.
    QVERIFY2(!image.isNull(), url.left(40).constData());
    QVERIFY(image.width() <= 24 && image.height() <= 24);
    const QImage expected = decodeDataUrl(fileIconDataUrl(sameAsFile, sameAsFile, QString()));
    QCOMPARE(image, expected);
    // Guards the comparison above: if each file got the same general icon, the two images would
    // match without proving anything.
    QVERIFY(image
        != decodeDataUrl(fileIconDataUrl(QStringLiteral("/docs/a.docx"), QString(), QString())));
    KFileIconProvider::setApplicationProvider(nullptr);
}

void TestUiHelpers::imageFileToBase64()
{
    QTemporaryDir folder;
    QVERIFY(folder.isValid());
    QImage source(7, 5, QImage::Format_ARGB32);
    source.fill(QColor(10, 200, 30));
    const QString jpegPath = QDir(folder.path()).filePath(QStringLiteral("p.bmp"));
    // BMP stores the colour without loss, so it can be compared exactly later. It also differs
    // from the output format, so the PNG signature below proves a conversion and not a copy of the
    // bytes.
    QVERIFY(source.save(jpegPath, "BMP"));

    const QByteArray encoded = imageFileToPngBase64(jpegPath);
    const QByteArray bytes = QByteArray::fromBase64(encoded);
    QVERIFY(bytes.startsWith("\x89PNG"));
    const QImage decoded = QImage::fromData(bytes, "PNG");
    QCOMPARE(decoded.size(), QSize(7, 5));
    QCOMPARE(decoded.pixelColor(3, 2), QColor(10, 200, 30));

    const QString garbage = QDir(folder.path()).filePath(QStringLiteral("g.png"));
    QFile file(garbage);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write("not an image");
    // Closing flushes the buffered text to disk before the helper reads the file.
    file.close();
    // The ".png" suffix does not help: the content cannot be decoded, and the failure is reported
    // as an empty result.
    QVERIFY(imageFileToPngBase64(garbage).isEmpty());
    QVERIFY(imageFileToPngBase64(QString()).isEmpty());
}

void TestUiHelpers::raiseWindowMakesTopmostThenNot()
{
    // A null window must be accepted; the test passes this line simply by not crashing.
    raiseWindow(nullptr);
    QWidget window;
    window.show();
    const WId id = window.winId();
    // Cleared after show() and winId(), so that only the operations of raiseWindow are counted.
    win::clearRecordedWindowOps();
    raiseWindow(&window);
    const QList<win::WindowOpRecord> ops = win::recordedWindowOps();
    QCOMPARE(ops.size(), 2);
    QCOMPARE(ops.at(0).window, id);
    QCOMPARE(ops.at(1).window, id);
    // The order matters: making the window topmost lifts it above the others, and clearing the
    // flag afterwards keeps it from staying pinned there.
    QCOMPARE(ops.at(0).op, QStringLiteral("setWindowTopmost"));
    QCOMPARE(ops.at(1).op, QStringLiteral("clearWindowTopmost"));
}

void TestUiHelpers::elidedText()
{
    QWidget label;
    QFont font = label.font();
    // A size in pixels keeps the text width independent of the screen's resolution setting.
    font.setPixelSize(12);
    label.setFont(font);
    const QString name = QStringLiteral("quarterly-report-of-the-northern-region-2026.docx");
    const int full = QFontMetrics(font).horizontalAdvance(name);
    // A width exactly equal to the text's own still fits, so nothing is cut.
    QCOMPARE(elidedTextForWidget(&label, name, full, Qt::ElideMiddle), name);

    // With half the width, eliding in the middle keeps the start and the suffix readable around
    // one ellipsis character, U+2026.
    const QString shortened = elidedTextForWidget(&label, name, full / 2, Qt::ElideMiddle);
    QVERIFY(shortened.contains(QChar(0x2026)));
    QVERIFY(shortened.startsWith(QLatin1String("quar")));
    QVERIFY(shortened.endsWith(QLatin1String(".docx")));
    QVERIFY(QFontMetrics(font).horizontalAdvance(shortened) <= full / 2);
}

void TestUiHelpers::keptWithinTheScreens_data()
{
    QTest::addColumn<QVector<QRect>>("areas");
    QTest::addColumn<QRect>("wanted");
    QTest::addColumn<QPoint>("placed");

    // Off the origin, so that an edge off by one pixel shows.
    const QVector<QRect> one { QRect(100, 50, 1280, 1000) };
    // Side by side, the right one lower: below it lies a strip that no screen shows.
    const QVector<QRect> two { QRect(0, 0, 1920, 1080), QRect(1920, 0, 1280, 1024) };

    QTest::newRow("inside") << one << QRect(300, 200, 400, 300) << QPoint(300, 200);
    QTest::newRow("past the left edge") << one << QRect(40, 200, 400, 300) << QPoint(100, 200);
    // The area spans x 100 to 1379, so the largest left position for a width of 400 is 100 + 1280
    // - 400 = 980. For the height the same sum gives 50 + 1000 - 300 = 750.
    QTest::newRow("past the right edge") << one << QRect(1200, 200, 400, 300) << QPoint(980, 200);
    QTest::newRow("past the top edge") << one << QRect(300, -20, 400, 300) << QPoint(300, 50);
    QTest::newRow("past the bottom edge") << one << QRect(300, 900, 400, 300) << QPoint(300, 750);
    QTest::newRow("past a corner") << one << QRect(1300, 1000, 400, 300) << QPoint(980, 750);
    // When the rectangle does not fit, the top left corner wins and the excess runs out to the
    // right and below.
    QTest::newRow("larger than the screen")
        << one << QRect(500, 500, 2000, 1500) << QPoint(100, 50);
    // The axes are handled separately: x fits and stays at 300, while the excessive height moves y
    // up to 50.
    QTest::newRow("taller than the screen") << one << QRect(300, 400, 400, 1500) << QPoint(300, 50);
    QTest::newRow("off the screen") << one << QRect(5000, 300, 400, 300) << QPoint(980, 300);
    // Without any area there is nothing to fit into, so the wanted position is returned unchanged.
    QTest::newRow("no screen") << QVector<QRect>() << QRect(5000, 300, 400, 300)
                               << QPoint(5000, 300);
    // 120 of the 400 columns lie on the left screen and 280 on the right, so the right one is
    // chosen and x moves to its left edge.
    QTest::newRow("across two, mostly on the right")
        << two << QRect(1800, 100, 400, 300) << QPoint(1920, 100);
    // Here 220 columns are on the left and 180 on the right, so the left screen wins: 1920 - 400 =
    // 1520.
    QTest::newRow("across two, mostly on the left")
        << two << QRect(1700, 100, 400, 300) << QPoint(1520, 100);
    // The bottom limit is that of the chosen screen, 1024 - 300 = 724, not the left screen's 1080.
    QTest::newRow("below the lower screen's bottom")
        << two << QRect(2000, 900, 400, 300) << QPoint(2000, 724);
    // No screen overlaps, so the nearest one is used. The columns already lie within the right
    // screen, and only y changes, from -900 to 0.
    QTest::newRow("off both, nearer the right")
        << two << QRect(2600, -900, 400, 300) << QPoint(2600, 0);
}

void TestUiHelpers::keptWithinTheScreens()
{
    QFETCH(QVector<QRect>, areas);
    QFETCH(QRect, wanted);
    QFETCH(QPoint, placed);
    QCOMPARE(keepWithin(wanted, areas), placed);
}

void TestUiHelpers::keptOnTheRealScreens()
{
    const QScreen *primary = QGuiApplication::primaryScreen();
    QVERIFY(primary);
    const QRect area = primary->availableGeometry();
    // Mostly on the primary screen, whatever screen lies beyond its right edge.
    const QRect wanted(area.right() - 150, area.top() + 10, 200, 100);
    // QRect::right() is the last column inside, hence the + 1. With an area 1920 wide starting at
    // 0, the wanted x is 1769, which leaves 49 columns outside, and the placed x is 1720.
    QCOMPARE(keepOnScreens(wanted), QPoint(area.right() + 1 - 200, area.top() + 10));
}

// The widgets, icons and fonts need a QApplication, which this macro creates.
QTEST_MAIN(TestUiHelpers)
#include "tst_uihelpers.moc"
