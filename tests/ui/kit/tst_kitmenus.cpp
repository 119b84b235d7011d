/*
 * Checks the menu parts of the kit: the list that tells single from double clicks, the menu opened
 * at an anchor, the rows shown in menus and the scroll bar style. Clicks and menu closings are
 * played through real event loops, so those tests depend on timers. Rows and scroll bars are drawn
 * to images, where elements are found by their colour, and the slider is measured by asking the
 * style directly. Display scale and theme are shared by the whole process, so cleanup() resets
 * both after each data row.
 */
#include "ui/kit/kactionwidget.h"
#include "ui/kit/kcheckactionwidget.h"
#include "ui/kit/kfitclicklistwidget.h"
#include "ui/kit/kscrollbarstyle.h"
#include "ui/kit/kseparatoractionwidget.h"
#include "ui/kit/ksharemenu.h"

#include "zeqlite/kdrawhelper.h"
#include "zeqlite/klitestyle.h"

#include <QApplication>
#include <QScrollBar>
#include <QStyleOptionSlider>
#include <QTimer>
#include <QWidgetAction>
#include <QtMath>
#include <QtTest>

// Lets the item pointers carried by the list's signals be stored in a QSignalSpy and read back
// with value().
Q_DECLARE_METATYPE(QListWidgetItem *)

namespace {

QPixmap solid(const QColor &colour)
{
    QPixmap pixmap(16, 16);
    pixmap.fill(colour);
    return pixmap;
}

// The leftmost column holding a pixel of the colour, or -1.
int leftmostColumn(const QImage &image, const std::function<bool(const QColor &)> &match)
{
    // Columns form the outer loop, so the first hit is the leftmost one whatever its row.
    for (int x = 0; x < image.width(); ++x)
        for (int y = 0; y < image.height(); ++y)
            if (match(image.pixelColor(x, y)))
                return x;
    return -1;
}

} // namespace

class TestKitMenus : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { qRegisterMetaType<QListWidgetItem *>(); }
    void init() { KLiteStyle::setDpiScaleForTest(1.0); }
    void cleanup()
    {
        // Runs also after a failed check, which leaves the test function early, so no scale or
        // theme reaches the next test.
        KLiteStyle::setDpiScaleForTest(0);
        KDrawHelper::clearTheme();
    }

    void singleAgainstDoubleClick();
    void anchorSwallow();
    void rowLayout();
    void rowSizeHint();
    void checkRowAndSeparator();
    void sliderLength_data();
    void sliderLength();
    void scrollBarPainting_data();
    void scrollBarPainting();
};

void TestKitMenus::singleAgainstDoubleClick()
{
    KFitClickListWidget list;
    list.addItem(QStringLiteral("first"));
    list.addItem(QStringLiteral("second"));
    list.resize(200, 200);
    list.show();
    QVERIFY(QTest::qWaitForWindowExposed(&list));
    QSignalSpy single(&list, &KFitClickListWidget::sigListItemClick);
    QSignalSpy twice(&list, &KFitClickListWidget::sigListItemDoubleClick);
    // Item views receive their mouse events on the viewport, and visualItemRect() is in the
    // viewport's coordinates.
    const QPoint onFirst = list.visualItemRect(list.item(0)).center();

    QTest::mouseClick(list.viewport(), Qt::LeftButton, Qt::NoModifier, onFirst);
    // The click is not reported at once: the list first has to wait whether a second one follows.
    // Three double-click intervals leave a slow machine some room.
    QCOMPARE(single.count(), 0);
    QVERIFY(single.wait(QApplication::doubleClickInterval() * 3));
    QCOMPARE(single.takeFirst().at(0).value<QListWidgetItem *>(), list.item(0));

    // The first click starts a pending single click, which the double click has to cancel.
    // takeFirst() above has emptied the spy, so a count of 0 at the end is conclusive.
    QTest::mouseClick(list.viewport(), Qt::LeftButton, Qt::NoModifier, onFirst);
    QTest::mouseDClick(list.viewport(), Qt::LeftButton, Qt::NoModifier, onFirst);
    QCOMPARE(twice.count(), 1);
    QCOMPARE(twice.at(0).at(0).value<QListWidgetItem *>(), list.item(0));
    // Proves that no single click is reported once the double-click time is over.
    QTest::qWait(QApplication::doubleClickInterval() * 2);
    QCOMPARE(single.count(), 0);

    // A click beside the rows reports no item.
    QTest::mouseClick(list.viewport(), Qt::LeftButton, Qt::NoModifier, QPoint(100, 190));
    QVERIFY(single.wait(QApplication::doubleClickInterval() * 3));
    QCOMPARE(single.takeFirst().at(0).value<QListWidgetItem *>(), nullptr);
}

