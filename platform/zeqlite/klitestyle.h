#pragma once

#include <QMargins>
#include <QPoint>
#include <QProxyStyle>
#include <QRect>
#include <QSize>

// The host's style object, and its style facts: lengths given at 96 DPI scaled to the screen.
// The whole-number forms truncate each scaled length.
class KLiteStyle : public QProxyStyle
{
    Q_OBJECT

public:
    // No base style means the application's style.
    explicit KLiteStyle(QStyle *base = nullptr);

    // The factor of the primary screen (logical DPI / 96), or MARLO_DPI_SCALE when it is set.
    static qreal dpi();
    static qreal dpiScaled(qreal length);
    static int dpiScaled(int length);
    static QSize dpiScaled(const QSize &size);
    static QPoint dpiScaled(const QPoint &point);
    static QRect dpiScaled(const QRect &rect);
    static QMargins dpiScaled(const QMargins &margins);
    static QSize dpiScaledSize(const QSize &size);
    static QSize dpiScaledSize(int width, int height);

    // A factor of 0 or less returns to the screen's own.
    static void setDpiScaleForTest(qreal scale);
};
