#pragma once

#include <QColor>
#include <QHash>
#include <QImage>
#include <QPointer>
#include <QRect>
#include <QSize>
#include <QWidget>

#include <functional>

// A window that lies directly behind a frameless host window and draws its soft shadow; it
// follows the host's moves, sizes, visibility and stacking. The host's own background can be drawn
// by a registered function (painter, the host's rectangle in this window, corner radius, the
// registered flag).
class KLiteShadowBorderToFramelessWindow : public QWidget
{
    Q_OBJECT

public:
    using PaintMethod = std::function<void(QPainter &, const QRect &, int, bool)>;

    KLiteShadowBorderToFramelessWindow(
        QWidget *parent, QWidget *host, bool changeZOrder, int radius, int shadowWidth);

    // drawPrimitive: also draw the host's rectangle in the colour's opaque form.
    void setDrawPrimitive(bool drawPrimitive, const QColor &shadowColor);
    void registerHostPaintMethod(PaintMethod method, bool flag);
    // Whether showing the host raises it over this window.
    void setChangeZOrder(bool change);

    QWidget *host() const;
    int radius() const;
    int shadowWidth() const;
    QColor shadowColor() const;
    // The host's rectangle in this window's coordinates.
    QRect hostRect() const;
    // Makes the native window and the picture of the rings for the host's current size and, with
    // the host shown outside every screen, maps this window there directly below it: the host's
    // next show then neither makes a window nor waits for the display to restack one.
    void prepare();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    // What the picture of the rings is drawn from: its pixels, the host's place and the look.
    struct RingsLook
    {
        QSize pixels;
        qreal ratio = 0;
        QRect inner;
        QRgb colour = 0;
        int radius = 0;
        int width = 0;
        bool primitive = false;

        bool operator==(const RingsLook &other) const;
    };
    friend uint qHash(const RingsLook &look, uint seed);
    static QHash<RingsLook, QImage> &sharedShadowImages();

    void follow();
    void paintShadow(QPainter &painter) const;
    // The rings for this window's size and look: the picture every window of that size and
    // look shares, drawn when none has it yet.
    void ensureShadowImage();
    void stackBelowHost(int triesLeft);

    QPointer<QWidget> hostWindow;
    bool changeZOrder = false;
    int cornerRadius = 0;
    int width = 0;
    bool primitive = false;
    QColor colour = QColor(0, 0, 0, 63);
    PaintMethod hostPaint;
    bool hostPaintFlag = false;
    // The rings as last drawn, for the size and look in shadowImageLook.
    QImage shadowImage;
    RingsLook shadowImageLook;
    // This window and the host window as the display last stacked them, directly below it.
    WId stackedWindow = 0;
    WId stackedBelowWindow = 0;
};
