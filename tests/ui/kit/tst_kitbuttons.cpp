/*
 * Checks how the kit's buttons paint, size themselves and answer clicks, by rendering them to
 * images and reading single pixels. The painting tests configure a button, force a state with
 * putInState() where it matters, draw the button with picture() and compare pixels with solid
 * colours. Since picture() puts a magenta window behind the button, a pixel left unpainted is told
 * apart from a painted one. The size tests work out the expected hint from the same icon sizes,
 * spacings and margins they set. The pixel numbers rest on the display scale of 1 that init() sets
 * before every data row.
 */
#include "ui/kit/kcheckboxbtn.h"
#include "ui/kit/keasyflatbutton.h"
#include "ui/kit/keasyflaticonbutton.h"
#include "ui/kit/kiconlinkbtn.h"

#include "zeqlite/klitestyle.h"

#include <QImage>
#include <QPainter>
#include <QtTest>

#include <functional>

// QTest can hold a column only of a type known to the meta-type system, and flatSizeHint_data()
// has one of QMargins. The macro has to stand outside any namespace.
Q_DECLARE_METATYPE(QMargins)

namespace {

// Opaque solid colours can be compared exactly, without a tolerance. This one must stay different
// from every colour a test gives to a button, or an unpainted pixel would pass for a painted one.
const QColor windowColour(255, 0, 255);
const QColor red(255, 0, 0);
const QColor green(0, 255, 0);
const QColor blue(0, 0, 255);
const QColor grey(128, 128, 128);

// Unscoped, so that the values convert to the int held by ColourRow::state and by the test
// columns.
enum ButtonState { Normal, Hover, Pressed, Disabled };

// Sets the flags directly instead of moving a real pointer, so the result does not depend on where
// the cursor happens to be. Each call writes all three flags: Hover, Pressed and Disabled turn on
// one each, and Normal clears them all.
void putInState(QAbstractButton &button, int state)
{
    button.setAttribute(Qt::WA_UnderMouse, state == Hover);
    button.setDown(state == Pressed);
    button.setEnabled(state != Disabled);
}

// The button drawn over a window of a colour no button uses.
QImage picture(QAbstractButton &button, const QSize &size = QSize(40, 20))
{
    // With autoFillBackground on, Qt fills the widget with the colour of its background role
    // before the button's own painting starts. Changing that one role is therefore enough to get
    // the magenta window.
    QPalette palette = button.palette();
    palette.setColor(button.backgroundRole(), windowColour);
    button.setPalette(palette);
    button.setAutoFillBackground(true);
    button.resize(size);
    // grab() renders the widget without it being shown. RGB32 has no alpha channel, so
    // pixelColor() gives opaque colours that compare equal to the constants above.
    return button.grab().toImage().convertToFormat(QImage::Format_RGB32);
}

QPixmap solid(const QColor &colour, const QSize &size = QSize(16, 16))
{
    QPixmap pixmap(size);
    pixmap.fill(colour);
    return pixmap;
}

bool hasColour(const QImage &image, const QColor &colour)
{
    // The match is exact, so blended edge pixels do not count: the drawn shape needs at least one
    // pixel of the full colour.
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (image.pixelColor(x, y) == colour)
                return true;
    return false;
}

// One painting case. Only the setup function of the button type chosen by flat is filled in; the
// other is null and must not be called, since calling an empty std::function throws.
struct ColourRow
{
    const char *name;
    bool flat;
    std::function<void(KIconLinkBtn &)> linkSetup;
    std::function<void(KEasyFlatButton &)> flatSetup;
    int state;
    // Position in the default 40 x 20 picture, so x stays below 40 and y below 20.
    QPoint at;
    QColor expected;
};

const QList<ColourRow> &colourRows()
{
    // Built once, on the first call. stateColours_data() and stateColours() therefore index the
    // same list, and a reference to a row stays valid for the whole run.
    static const QList<ColourRow> rows = {
        { "link: normal background", false, [](KIconLinkBtn &b) { b.setBackgroundColor(red); },
            nullptr, Normal, { 1, 1 }, red },
        { "link: hover without its own entry paints the normal one", false,
            [](KIconLinkBtn &b) { b.setBackgroundColor(red); }, nullptr, Hover, { 1, 1 }, red },
        { "link: hover entry", false, [](KIconLinkBtn &b) { b.setBackgroundColor(red, green); },
            nullptr, Hover, { 1, 1 }, green },
        { "link: pressed entry", false,
            [](KIconLinkBtn &b) { b.setBackgroundColor(red, green, blue); }, nullptr, Pressed,
            { 1, 1 }, blue },
        { "link: disabled entry", false,
            [](KIconLinkBtn &b) { b.setBackgroundColor(red, green, blue, grey); }, nullptr,
            Disabled, { 1, 1 }, grey },
        { "link: an invalid normal colour clears the background", false,
            [](KIconLinkBtn &b) {
                // The first call paints red, so the magenta expected at the end proves that the
                // invalid colour removed the entry and did not merely fail to set one.
                b.setBackgroundColor(red, green);
                b.setBackgroundColor(QColor());
            },
            nullptr, Normal, { 1, 1 }, windowColour },
        { "link: invalid hover colours leave the hover entry", false,
            [](KIconLinkBtn &b) {
                // The second call names only a normal colour. Hover still paints the green of the
                // first call, not the new blue.
                b.setBackgroundColor(red, green);
                b.setBackgroundColor(blue);
            },
            nullptr, Hover, { 1, 1 }, green },
        { "flat: a hover text colour alone gives hover no background", true, nullptr,
            [](KEasyFlatButton &b) {
                // Compare the link row in which hover has no entry and paints the normal red. Here
                // the hover text colour creates a hover entry without a background, so the window
                // shows through.
                b.setBackgroundColor(red);
                b.setTextColor(Qt::black, blue);
            },
            Hover, { 1, 1 }, windowColour },
        { "flat: disabled without an entry paints the normal one", true, nullptr,
            [](KEasyFlatButton &b) { b.setBackgroundColor(red, green, blue); }, Disabled, { 1, 1 },
            red },
        { "flat: rounded frame around the background", true, nullptr,
            [](KEasyFlatButton &b) {
                // The frame is 2 pixels wide, so x = 0 falls on it. y = 10 is half of the height,
                // away from the rounded corners.
                b.setBorderType(KEasyFlatButton::RoundedFrame);
                b.setBorderWidth(2);
                b.setBorderColor(blue);
                b.setBackgroundColor(red);
            },
            Normal, { 0, 10 }, blue },
        { "flat: inside the rounded frame", true, nullptr,
            [](KEasyFlatButton &b) {
                // Same button as in the row before, probed at x = 3: past the frame's columns 0
                // and 1, where the background has to show.
                b.setBorderType(KEasyFlatButton::RoundedFrame);
                b.setBorderWidth(2);
                b.setBorderColor(blue);
                b.setBackgroundColor(red);
            },
            Normal, { 3, 10 }, red },
        { "flat: a translucent background over white in the frame", true, nullptr,
            [](KEasyFlatButton &b) {
                b.setBorderType(KEasyFlatButton::RoundedFrame);
                b.setBorderWidth(2);
                b.setBorderColor(blue);
                // Alpha 0 would let the magenta window through if nothing lay beneath; the
                // expected white shows that the rounded frame is filled with white first.
                b.setBackgroundColor(QColor(0, 0, 0, 0));
            },
            Normal, { 3, 10 }, Qt::white },
        { "flat: bottom line", true, nullptr,
            [](KEasyFlatButton &b) {
                b.setBorderType(KEasyFlatButton::BottomLine);
                b.setBorderWidth(1);
                b.setBorderColor(blue);
                b.setBackgroundColor(red);
            },
            Normal, { 20, 19 }, blue },
        { "flat: the bottom line leaves the sides", true, nullptr,
            [](KEasyFlatButton &b) {
                // Row 19 again, but at x = 1: the line does not reach the button's side, and the
                // background is seen there.
                b.setBorderType(KEasyFlatButton::BottomLine);
                b.setBorderWidth(1);
                b.setBorderColor(blue);
                b.setBackgroundColor(red);
            },
            Normal, { 1, 19 }, red },
        { "flat: no frame drawn for type 0", true, nullptr,
            [](KEasyFlatButton &b) {
                // setBorderType() is not called, so a border colour alone must not bring up a
                // frame at x = 0.
                b.setBorderColor(blue);
                b.setBackgroundColor(red);
            },
            Normal, { 0, 10 }, red },
    };
    return rows;
}

} // namespace

