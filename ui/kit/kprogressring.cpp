/*
 * Draws two pie slices that start at the same point and run in opposite directions, each with the
 * same ellipse cut out of its middle so that a ring remains. The held value decides both angles,
 * and a finished picture, if one is set, replaces the ring at 100.
 */
#include "ui/kit/kprogressring.h"

#include "zeqlite/klitestyle.h"

#include <QPainter>
#include <QPainterPath>

namespace {

const int ringWidthPx = 2;
// Qt counts angles from three o'clock, anticlockwise when positive.
const qreal sixOClockDegrees = -90;

} // namespace

KProgressRing::KProgressRing(QWidget *parent)
    : QLabel(parent)
    , ringWidth(KLiteStyle::dpiScaled(ringWidthPx))
{
    setAttribute(Qt::WA_TranslucentBackground);
}

void KProgressRing::setValue(int value)
{
    if (progress.set(value))
        update();
}

int KProgressRing::value() const
{
    return progress.value();
}

void KProgressRing::setColors(const QColor &done, const QColor &rest)
{
    doneColor = done;
    restColor = rest;
}

void KProgressRing::setRingWidth(int width)
{
    ringWidth = KLiteStyle::dpiScaled(width);
}

void KProgressRing::setFinishedPixmap(const QPixmap &pixmap)
{
    finishedPixmap = pixmap;
}

void KProgressRing::paintEvent(QPaintEvent *)
{
    if (!progress.paints())
        return;
    const int value = progress.value();
    QPainter painter(this);
    painter.save();
    // The picture is stretched to the widget's rectangle. Without one, 100 is drawn as a full
    // ring.
    if (value == 100 && !finishedPixmap.isNull()) {
        painter.drawPixmap(rect(), finishedPixmap);
        painter.restore();
        return;
    }
    painter.setRenderHint(QPainter::Antialiasing, true);
    painter.setPen(Qt::NoPen);
    const QRect r = rect();
    const int w = ringWidth;
    QPainterPath hole;
    // The hole lies one ring width further in than the arcs, which themselves keep 1 pixel from
    // the edge.
    hole.addEllipse(r.adjusted(w + 1, w + 1, -(w + 1), -(w + 1)));
    const QRectF arcs = r.adjusted(1, 1, -1, -1);

    QPainterPath done;
    done.moveTo(r.center());
    // The negative sweep runs clockwise: 25 gives -90 degrees, from six to nine o'clock.
    done.arcTo(arcs, sixOClockDegrees, -(value * 360 / 100));
    painter.fillPath(done.subtracted(hole), doneColor);

    QPainterPath rest;
    rest.moveTo(r.center());
    // The positive sweep runs the other way: at 25 it covers 75 * 360 / 100 = 270 degrees and
    // meets the first slice at nine o'clock.
    rest.arcTo(arcs, sixOClockDegrees, (100 - value) * 360 / 100);
    painter.fillPath(rest.subtracted(hole), restColor);
    painter.restore();
}
