#include "zeqlite/kliteshadowbordertoframelesswindow.h"

#include "win/windowops.h"

#include <QEvent>
#include <QHash>
#include <QGuiApplication>
#include <QPainter>
#include <QPainterPath>
#include <QScreen>
#include <QTimer>

namespace {

// How often, and how far apart, the window asks the display to stack it below its host.
const int restackTries = 20;
const int restackRetryMs = 10;
// Pictures of rings kept for the whole process; a few sizes and looks at a time.
const int sharedShadowImagesMax = 4;

bool isOnAScreen(const QRect &frame)
{
    for (const QScreen *screen : QGuiApplication::screens()) {
        if (screen->geometry().intersects(frame))
            return true;
    }
    return false;
}

} // namespace

bool KLiteShadowBorderToFramelessWindow::RingsLook::operator==(const RingsLook &other) const
{
    return pixels == other.pixels && ratio == other.ratio && inner == other.inner
        && colour == other.colour && radius == other.radius && width == other.width
        && primitive == other.primitive;
}

uint qHash(const KLiteShadowBorderToFramelessWindow::RingsLook &look, uint seed)
{
    const int fields[] = { look.pixels.width(), look.pixels.height(), look.inner.x(),
        look.inner.y(), look.inner.width(), look.inner.height(), int(look.colour), look.radius,
        look.width, int(look.primitive) };
    return qHashBits(fields, sizeof(fields), qHash(look.ratio, seed));
}

// The pictures of rings by size and look: windows of the same size and look, such as the pooled
// share dialogs' shadows, draw the rings once and hold one picture.
QHash<KLiteShadowBorderToFramelessWindow::RingsLook, QImage> &
KLiteShadowBorderToFramelessWindow::sharedShadowImages()
{
    static QHash<RingsLook, QImage> images;
    return images;
}

KLiteShadowBorderToFramelessWindow::KLiteShadowBorderToFramelessWindow(
    QWidget *parent, QWidget *host, bool changeZOrder, int radius, int shadowWidth)
    : QWidget(parent, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowDoesNotAcceptFocus)
    , hostWindow(host)
    , changeZOrder(changeZOrder)
    , cornerRadius(radius)
    , width(shadowWidth)
{
    setAttribute(Qt::WA_TranslucentBackground);
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setAttribute(Qt::WA_ShowWithoutActivating);
    if (hostWindow)
        hostWindow->installEventFilter(this);
}

void KLiteShadowBorderToFramelessWindow::setDrawPrimitive(
    bool drawPrimitive, const QColor &shadowColor)
{
    primitive = drawPrimitive;
    colour = shadowColor;
    update();
}

void KLiteShadowBorderToFramelessWindow::registerHostPaintMethod(PaintMethod method, bool flag)
{
    hostPaint = std::move(method);
    hostPaintFlag = flag;
    update();
}

void KLiteShadowBorderToFramelessWindow::setChangeZOrder(bool change)
{
    changeZOrder = change;
}

QWidget *KLiteShadowBorderToFramelessWindow::host() const
{
    return hostWindow.data();
}

int KLiteShadowBorderToFramelessWindow::radius() const
{
    return cornerRadius;
}

int KLiteShadowBorderToFramelessWindow::shadowWidth() const
{
    return width;
}

QColor KLiteShadowBorderToFramelessWindow::shadowColor() const
{
    return colour;
}

QRect KLiteShadowBorderToFramelessWindow::hostRect() const
{
    if (!hostWindow)
        return QRect();
    return QRect(QPoint(width, width), hostWindow->size());
}