void TestKitMenus::anchorSwallow()
{
    KShareMenu menu;
    menu.addAction(QStringLiteral("View"));
    int shows = 0;
    // aboutToShow counts the real openings. The return value cannot tell them apart, since a menu
    // closed without a choice gives nullptr just like a swallowed request.
    connect(&menu, &QMenu::aboutToShow, this, [&] { ++shows; });
    const QRect anchor(50, 50, 80, 24);
    const QPoint below(50, 80);

    // Closed by a click on the anchor: the open request of that same click is swallowed once.
    QTimer::singleShot(50, &menu, [&] {
        QCursor::setPos(anchor.center());
        menu.hide();
    });
    QCOMPARE(menu.execAtAnchor(below, anchor), nullptr);
    QCOMPARE(shows, 1);
    // Returns without opening, so it needs no timer.
    QCOMPARE(menu.execAtAnchor(below, anchor), nullptr);
    QCOMPARE(shows, 1);

    // The next click opens it again; closed elsewhere, it opens at once after.
    QTimer::singleShot(50, &menu, [&] {
        QCursor::setPos(QPoint(400, 400));
        menu.hide();
    });
    menu.execAtAnchor(below, anchor);
    QCOMPARE(shows, 2);
    // Only ends the blocking call below. The pointer still rests at (400, 400), away from the
    // anchor.
    QTimer::singleShot(50, &menu, [&] { menu.hide(); });
    menu.execAtAnchor(below, anchor);
    QCOMPARE(shows, 3);

    QWidgetAction *separator = menu.addSeparatorAction();
    QVERIFY(qobject_cast<KSeparatorActionWidget *>(separator->defaultWidget()));
    QVERIFY(menu.actions().contains(separator));
}

void TestKitMenus::rowLayout()
{
    // Without a leading icon the text still starts after the icon's place.
    const auto isText = [](const QColor &c) { return c.blue() > 150 && c.red() < 100; };
    // The icon is a solid block and can be matched exactly; text has blended edges and needs the
    // thresholds above.
    const auto isIcon = [](const QColor &c) { return c == QColor(Qt::red); };
    KActionWidget row;
    row.resize(200, 30);
    row.setText(QStringLiteral("Anyone with the link"));
    row.setTextColor(QColor(0, 0, 255));
    // An invalid colour must leave the blue in place, as isText finds only blue text.
    row.setTextColor(QColor());
    QImage image = row.grab().toImage();
    const int textStart = leftmostColumn(image, isText);
    // 8 pixels of padding, the icon's 16 and a gap of 6: the text may not start before column 30.
    QVERIFY2(textStart >= 8 + 16 + 6, qPrintable(QString::number(textStart)));

    row.setIcon(QIcon(solid(Qt::red)));
    image = row.grab().toImage();
    QCOMPARE(leftmostColumn(image, isIcon), 8);
    // Adding the icon fills the place kept for it and does not move the text.
    QCOMPARE(leftmostColumn(image, isText), textStart);

    row.setSecondIcon(QIcon(solid(Qt::green)));
    image = row.grab().toImage();
    // The second icon takes over column 30, where the text's place began, and pushes the text on
    // by its width 16 and a gap of 4, to column 50 or later.
    QCOMPARE(leftmostColumn(image, [](const QColor &c) { return c == QColor(Qt::green); }), 30);
    QVERIFY(leftmostColumn(image, isText) >= 30 + 16 + 4);
    QCOMPARE(row.text(), QStringLiteral("Anyone with the link"));
}

