#pragma once

#include <QRect>
#include <QSize>

// The host's rectangle helpers of the widget kit.
namespace kuiopt {

// The size centred in the rectangle (both ways, or only vertically keeping the rectangle's x
// and width). An invalid size centres the whole rectangle.
QRect calcCenterRect(const QRect &rect, const QSize &size);
QRect calcVCenterRect(const QRect &rect, const QSize &size);
// A strip of the given width, full height, cut off the left or right of rect, which shrinks.
QRect cutRectLeft(QRect &rect, int width);
QRect cutRectRight(QRect &rect, int width);
// The size, vertically centred in the strip cut off the left or right.
QRect cutRectLeft(QRect &rect, const QSize &size);
QRect cutRectRight(QRect &rect, const QSize &size);

} // namespace kuiopt
