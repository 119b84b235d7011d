/*
 * Paints the track over the full area and then the bar over its left part, so the order of the two
 * fills matters. An unchanged value causes no repaint.
 */
#include "ui/kit/kprocessline.h"

#include <QPainter>

KProcessLine::KProcessLine(QWidget *parent)
    : QWidget(parent)
{ }

void KProcessLine::setValue(int value)
{
    if (progress.set(value))
        update();
}

int KProcessLine::value() const
{
    return progress.value();
}

void KProcessLine::paintEvent(QPaintEvent *)
{
    if (!progress.paints())
        return;
    QPainter painter(this);
    painter.save();
    painter.fillRect(rect(), trackColor);
    // Multiplied before dividing to keep the precision: 33 percent of 150 pixels gives 49, rounded
    // down.
    painter.fillRect(QRect(0, 0, width() * progress.value() / 100, height()), barColor);
    painter.restore();
}