class TestKitButtons : public QObject
{
    Q_OBJECT

private slots:
    // QTest calls init() and cleanup() around every data row, so a test that sets its own scale
    // does not pass it on to the next.
    void init() { KLiteStyle::setDpiScaleForTest(1.0); }
    void cleanup() { KLiteStyle::setDpiScaleForTest(0); }

    void stateColours_data();
    void stateColours();
    void flatSizeHint_data();
    void flatSizeHint();
    void flatIconAndText_data();
    void flatIconAndText();
    void linkButtonText();
    void checkBoxClickAgainstSetChecked();
    void iconButtonPictures_data();
    void iconButtonPictures();
    void dpiScaledForms();
};

void TestKitButtons::stateColours_data()
{
    // Only the index travels through the test data, because a ColourRow with its std::function
    // members is not a registered meta type.
    QTest::addColumn<int>("row");
    for (int row = 0; row < colourRows().size(); ++row)
        QTest::newRow(colourRows().at(row).name) << row;
}

void TestKitButtons::stateColours()
{
    QFETCH(int, row);
    const ColourRow &entry = colourRows().at(row);
    QImage image;
    // The setups take different button types, so each branch builds its own button. The state is
    // set after the setup and before the picture, which paints whatever state the button is in.
    if (entry.flat) {
        KEasyFlatButton button;
        entry.flatSetup(button);
        putInState(button, entry.state);
        image = picture(button);
    } else {
        KIconLinkBtn button;
        entry.linkSetup(button);
        putInState(button, entry.state);
        image = picture(button);
    }
    QCOMPARE(image.pixelColor(entry.at), entry.expected);
}