void TestKitMenus::rowSizeHint()
{
    KActionWidget row;
    // An empty row is as wide as the padding of 8 on both sides, the gap 6 and the icon's place
    // 16, together 38.
    QCOMPARE(row.sizeHint(), QSize(8 + 8 + 6 + 16, 30));
    row.setText(QStringLiteral("Edit"));
    QFont font = row.font();
    font.setPixelSize(12);
    // Text widths are fractional, so the hint is rounded up; rounding down could leave the text a
    // fraction too little room.
    const int withText = 38 + qCeil(QFontMetricsF(font).horizontalAdvance(QStringLiteral("Edit")));
    QCOMPARE(row.sizeHint().width(), withText);
    row.setSecondIcon(QIcon(solid(Qt::green)));
    QCOMPARE(row.sizeHint().width(), withText + 4 + 16);

    // At its hinted width the row shows its text whole.
    KActionWidget whole;
    whole.setText(QStringLiteral("Anyone with the link"));
    whole.setTextColor(QColor(0, 0, 255));
    // If the hinted width were too small, the text would be cut and the picture would differ from
    // the same part of a row 40 pixels wider.
    whole.resize(whole.sizeHint());
    KActionWidget longer;
    longer.setText(QStringLiteral("Anyone with the link"));
    longer.setTextColor(QColor(0, 0, 255));
    longer.resize(whole.sizeHint() + QSize(40, 0));
    QCOMPARE(whole.grab().toImage(), longer.grab().toImage().copy(whole.rect()));

    // The scale is changed before a new row is made; the empty row's 38 x 30 then doubles to 76 x
    // 60.
    KLiteStyle::setDpiScaleForTest(2.0);
    KActionWidget scaled;
    QCOMPARE(scaled.sizeHint(), QSize(2 * 38, 60));
}

void TestKitMenus::checkRowAndSeparator()
{
    const QIcon unchecked(solid(Qt::red));
    const QIcon checked(solid(Qt::green));
    KCheckActionWidget row;
    row.resize(100, 30);
    row.setCheckIcons(unchecked, checked);
    // (12, 15) lies within the check icon's place at the left of the row, at half its height.
    QCOMPARE(row.grab().toImage().pixelColor(12, 15), QColor(Qt::red));
    row.setChecked(true);
    QCOMPARE(row.grab().toImage().pixelColor(12, 15), QColor(Qt::green));
    QVERIFY(row.isChecked());

    KSeparatorActionWidget separator;
    QCOMPARE(separator.sizeHint(), QSize(1, 5));
    separator.resize(40, 5);
    const QImage line = separator.grab().toImage();
    // The line lies in row 2, the middle of the 5, and starts some way in from the left, so both
    // (10, 0) and (1, 2) stay clear of it.
    QCOMPARE(line.pixelColor(10, 2), QColor(240, 240, 240));
    QVERIFY(line.pixelColor(10, 0) != QColor(240, 240, 240));
    QVERIFY(line.pixelColor(1, 2) != QColor(240, 240, 240));
}

void TestKitMenus::sliderLength_data()
{
    QTest::addColumn<int>("track");
    QTest::addColumn<int>("maximum");
    // Content height as a multiple of the track; 0 means that the style is asked without a widget.
    QTest::addColumn<int>("contentTimes");
    QTest::addColumn<int>("expected");

    QTest::newRow("two thirds of the track") << 300 << 100 << 0 << 200;
    // 2 * 300 / 9 = 66.7, cut to 66.
    QTest::newRow("content three times the track: 2L/9") << 300 << 100 << 3 << 66;
    // The same formula gives 2 * 60 / 9 = 13, which is raised to the minimum of 30.
    QTest::newRow("not below the minimum") << 60 << 100 << 3 << 30;
    QTest::newRow("range 0: the whole track") << 300 << 0 << 0 << 300;
    QTest::newRow("a huge range: the minimum") << 300 << 0x40000000 << 0 << 30;
    // Here even the minimum of 30 is too long, so the track's length of 20 has the last word.
    QTest::newRow("never longer than the track") << 20 << 10 << 0 << 20;
}

