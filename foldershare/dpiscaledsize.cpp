/*
 * Scales a width and height by the dpi factor and fixes the widget at the resulting size.
 */
#include "foldershare/dpiscaledsize.h"

#include "zeqlite/klitestyle.h"

#include <QWidget>

void setDpiScaledFixedSize(QWidget *widget, int width, int height)
{
    if (!widget || width == 0 || height == 0)
        return;
    const QSize size = KLiteStyle::dpiScaledSize(width, height);
    if (widget->size() != size)
        widget->setFixedSize(size);
}