void TestKitButtons::flatSizeHint_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("withIcon");
    QTest::addColumn<bool>("withRightIcon");
    QTest::addColumn<int>("position");
    QTest::addColumn<QMargins>("margins");

    const QMargins none;
    // Without an icon the 16 pixels of its width are still part of the hint; only the icon spacing
    // is dropped.
    QTest::newRow("text only still counts the icon width")
        << "Share" << false << false << 0 << none;
    QTest::newRow("text and icon") << "Share" << true << false << 0 << none;
    QTest::newRow("icon on the right") << "Share" << true << false << 1 << none;
    QTest::newRow("right icon") << "Share" << true << true << 0 << none;
    QTest::newRow("margins") << "Share" << true << false << 0 << QMargins(3, 4, 5, 6);
    QTest::newRow("no text: icon and margins") << "" << true << false << 0 << QMargins(3, 4, 5, 6);
}

void TestKitButtons::flatSizeHint()
{
    QFETCH(QString, text);
    QFETCH(bool, withIcon);
    QFETCH(bool, withRightIcon);
    QFETCH(int, position);
    QFETCH(QMargins, margins);

    // Every size set here is a different number, except that 6 is also a margin, so a wrong term
    // in the hint shows up as a wrong total.
    KEasyFlatButton button;
    button.setText(text);
    button.setIconSize(QSize(16, 14));
    button.setIconSpacing(6);
    button.setIconPosition(position);
    button.setContentsMargins(margins);
    if (withIcon)
        button.setIcon(QIcon(solid(red)));
    if (withRightIcon) {
        button.setRightIcon(QIcon(solid(blue)));
        button.setRightIconSize(QSize(10, 40));
        button.setRightIconSpacing(4);
    }

    const QSize textSize = button.fontMetrics().size(Qt::TextSingleLine, text);
    QSize expected;
    if (text.isEmpty()) {
        // An empty text leaves only icon and margins. With margins 3, 4, 5, 6 that is 16 + 3 + 5 =
        // 24 wide and 14 + 4 + 6 = 24 high.
        expected
            = QSize(16 + margins.left() + margins.right(), 14 + margins.top() + margins.bottom());
    } else {
        // The icon width 16 counts in any case, its spacing 6 only with an icon. The right icon
        // adds 14, its width 10 plus its spacing 4. With both icons and no margins the width is
        // the text plus 36.
        const int width = textSize.width() + margins.left() + margins.right() + 16
            + (withIcon ? 6 : 0) + (withRightIcon ? 14 : 0);
        // The tallest element decides the height, it is not a sum: the right icon's 40 wins over
        // the icon's 14 and the text's height.
        const int height = margins.top() + margins.bottom()
            + qMax(withRightIcon ? 40 : 0, qMax(14, textSize.height()));
        expected = QSize(width, height);
    }
    QCOMPARE(button.sizeHint(), expected);

    // Position 2 has no layout, so a button with text answers with an invalid size. The row
    // without text is left out of this check.
    button.setIconPosition(2);
    if (!text.isEmpty())
        QCOMPARE(button.sizeHint(), QSize(-1, -1));
}

