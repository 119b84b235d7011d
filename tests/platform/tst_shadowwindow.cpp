#include "zeqlite/kliteshadowbordertoframelesswindow.h"

#include "support/dialogfixtures.h"

#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QVBoxLayout>
#include <QtTest>

#include <xcb/xcb.h>

#include <cstdlib>
#include <memory>
#include <vector>

namespace {

const int cornerRadius = 4;
const int shadowWidth = 20;
// Where a pooled dialog is shown before its first use.
const QPoint offScreenPlace(-20000, -20000);

void paintHostFill(QPainter &painter, const QRect &rect, int radius, bool)
{
    painter.setPen(Qt::NoPen);
    painter.setBrush(Qt::white);
    painter.drawRoundedRect(rect, radius, radius, Qt::AbsoluteSize);
}

// The window's picture drawn ring by ring on every paint, as it was before the rings were kept:
// what the window must still look like.
QImage ringByRing(const QSize &hostSize, const QColor &colour, bool primitive)
{
    QImage image(
        hostSize + QSize(2 * shadowWidth, 2 * shadowWidth), QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    const QRect inner(QPoint(shadowWidth, shadowWidth), hostSize);
    for (int step = shadowWidth; step > 0; --step) {
        QColor ring = colour;
        ring.setAlphaF(
            colour.alphaF() * (shadowWidth - step + 1) / (shadowWidth + 1) / shadowWidth * 2);
        painter.setBrush(ring);
        painter.drawRoundedRect(inner.adjusted(-step, -step, step, step), cornerRadius + step,
            cornerRadius + step, Qt::AbsoluteSize);
    }
    if (primitive) {
        QColor solid = colour;
        solid.setAlpha(255);
        painter.setBrush(solid);
        painter.drawRoundedRect(inner, cornerRadius, cornerRadius, Qt::AbsoluteSize);
    }
    paintHostFill(painter, inner, cornerRadius, true);
    return image;
}

QImage rendered(QWidget &window)
{
    QImage image(window.size(), QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    window.render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
    return image;
}

// Whether the X server stacks window directly below sibling, asked on a connection of its own.
bool stackedDirectlyBelow(WId window, WId sibling)
{
    std::unique_ptr<xcb_connection_t, decltype(&xcb_disconnect)> connection(
        xcb_connect(nullptr, nullptr), &xcb_disconnect);
    if (xcb_connection_has_error(connection.get()))
        return false;
    const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(connection.get())).data->root;
    xcb_query_tree_reply_t *tree
        = xcb_query_tree_reply(connection.get(), xcb_query_tree(connection.get(), root), nullptr);
    if (!tree)
        return false;
    // Bottom first.
    const xcb_window_t *children = xcb_query_tree_children(tree);
    const int count = xcb_query_tree_children_length(tree);
    bool below = false;
    for (int i = 0; i + 1 < count; ++i)
        below = below || (children[i] == xcb_window_t(window) && children[i + 1] == sibling);
    std::free(tree);
    return below;
}

} // namespace

// The shadow window's picture: its rings, the host's rectangle in the shadow's colour when
// asked, and the host's own fill, for the current size and look of the window.
class TestShadowWindow : public QObject
{
    Q_OBJECT

private slots:
    void paintsAsRingByRingForEachSizeAndLook();
    void windowsOfOtherLooksKeepTheirOwnRings();
    void leavesTheHostsWidgetsWithoutWindowsOfTheirOwn();
    void preparedBesideAnOffScreenHostWaitsThereBelowIt();
};

void TestShadowWindow::paintsAsRingByRingForEachSizeAndLook()
{
    QWidget host(nullptr, Qt::FramelessWindowHint);
    KLiteShadowBorderToFramelessWindow window(nullptr, &host, false, cornerRadius, shadowWidth);
    window.registerHostPaintMethod(paintHostFill, true);
    // Shown, so that the window follows the host's sizes at once.
    host.move(200, 150);
    host.show();

    // One window through every step, so that a picture kept from a step before shows.
    const struct
    {
        const char *step;
        QSize hostSize;
        QColor colour;
        bool primitive;
    } steps[] = {
        { "first paint", QSize(300, 200), QColor(0, 0, 0, 63), false },
        { "painted again", QSize(300, 200), QColor(0, 0, 0, 63), false },
        { "host grown", QSize(420, 260), QColor(0, 0, 0, 63), false },
        { "host shrunk", QSize(120, 90), QColor(0, 0, 0, 63), false },
        { "other colour", QSize(120, 90), QColor(40, 60, 200, 120), false },
        { "host rectangle drawn", QSize(120, 90), QColor(40, 60, 200, 120), true },
    };
    for (const auto &step : steps) {
        host.resize(step.hostSize);
        window.setDrawPrimitive(step.primitive, step.colour);
        QCOMPARE(window.size(), step.hostSize + QSize(2 * shadowWidth, 2 * shadowWidth));
        const QImage expected = ringByRing(step.hostSize, step.colour, step.primitive);
        QVERIFY2(rendered(window) == expected, step.step);
    }
}

void TestShadowWindow::windowsOfOtherLooksKeepTheirOwnRings()
{
    const QSize hostSize(300, 200);
    const struct
    {
        QColor colour;
        bool primitive;
    } looks[] = { { QColor(0, 0, 0, 63), false }, { QColor(40, 60, 200, 120), false },
        { QColor(0, 0, 0, 63), true } };
    std::vector<std::unique_ptr<QWidget>> hosts;
    std::vector<std::unique_ptr<KLiteShadowBorderToFramelessWindow>> windows;
    for (const auto &look : looks) {
        hosts.push_back(std::make_unique<QWidget>(nullptr, Qt::FramelessWindowHint));
        windows.push_back(std::make_unique<KLiteShadowBorderToFramelessWindow>(
            nullptr, hosts.back().get(), false, cornerRadius, shadowWidth));
        windows.back()->registerHostPaintMethod(paintHostFill, true);
        windows.back()->setDrawPrimitive(look.primitive, look.colour);
        hosts.back()->resize(hostSize);
        hosts.back()->show();
        // Prepared as a pooled dialog's shadow is, before its host is shown on a screen.
        windows.back()->prepare();
    }
    // Drawn in turn, twice: each window shows its own look, never another window's.
    for (int round = 0; round < 2; ++round) {
        for (size_t i = 0; i < windows.size(); ++i) {
            const QImage expected = ringByRing(hostSize, looks[i].colour, looks[i].primitive);
            QVERIFY2(rendered(*windows[i]) == expected, qPrintable(QString::number(i)));
        }
    }
}

void TestShadowWindow::leavesTheHostsWidgetsWithoutWindowsOfTheirOwn()
{
    // As in the share dialogs: the shadow is a child window of its host, beside the host's page.
    QWidget host(nullptr, Qt::FramelessWindowHint);
    auto *layout = new QVBoxLayout(&host);
    auto *page = new QWidget;
    layout->addWidget(page);
    host.resize(300, 200);
    auto *window
        = new KLiteShadowBorderToFramelessWindow(&host, &host, false, cornerRadius, shadowWidth);

    window->prepare();
    QVERIFY2(window->internalWinId() != 0, "prepared without a window");
    host.move(200, 150);
    host.show();
    QVERIFY(QTest::qWaitForWindowExposed(&host));
    QTRY_VERIFY(window->isVisible());
    // A native page would be drawn and exposed apart from its dialog at every show.
    QVERIFY(!page->testAttribute(Qt::WA_NativeWindow));
    QCOMPARE(page->internalWinId(), WId(0));
}

void TestShadowWindow::preparedBesideAnOffScreenHostWaitsThereBelowIt()
{
    if (QGuiApplication::platformName() != QLatin1String("xcb"))
        QSKIP("the stacking is the X server's");
    QWidget host(nullptr, Qt::FramelessWindowHint);
    host.resize(300, 200);
    auto *window
        = new KLiteShadowBorderToFramelessWindow(&host, &host, false, cornerRadius, shadowWidth);
    host.move(offScreenPlace);
    host.show();
    QVERIFY(!window->isVisible());

    window->prepare();
    QVERIFY(window->isVisible());
    QVERIFY(!DialogFixtures::isOnAScreen(window));
    QTRY_VERIFY(stackedDirectlyBelow(window->internalWinId(), host.internalWinId()));
    host.hide();
    QVERIFY(!window->isVisible());

    // Each real show puts it around the host and below it, even after something raised it.
    host.move(200, 150);
    for (int show = 0; show < 2; ++show) {
        host.show();
        QVERIFY(QTest::qWaitForWindowExposed(&host));
        QVERIFY(window->isVisible());
        QCOMPARE(window->geometry(),
            host.frameGeometry().adjusted(-shadowWidth, -shadowWidth, shadowWidth, shadowWidth));
        QTRY_VERIFY2(stackedDirectlyBelow(window->internalWinId(), host.internalWinId()),
            qPrintable(QString::number(show)));
        window->raise();
        QTRY_VERIFY(!stackedDirectlyBelow(window->internalWinId(), host.internalWinId()));
        host.hide();
        QVERIFY(!window->isVisible());
    }
}

QTEST_MAIN(TestShadowWindow)

#include "tst_shadowwindow.moc"