void TestKitMenus::sliderLength()
{
    QFETCH(int, track);
    QFETCH(int, maximum);
    QFETCH(int, contentTimes);
    QFETCH(int, expected);

    KScrollBarStyle style(nullptr, 6);
    KFitClickListWidget list;
    list.setUniformItemSizes(true);
    list.resize(100, track);
    // Each item is as high as the track, so the content is exactly contentTimes tracks high. An
    // item made with the list as parent is added to it and owned by it.
    for (int row = 0; row < contentTimes; ++row) {
        auto *item = new QListWidgetItem(QStringLiteral("row"), &list);
        item->setSizeHint(QSize(50, track));
    }
    // The list is never shown, so its layout is forced; otherwise it could still be pending when
    // the style measures the content.
    list.doItemsLayout();

    QStyleOptionSlider option;
    option.orientation = Qt::Vertical;
    option.rect = QRect(0, 0, 6, track);
    option.minimum = 0;
    option.maximum = maximum;
    option.sliderPosition = 0;
    const QWidget *widget = contentTimes ? list.verticalScrollBar() : nullptr;
    const QRect slider
        = style.subControlRect(QStyle::CC_ScrollBar, &option, QStyle::SC_ScrollBarSlider, widget);
    QCOMPARE(slider.height(), expected);
    QCOMPARE(slider.width(), 6);

    // At the end of the range the slider touches the track's end; the pages fill the rest.
    option.sliderPosition = maximum;
    const QRect atEnd
        = style.subControlRect(QStyle::CC_ScrollBar, &option, QStyle::SC_ScrollBarSlider, widget);
    // QRect::bottom() is the last row inside, so a slider touching the end of a track of 300 gives
    // 299.
    QCOMPARE(atEnd.bottom(), track - 1);
    const QRect before
        = style.subControlRect(QStyle::CC_ScrollBar, &option, QStyle::SC_ScrollBarSubPage, widget);
    QCOMPARE(before.height(), track - expected);
    // The style has no arrow buttons, so slider and pages share the whole track.
    QVERIFY(style.subControlRect(QStyle::CC_ScrollBar, &option, QStyle::SC_ScrollBarAddLine, widget)
                .isEmpty());
}

void TestKitMenus::scrollBarPainting_data()
{
    QTest::addColumn<bool>("themed");
    // The expected value without a theme is 255 - 38 = 217 in each channel.
    QTest::addColumn<QColor>("handle");
    // Black at alpha 38 over the white track.
    QTest::newRow("built-in colours") << false << QColor(217, 217, 217);
    QTest::newRow("theme colours") << true << QColor(10, 120, 200);
}

void TestKitMenus::scrollBarPainting()
{
    QFETCH(bool, themed);
    QFETCH(QColor, handle);

    if (themed)
        KDrawHelper::setThemeValue(
            QStringLiteral("HomedeckScrollBar"), KDrawHelper::Prop_Content, handle);
    KScrollBarStyle style(nullptr, 6);
    QScrollBar bar(Qt::Vertical);
    // setStyle() does not take ownership. The style is declared before the bar, so it is destroyed
    // after it.
    bar.setStyle(&style);
    bar.setRange(0, 100);
    bar.resize(6, 300);
    QCOMPARE(bar.sizeHint().width(), 6);
    // The metric is smaller than the bar: the bar itself asks for the full 6 pixels given to the
    // style.
    QCOMPARE(style.pixelMetric(QStyle::PM_ScrollBarExtent), 2);
    QCOMPARE(style.styleHint(QStyle::SH_ScrollBar_ContextMenu), 0);

    const QImage image = bar.grab().toImage();
    // At value 0 the handle sits at the top of the track, so row 100 falls on it and row 280 on
    // the bare track.
    QCOMPARE(image.pixelColor(3, 100), handle);
    QCOMPARE(image.pixelColor(3, 280), QColor(Qt::white));
    // The alpha of 10 is ignored: the track comes out in full green, not as a faint tint over
    // white.
    style.setTrackColor(QColor(0, 255, 0, 10));
    QCOMPARE(bar.grab().toImage().pixelColor(3, 280), QColor(0, 255, 0));
}

QTEST_MAIN(TestKitMenus)
#include "tst_kitmenus.moc"