void TestKitButtons::flatIconAndText_data()
{
    QTest::addColumn<int>("position");
    QTest::addColumn<bool>("iconShown");
    QTest::addColumn<bool>("textShown");

    QTest::newRow("icon left") << 0 << true << true;
    QTest::newRow("icon right") << 1 << true << true;
    // The right icon does not depend on the position, so it is the one element still drawn here.
    QTest::newRow("position 2 lays out neither") << 2 << false << false;
}

void TestKitButtons::flatIconAndText()
{
    QFETCH(int, position);
    QFETCH(bool, iconShown);
    QFETCH(bool, textShown);

    KEasyFlatButton button;
    button.setText(QStringLiteral("WWWW"));
    button.setIcon(QIcon(solid(red)));
    button.setIconSize(QSize(16, 16));
    button.setIconPosition(position);
    button.setTextColor(blue);
    button.setBackgroundColor(Qt::white);
    button.setRightIcon(QIcon(solid(green, QSize(8, 8))));
    button.setRightIconSize(QSize(8, 8));

    // Each element is found in the picture; the content is centred, so sizes come from the hint.
    const QImage image = picture(button, QSize(120, 40));
    QCOMPARE(hasColour(image, red), iconShown);
    QCOMPARE(hasColour(image, green), true);
    // Glyph edges blend blue into the white background, so the text is found by thresholds. White
    // fails on its red part, and the red and green icons fail on their blue part.
    bool textFound = false;
    for (int y = 0; y < image.height() && !textFound; ++y)
        for (int x = 0; x < image.width() && !textFound; ++x)
            textFound = image.pixelColor(x, y).blue() > 128 && image.pixelColor(x, y).red() < 128
                && image.pixelColor(x, y).green() < 128;
    QCOMPARE(textFound, textShown);

    if (iconShown) {
        // The icon sits on its own side of the text.
        const QSize hint = button.sizeHint();
        const int left = (120 - hint.width()) / 2;
        const int iconX = position == 0 ? left + 2 : left + hint.width() - 8 - 3;
        QCOMPARE(image.pixelColor(iconX, 20), red);
    }
}

void TestKitButtons::linkButtonText()
{
    // Without a text colour the text paints white; without icon and text only the background.
    KIconLinkBtn button;
    button.setBackgroundColor(red);
    QImage image = picture(button);
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            QCOMPARE(image.pixelColor(x, y), red);

    button.setText(QStringLiteral("WWW"));
    QVERIFY(hasColour(picture(button), Qt::white));

    QFontMetrics metrics(button.font());
    // The hint gives only a width; the height of -1 leaves that dimension open.
    QCOMPARE(button.sizeHint(), QSize(metrics.horizontalAdvance(QStringLiteral("WWW")), -1));
    button.setIcon(QIcon(solid(blue)));
    button.setIconSize(QSize(16, 16));
    button.setIconMargin(3);
    button.setIconSpacing(5);
    // 24 is the margin 3 plus the icon 16 plus the spacing 5.
    QCOMPARE(button.sizeHint().width(), metrics.horizontalAdvance(QStringLiteral("WWW")) + 24);
    // The icon column starts after the margin.
    image = picture(button, QSize(80, 20));
    // Both edges of the icon are pinned: columns 0 to 2 are margin, 3 to 18 hold the 16 icon
    // columns, and 19 is already spacing in the background colour.
    QCOMPARE(image.pixelColor(2, 10), red);
    QCOMPARE(image.pixelColor(3, 10), blue);
    QCOMPARE(image.pixelColor(18, 10), blue);
    QCOMPARE(image.pixelColor(19, 10), red);
}

