/*
 * Checks the frame parts of the dialogs: dragging by the title strip, the head with its buttons,
 * the painted shadow border and two small panels. Mouse input for the drag is sent straight to the
 * dialog in global coordinates, and the allowed positions are worked out from the area of the
 * screens present. The head is checked before and after it is shown, because its children are
 * built only then. The shadow is judged by the alpha of single pixels. All sizes hold for the
 * display scale of 1 set in init().
 */
#include "ui/kit/keasyflaticonbutton.h"
#include "ui/kit/keasyuidragtitledlg.h"
#include "ui/kit/keasyuiheadwidget.h"
#include "ui/kit/kextendbackgroundwidget.h"
#include "ui/kit/kshareloadingwidget.h"
#include "ui/kit/kshareshadowborder.h"

#include "zeqlite/klitestyle.h"
#include "zeqlite/kmovielabel.h"

#include <QGuiApplication>
#include <QLabel>
#include <QMouseEvent>
#include <QMovie>
#include <QScreen>
#include <QtTest>

namespace {

// The local position is worked out from where the widget is at the time of sending, so each event
// fits a dialog that has already moved. As in real input, a move names no button of its own but
// reports the left one as held. sendEvent() returns after the event is handled, so pos() can be
// read at once.
void sendMouse(QWidget *widget, QEvent::Type type, const QPoint &global)
{
    const Qt::MouseButtons buttons
        = type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton;
    QMouseEvent event(type, widget->mapFromGlobal(global), global,
        type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton, buttons, Qt::NoModifier);
    QApplication::sendEvent(widget, &event);
}

QRect screens()
{
    // The bounding rectangle of all available areas. With screens of different sizes it also
    // covers gaps that belong to no screen.
    QRect area = QGuiApplication::primaryScreen()->availableGeometry();
    for (const QScreen *screen : QGuiApplication::screens())
        area = area.united(screen->availableGeometry());
    return area;
}

int alphaAt(const QImage &image, int x, int y)
{
    return qAlpha(image.pixel(x, y));
}

} // namespace

class TestKitFrames : public QObject
{
    Q_OBJECT

private slots:
    void init() { KLiteStyle::setDpiScaleForTest(1.0); }
    void cleanup() { KLiteStyle::setDpiScaleForTest(0); }

    void dragClamps_data();
    void dragClamps();
    void lateHead();
    void headSignals();
    void shadowOpacityAndShortBand_data();
    void shadowOpacityAndShortBand();
    void panels();
};

void TestKitFrames::dragClamps_data()
{
    // Offsets from the screens' area: the dialog is 300 x 200 at (100, 100), pressed at
    // (50, 20) of its own; the target is where the pointer moves minus that offset.
    QTest::addColumn<QPoint>("press");
    // Where the dialog's top left corner would go if nothing held it back.
    QTest::addColumn<QPoint>("target");
    QTest::addColumn<QPoint>("expected");

    const QRect a = screens();
    QTest::newRow("inside") << QPoint(50, 20) << QPoint(a.left() + 200, a.top() + 150)
                            << QPoint(a.left() + 200, a.top() + 150);
    // x stays 500 pixels left of the area, although the far left row below stops a dialog 300 wide
    // at 264. Pinning y to the top does not limit x as well.
    QTest::newRow("above the top pins y, keeps x") << QPoint(50,
        20) << QPoint(a.left() - 500, a.top() - 40) << QPoint(a.left() - 500, a.top());
    // With a.bottom() at 1079 the dialog stops at y = 1031.
    QTest::newRow("below the bottom keeps the title strip") << QPoint(50,
        20) << QPoint(a.left() + 10, a.bottom() + 100) << QPoint(a.left() + 10, a.bottom() - 48);
    // The limit follows from the width: at x = a.left() - 264 the dialog's last 36 columns are
    // still inside.
    QTest::newRow("far left leaves 36 pixels")
        << QPoint(50, 20) << QPoint(a.left() - 1000, a.top() + 100)
        << QPoint(a.left() - 300 + 36, a.top() + 100);
    QTest::newRow("far right leaves 10 pixels")
        << QPoint(50, 20) << QPoint(a.right() + 400, a.top() + 100)
        << QPoint(a.right() - 10, a.top() + 100);
    // Row 48 is the first below the strip, so the press starts no drag and the dialog stays at its
    // starting place (100, 100).
    QTest::newRow("below the title strip does not drag")
        << QPoint(50, 48) << QPoint(a.left() + 300, a.top() + 300) << QPoint(100, 100);
}

void TestKitFrames::dragClamps()
{
    QFETCH(QPoint, press);
    QFETCH(QPoint, target);
    QFETCH(QPoint, expected);

    KEasyUiDragTitleDlg dialog;
    // Without a window frame pos() is also the corner of the client area, so the press position
    // can be computed from it.
    dialog.setWindowFlags(Qt::Dialog | Qt::FramelessWindowHint);
    dialog.setFixedSize(300, 200);
    dialog.move(100, 100);
    const QPoint pressAt = QPoint(100, 100) + press;
    sendMouse(&dialog, QEvent::MouseButtonPress, pressAt);
    // Adding the press offset to the target keeps the pointer at the same spot of the dialog, so
    // an unhindered drag ends exactly at the target.
    sendMouse(&dialog, QEvent::MouseMove, target + press);
    QCOMPARE(dialog.pos(), expected);

    sendMouse(&dialog, QEvent::MouseButtonRelease, target + press);
    const QPoint resting = dialog.pos();
    // This move still reports the left button as held, so only the release handled before can keep
    // the dialog from following it.
    sendMouse(&dialog, QEvent::MouseMove, target + press + QPoint(5, 5));
    QCOMPARE(dialog.pos(), resting);
}