bool KLiteShadowBorderToFramelessWindow::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == hostWindow) {
        switch (event->type()) {
        case QEvent::Move:
        case QEvent::Resize:
            follow();
            break;
        case QEvent::Show:
            // A host shown outside every screen casts no shadow either.
            if (!isOnAScreen(hostWindow->frameGeometry()))
                break;
            follow();
            show();
            if (changeZOrder)
                hostWindow->raise();
            stackBelowHost(restackTries);
            break;
        case QEvent::ZOrderChange:
        case QEvent::WindowActivate:
            stackBelowHost(restackTries);
            break;
        case QEvent::Hide:
            hide();
            break;
        default:
            break;
        }
    }
    return QWidget::eventFilter(watched, event);
}

void KLiteShadowBorderToFramelessWindow::stackBelowHost(int triesLeft)
{
    // Created after its host, this window would lie above it and hide it behind the host fill.
    if (!hostWindow || !isVisible() || !hostWindow->isVisible())
        return;
    // Both are shown, so both have their windows; winId() would make the host's and this
    // window's sibling widgets native as well.
    const WId own = internalWinId();
    const WId below = hostWindow->internalWinId();
    // The display knows both windows already: no need to wait for its answer.
    if (own && own == stackedWindow && below == stackedBelowWindow) {
        win::stackBelow(own, below);
        return;
    }
    if (win::stackDirectlyBelow(own, below)) {
        stackedWindow = own;
        stackedBelowWindow = below;
        return;
    }
    if (triesLeft <= 0)
        return;
    // The display has not seen one of the windows yet: Qt has not sent its creation so far.
    QTimer::singleShot(restackRetryMs, this, [this, triesLeft] { stackBelowHost(triesLeft - 1); });
}

void KLiteShadowBorderToFramelessWindow::follow()
{
    if (!hostWindow)
        return;
    const QRect frame = hostWindow->frameGeometry();
    setGeometry(frame.adjusted(-width, -width, width, width));
}

void KLiteShadowBorderToFramelessWindow::prepare()
{
    follow();
    // create(), not winId(): winId() would make every sibling child of the host dialog (its web
    // view among them) a native window of its own, drawn and exposed apart from the dialog.
    create();
    ensureShadowImage();
    if (!hostWindow || !hostWindow->isVisible() || isOnAScreen(hostWindow->frameGeometry()))
        return;
    show();
    stackBelowHost(restackTries);
}

void KLiteShadowBorderToFramelessWindow::ensureShadowImage()
{
    const qreal ratio = devicePixelRatioF();
    const QSize pixels = size() * ratio;
    const RingsLook look { pixels, ratio, hostRect(), colour.rgba(), cornerRadius, width,
        primitive };
    if (look == shadowImageLook && !shadowImage.isNull())
        return;
    shadowImageLook = look;
    QHash<RingsLook, QImage> &images = sharedShadowImages();
    shadowImage = images.value(look);
    if (!shadowImage.isNull())
        return;
    // The rings are many antialiased fills of the whole area: drawn once per size and look.
    shadowImage = QImage(pixels, QImage::Format_ARGB32_Premultiplied);
    shadowImage.setDevicePixelRatio(ratio);
    shadowImage.fill(Qt::transparent);
    QPainter cache(&shadowImage);
    paintShadow(cache);
    cache.end();
    if (images.size() >= sharedShadowImagesMax)
        images.clear();
    images.insert(look, shadowImage);
}

void KLiteShadowBorderToFramelessWindow::paintEvent(QPaintEvent *event)
{
    Q_UNUSED(event);
    ensureShadowImage();
    QPainter painter(this);
    painter.drawImage(QPoint(0, 0), shadowImage);
    if (hostPaint) {
        painter.setRenderHint(QPainter::Antialiasing);
        hostPaint(painter, hostRect(), cornerRadius, hostPaintFlag);
    }
}

void KLiteShadowBorderToFramelessWindow::paintShadow(QPainter &painter) const
{
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    const QRect inner = hostRect();
    // Rings of falling strength stand in for the host's blurred shadow.
    for (int step = width; step > 0; --step) {
        QColor ring = colour;
        ring.setAlphaF(colour.alphaF() * (width - step + 1) / (width + 1) / width * 2);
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
}
