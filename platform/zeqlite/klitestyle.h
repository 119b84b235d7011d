#pragma once

#include <QSize>

// The host's style facts: lengths given at 96 DPI scaled to the screen.
class KLiteStyle
{
public:
    // The factor of the primary screen (logical DPI / 96), or MARLO_DPI_SCALE when it is set.
    static qreal dpiScale();
    static qreal dpiScaled(qreal length);
    static QSize dpiScaledSize(const QSize &size);
    static QSize dpiScaledSize(int width, int height);

    // A factor of 0 or less returns to the screen's own.
    static void setDpiScaleForTest(qreal scale);
};
