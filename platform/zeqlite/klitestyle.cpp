#include "zeqlite/klitestyle.h"

#include <QGuiApplication>
#include <QScreen>

namespace {

qreal forcedScale = 0;

} // namespace

qreal KLiteStyle::dpiScale()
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
    return length * dpiScale();
}

QSize KLiteStyle::dpiScaledSize(const QSize &size)
{
    return dpiScaledSize(size.width(), size.height());
}

QSize KLiteStyle::dpiScaledSize(int width, int height)
{
    const qreal scale = dpiScale();
    return QSize(int(width * scale), int(height * scale));
}

void KLiteStyle::setDpiScaleForTest(qreal scale)
{
    forcedScale = scale;
}