void TestKitFrames::lateHead()
{
    KEasyUiHeadWidget head;
    head.setTitle(QStringLiteral("Share"));
    head.setBackBtnVisible(true);
    // Title and back button were set before any child existed, so the head has to remember them
    // until it is shown.
    QVERIFY(head.findChildren<QWidget *>().isEmpty());

    head.show();
    // The checks rely on the order of the child list: the title is the second label, the back
    // button the first picture button.
    const QList<QLabel *> labels = head.findChildren<QLabel *>();
    QCOMPARE(labels.size(), 2);
    QCOMPARE(labels.at(1)->text(), QStringLiteral("Share"));
    QCOMPARE(head.height(), 48);
    const QList<KEasyFlatIconButton *> pictureButtons = head.findChildren<KEasyFlatIconButton *>();
    QCOMPARE(pictureButtons.size(), 2);
    QVERIFY(pictureButtons.at(0)->isVisible());
    QVERIFY(!pictureButtons.at(0)->icon().isNull());

    // Later changes reach the built children; showing again builds nothing more.
    head.setBackBtnVisible(false);
    QVERIFY(!pictureButtons.at(0)->isVisible());
    head.setTitle(QStringLiteral("Again"));
    QCOMPARE(labels.at(1)->text(), QStringLiteral("Again"));
    head.hide();
    head.show();
    QCOMPARE(head.findChildren<QLabel *>().size(), 2);
}

void TestKitFrames::headSignals()
{
    KEasyUiHeadWidget head;
    head.setBackBtnVisible(true);
    head.resize(400, 48);
    head.show();
    QVERIFY(QTest::qWaitForWindowExposed(&head));
    QSignalSpy back(&head, &KEasyUiHeadWidget::backBtnClicked);
    QSignalSpy close(&head, &KEasyUiHeadWidget::closeBtnClicked);
    QSignalSpy feedback(&head, &KEasyUiHeadWidget::feedBackBtnClicked);
    const QList<QAbstractButton *> buttons = head.findChildren<QAbstractButton *>();
    QCOMPARE(buttons.size(), 3);
    // One click per button and one count per signal: two buttons wired to the same signal would
    // give a count of 2 and leave another at 0.
    for (QAbstractButton *button : buttons)
        QTest::mouseClick(button, Qt::LeftButton);
    QCOMPARE(back.count(), 1);
    QCOMPARE(close.count(), 1);
    QCOMPARE(feedback.count(), 1);
}

void TestKitFrames::shadowOpacityAndShortBand_data()
{
    QTest::addColumn<qreal>("opacity");
    QTest::addColumn<int>("height");
    QTest::addColumn<bool>("leftBand");

    // A height of 2w + 3 + 20 leaves the side bands 20 pixels long, shorter than 30.
    QTest::newRow("full opacity") << 1.0 << 120 << true;
    QTest::newRow("opacity 0") << 0.0 << 120 << false;
    QTest::newRow("short side bands") << 1.0 << 43 << false;
}

void TestKitFrames::shadowOpacityAndShortBand()
{
    QFETCH(qreal, opacity);
    QFETCH(int, height);
    QFETCH(bool, leftBand);

    const int width = 10;
    QWidget host;
    // The shadow surrounds the host by its width on every side, so the host is 20 pixels smaller
    // both ways and its rectangle starts at (10, 10) in the picture.
    host.resize(200 - 2 * width, height - 2 * width);
    KShareShadowBorder shadow(nullptr, &host, false, width);
    shadow.resize(200, height);
    KStyleOptionShadowBorder values;
    values.opacity = opacity;
    values.frame = true;
    shadow.setOptionValues(values);
    // This format keeps the alpha channel, which alphaAt() needs to tell a faint shadow from
    // nothing.
    const QImage image = shadow.grab().toImage().convertToFormat(QImage::Format_ARGB32);

    QCOMPARE(alphaAt(image, 5, height / 2) > 0, leftBand);
    // The top band (180 long) and the corners follow the opacity alone.
    QCOMPARE(alphaAt(image, 100, 5) > 0, opacity > 0);
    // The corner pixel next to the host, where the corner's shadow must be visible; the outermost
    // column checked next has faded to nothing.
    QCOMPARE(alphaAt(image, width - 1, width - 1) > 0, opacity > 0);
    QCOMPARE(alphaAt(image, 0, height / 2), 0);
    // The frame runs along the host's rectangle whatever the opacity.
    QCOMPARE(image.pixelColor(width, height / 2), QColor(222, 222, 224));
    QCOMPARE(image.pixelColor(100, width), QColor(222, 222, 224));
    // Inside the frame the border paints nothing, so the host would not be covered.
    QCOMPARE(alphaAt(image, 100, height / 2), 0);
}

void TestKitFrames::panels()
{
    KExtendBackGroundWidget panel;
    panel.resize(60, 40);
    const QImage image = panel.grab().toImage();
    QCOMPARE(image.pixelColor(30, 20), QColor(QStringLiteral("#F7F7F7")));

    KShareLoadingWidget loading;
    const KMovieLabel *label = loading.findChild<KMovieLabel *>();
    QVERIFY(label);
    QVERIFY(label->animation());
    // More than one frame proves that the animation was really loaded; a missing one would have
    // none.
    QVERIFY(label->animation()->frameCount() > 1);
    QCOMPARE(label->size(), QSize(32, 32));
}

QTEST_MAIN(TestKitFrames)
#include "tst_kitframes.moc"
