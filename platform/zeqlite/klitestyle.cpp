/*
 * Turns lengths given at 96 DPI into screen lengths by one factor, which dpi() works out afresh on
 * each call. The forms for sizes, points, rectangles and margins scale field by field through the
 * whole-number form, so they all truncate alike.
 */
#include "zeqlite/klitestyle.h"

#include <QGuiApplication>
#include <QScreen>

namespace {

qreal forcedScale = 0;

} // namespace

KLiteStyle::KLiteStyle(QStyle *base)
    : QProxyStyle(base)
{ }

qreal KLiteStyle::dpi()
{
    if (forcedScale > 0)
        return forcedScale;
    bool ok = false;
    const qreal fromEnvironment = qEnvironmentVariable("MARLO_DPI_SCALE").toDouble(&ok);
    if (ok && fromEnvironment > 0)
        return fromEnvironment;
    const QScreen *screen = QGuiApplication::primaryScreen();
    if (!screen || screen->logicalDotsPerInch() <= 0)
        return 1.0;
    return screen->logicalDotsPerInch() / 96.0;
}

qreal KLiteStyle::dpiScaled(qreal length)
{
    return length * dpi();
}

int KLiteStyle::dpiScaled(int length)
{
    // The cast cuts toward zero: at a factor of 1.25, 5 gives 6 and -5 gives -6.
    return int(length * dpi());
}

QSize KLiteStyle::dpiScaled(const QSize &size)
{
    return dpiScaledSize(size.width(), size.height());
}

QPoint KLiteStyle::dpiScaled(const QPoint &point)
{
    return QPoint(dpiScaled(point.x()), dpiScaled(point.y()));
}

QRect KLiteStyle::dpiScaled(const QRect &rect)
{
    // Position and size are scaled apart, so the scaled size does not depend on where the
    // rectangle lies.
    return QRect(dpiScaled(rect.topLeft()), dpiScaled(rect.size()));
}

QMargins KLiteStyle::dpiScaled(const QMargins &margins)
{
    return QMargins(dpiScaled(margins.left()), dpiScaled(margins.top()), dpiScaled(margins.right()),
        dpiScaled(margins.bottom()));
}

QSize KLiteStyle::dpiScaledSize(const QSize &size)
{
    return dpiScaledSize(size.width(), size.height());
}

QSize KLiteStyle::dpiScaledSize(int width, int height)
{
    return QSize(dpiScaled(width), dpiScaled(height));
}

void KLiteStyle::setDpiScaleForTest(qreal scale)
{
    forcedScale = scale;
}
