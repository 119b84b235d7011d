/*
 * Renders the progress line and the progress ring into transparent images and judges them by their
 * pixels, so that "nothing painted" shows as alpha 0. The line has straight edges and is compared
 * exactly, column by column. The ring is sampled at a few points with some tolerance. Both tests
 * take their values and expected colours from tables and run at scale 1.
 */
#include "ui/kit/kprocessline.h"
#include "ui/kit/kprogressring.h"

#include "zeqlite/klitestyle.h"

#include <QImage>
#include <QtTest>

namespace {

const QColor bar(QStringLiteral("#5087E5"));
const QColor track(QStringLiteral("#F0F0F0"));
const QColor done(QStringLiteral("#5A88E8"));
const QColor rest(QStringLiteral("#F0F0F0"));
// Marks the rows that never call setValue(). It can't be -1, because that is itself a value passed
// in by one row.
const int unset = -1000;

// Only what the widget paints, over transparency.
QImage painted(QWidget &widget)
{
    QImage image(widget.size(), QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    // The empty flags matter: by default render() also draws the window background and the
    // children, and the background would hide which pixels the widget left unpainted.
    widget.render(&image, QPoint(), QRegion(), QWidget::RenderFlags());
    return image.convertToFormat(QImage::Format_ARGB32);
}

// Alpha counts too, so a transparent pixel never passes for an opaque colour.
bool near(const QColor &a, const QColor &b)
{
    return qAbs(a.red() - b.red()) < 8 && qAbs(a.green() - b.green()) < 8
        && qAbs(a.blue() - b.blue()) < 8 && qAbs(a.alpha() - b.alpha()) < 8;
}

} // namespace

class TestKitProgress : public QObject
{
    Q_OBJECT

private slots:
    void init() { KLiteStyle::setDpiScaleForTest(1.0); }
    void cleanup() { KLiteStyle::setDpiScaleForTest(0); }

    void line_data();
    void line();
    void ring_data();
    void ring();
};

void TestKitProgress::line_data()
{
    QTest::addColumn<int>("width");
    QTest::addColumn<int>("value");
    QTest::addColumn<int>("stored");
    // -1: nothing painted; otherwise the bar's width in pixels.
    QTest::addColumn<int>("barWidth");

    QTest::newRow("new: nothing") << 100 << unset << -1 << -1;
    QTest::newRow("0: track only") << 100 << 0 << 0 << 0;
    QTest::newRow("50: half") << 100 << 50 << 50 << 50;
    QTest::newRow("100: full") << 100 << 100 << 100 << 100;
    QTest::newRow("150 stores 100") << 100 << 150 << 100 << 100;
    QTest::newRow("-5 stores 0") << 100 << -5 << 0 << 0;
    QTest::newRow("-1 cannot return to nothing") << 100 << -1 << 0 << 0;
    // One percent of 99 pixels is 0.99, which is rounded down to no bar at all, though the value
    // is stored as 1.
    QTest::newRow("99 wide at 1: no bar") << 99 << 1 << 1 << 0;
}

void TestKitProgress::line()
{
    QFETCH(int, width);
    QFETCH(int, value);
    QFETCH(int, stored);
    QFETCH(int, barWidth);

    KProcessLine line;
    line.resize(width, 4);
    if (value != unset)
        line.setValue(value);
    QCOMPARE(line.value(), stored);
    const QImage image = painted(line);
    // With a bar width of 50, columns 0 to 49 have the bar's colour and 50 to 99 the track's. A
    // width of 0 leaves only track, and -1 expects transparency throughout.
    for (int x = 0; x < width; ++x) {
        const QColor expected = barWidth < 0 ? QColor(Qt::transparent) : x < barWidth ? bar : track;
        QCOMPARE(image.pixelColor(x, 2).rgba(), expected.rgba());
    }
}

void TestKitProgress::ring_data()
{
    QTest::addColumn<int>("value");
    QTest::addColumn<bool>("withPixmap");
    // Colours on the ring at half past seven and half past four (clockwise from six o'clock).
    QTest::addColumn<QColor>("lowerLeft");
    QTest::addColumn<QColor>("lowerRight");
    QTest::addColumn<QColor>("centre");

    const QColor none(Qt::transparent);
    const QColor picture(Qt::red);
    QTest::newRow("new: nothing") << unset << false << none << none << none;
    QTest::newRow("0: a full rest ring") << 0 << false << rest << rest << none;
    // The first quarter runs from six to nine o'clock, so it covers half past seven but not half
    // past four.
    QTest::newRow("25: the first quarter done") << 25 << false << done << rest << none;
    QTest::newRow("100 without a picture: a full done ring")
        << 100 << false << done << done << none;
    QTest::newRow("100 with a picture: only the picture")
        << 100 << true << picture << picture << picture;
    // Half past four is 87.5 percent of the way round, so at 99 both points are done; the picture
    // must wait for 100.
    QTest::newRow("99 with a picture: the ring") << 99 << true << done << done << none;
}

void TestKitProgress::ring()
{
    QFETCH(int, value);
    QFETCH(bool, withPixmap);
    QFETCH(QColor, lowerLeft);
    QFETCH(QColor, lowerRight);
    QFETCH(QColor, centre);

    KProgressRing ring;
    ring.resize(48, 48);
    if (withPixmap) {
        // Smaller than the ring on purpose or not, the 10 x 10 picture is expected at points far
        // apart in the 48 x 48 widget, so it has to be scaled up.
        QPixmap pixmap(10, 10);
        pixmap.fill(Qt::red);
        ring.setFinishedPixmap(pixmap);
    }
    if (value != unset)
        ring.setValue(value);
    // The centre of pixel (8, 39) is 15.5 left of and 15.5 below the middle at (24, 24), which is
    // a distance of about 21.9.
    const QImage image = painted(ring);
    // Radius 22 lies inside the 2-pixel ring between the radii 21 and 23.
    QVERIFY2(near(image.pixelColor(8, 39), lowerLeft),
        qPrintable(image.pixelColor(8, 39).name(QColor::HexArgb)));
    QVERIFY2(near(image.pixelColor(39, 39), lowerRight),
        qPrintable(image.pixelColor(39, 39).name(QColor::HexArgb)));
    QCOMPARE(image.pixelColor(24, 24).alpha(), centre.alpha());

    // The ring width is given at 96 DPI: at 4 the ring reaches radius 19.
    ring.setRingWidth(4);
    ring.setColors(Qt::blue, Qt::green);
    // The arc now covers 36 degrees from six o'clock. Pixel (21, 44) lies about 20.7 from the
    // middle, which only the wider ring reaches; (24, 41) at 17.5 stays in the hole. In the row
    // with a picture this also brings the ring back.
    ring.setValue(10);
    const QImage wider = painted(ring);
    QVERIFY(near(wider.pixelColor(21, 44), Qt::blue));
    QCOMPARE(wider.pixelColor(24, 41).alpha(), 0);
}

QTEST_MAIN(TestKitProgress)
#include "tst_kitprogress.moc"