void TestKitButtons::checkBoxClickAgainstSetChecked()
{
    // Copies of a QIcon share its cache key, so equal keys prove which of the two icons the box
    // shows without drawing it.
    const QIcon unchecked(solid(red));
    const QIcon checked(solid(green));
    KCheckBoxBtn box;
    box.resize(40, 20);
    box.setIconSize(QSize(16, 16));
    box.setIcons(unchecked, checked);
    QSignalSpy clicks(&box, &KCheckBoxBtn::checkClicked);
    QCOMPARE(box.icon().cacheKey(), unchecked.cacheKey());

    // A change made by code swaps the icon but emits nothing; checkClicked is kept for the user's
    // clicks.
    box.setChecked(true);
    QCOMPARE(box.icon().cacheKey(), checked.cacheKey());
    QCOMPARE(clicks.count(), 0);

    // The box is checked at this point, so the click turns it off, and the signal carries the new
    // state, false. takeFirst() empties the spy, so the second click is read from a fresh list.
    QTest::mouseClick(&box, Qt::LeftButton);
    QCOMPARE(clicks.count(), 1);
    QCOMPARE(clicks.takeFirst().at(0).toBool(), false);
    QCOMPARE(box.icon().cacheKey(), unchecked.cacheKey());

    QTest::mouseClick(&box, Qt::LeftButton);
    QCOMPARE(clicks.takeFirst().at(0).toBool(), true);
    QVERIFY(box.isChecked());
}

void TestKitButtons::iconButtonPictures_data()
{
    QTest::addColumn<qreal>("scale");
    QTest::addColumn<int>("state");
    QTest::addColumn<QColor>("expected");

    // Each state runs at both scales, with the scale in the row's name, for example "hover at 2".
    for (const qreal scale : { 1.0, 2.0 }) {
        const QByteArray at = " at " + QByteArray::number(scale);
        QTest::newRow("normal" + at) << scale << int(Normal) << red;
        QTest::newRow("hover" + at) << scale << int(Hover) << green;
        QTest::newRow("pressed" + at) << scale << int(Pressed) << blue;
        QTest::newRow("disabled shows the normal picture" + at) << scale << int(Disabled) << red;
    }
}

void TestKitButtons::iconButtonPictures()
{
    QFETCH(qreal, scale);
    QFETCH(int, state);
    QFETCH(QColor, expected);

    // Replaces the scale from init() before the button exists, so the button never sees the old
    // one.
    KLiteStyle::setDpiScaleForTest(scale);
    KEasyFlatIconButton button;
    button.setIcons(solid(red), solid(green), solid(blue));
    putInState(button, state);
    // At scale 1 the picture is centred at its own size; otherwise it fills the button.
    const QImage image = picture(button, QSize(24, 24));
    QCOMPARE(image.pixelColor(12, 12), expected);
    // At scale 1 the 16 x 16 picture leaves a border of 4 pixels in the 24 x 24 button, so the
    // corner shows the window. At scale 2 the corner belongs to the picture.
    QCOMPARE(image.pixelColor(0, 0), scale == 1.0 ? windowColour : expected);
}

void TestKitButtons::dpiScaledForms()
{
    KLiteStyle::setDpiScaleForTest(1.5);
    QCOMPARE(KLiteStyle::dpi(), 1.5);
    // Integer forms drop the fraction: 7 * 1.5 = 10.5 gives 10, while the floating-point form
    // keeps 10.5.
    QCOMPARE(KLiteStyle::dpiScaled(7), 10);
    QCOMPARE(KLiteStyle::dpiScaled(7.0), 10.5);
    QCOMPARE(KLiteStyle::dpiScaled(QSize(7, 3)), QSize(10, 4));
    // -3 * 1.5 = -4.5 becomes -4, so the fraction is cut towards zero, not rounded down.
    QCOMPARE(KLiteStyle::dpiScaled(QPoint(-3, 5)), QPoint(-4, 7));
    // Position and size are scaled each on its own: the width 7 gives 10. Scaling the edges 1 and
    // 8 instead would give 1 and 12, a width of 11.
    QCOMPARE(KLiteStyle::dpiScaled(QRect(1, 3, 7, 9)), QRect(1, 4, 10, 13));
    QCOMPARE(KLiteStyle::dpiScaled(QMargins(24, 16, 24, 0)), QMargins(36, 24, 36, 0));
    QCOMPARE(KLiteStyle::dpiScaledSize(7, 3), QSize(10, 4));
}

QTEST_MAIN(TestKitButtons)
#include "tst_kitbuttons.moc"
