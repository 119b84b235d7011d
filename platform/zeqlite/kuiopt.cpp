/*
 * Centres and cuts rectangles for layout. The cut functions shrink the caller's rectangle, so
 * successive calls place items side by side from either end.
 */
#include "zeqlite/kuiopt.h"

namespace kuiopt {

QRect calcCenterRect(const QRect &rect, const QSize &size)
{
    if (!size.isValid())
        return rect;
    // The halves are whole numbers: a width of 20 in a width of 25 leaves 2 on the left and 3 on
    // the right.
    return QRect(rect.x() + (rect.width() - size.width()) / 2,
        rect.y() + (rect.height() - size.height()) / 2, size.width(), size.height());
}

QRect calcVCenterRect(const QRect &rect, const QSize &size)
{
    return QRect(
        rect.x(), rect.y() + (rect.height() - size.height()) / 2, rect.width(), size.height());
}

QRect cutRectLeft(QRect &rect, int width)
{
    const QRect strip(rect.x(), rect.y(), width, rect.height());
    rect.setLeft(rect.left() + width);
    return strip;
}

QRect cutRectRight(QRect &rect, int width)
{
    // QRect's right() is x + width - 1, hence the + 1: cutting 30 from x 0, width 100 gives a
    // strip at 70 and leaves a width of 70.
    const QRect strip(rect.right() + 1 - width, rect.y(), width, rect.height());
    rect.setRight(rect.right() - width);
    return strip;
}

QRect cutRectLeft(QRect &rect, const QSize &size)
{
    return calcCenterRect(cutRectLeft(rect, size.width()), size);
}

QRect cutRectRight(QRect &rect, const QSize &size)
{
    return calcCenterRect(cutRectRight(rect, size.width()), size);
}

} // namespace kuiopt
