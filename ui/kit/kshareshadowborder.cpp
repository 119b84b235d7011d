/*
 * Paints a soft shadow in the ring around a host widget and, when asked, a thin light outline
 * along the host's edge. paintEvent takes sizes, opacity and switches from the style option, draws
 * four straight bands with drawBand, fills the corners with drawCorner and draws the outline last.
 * Both helpers take their darkness from the stop tables, where position 0 lies next to the host
 * and 1 at the outer rim. The band ends use the corner table too, so they blend into the corner
 * squares.
 */
#include "ui/kit/kshareshadowborder.h"

#include <QPainter>
#include <QPainterPath>

#include <functional>
#include <utility>
#include <vector>

namespace {

// Stops of a black gradient: position and alpha.
using Stops = std::vector<std::pair<qreal, int>>;

const Stops edgeStops = { { 0.0, 31 }, { 0.1, 31 }, { 0.5, 16 }, { 1.0, 0 } };
const Stops cornerStops = { { 0.0, 25 }, { 0.4, 6 }, { 1.0, 0 } };
// How far the corner colour reaches into a band, in pixels.
const int cornerLengthPx = 30;
const int bottomCornerLengthPx = 15;
const QColor frameColour(222, 222, 224);

// Interpolates linearly between the two stops around the position. With edgeStops, 0.3 lies
// halfway between 0.1 (31) and 0.5 (16), which gives 23.5, cut to 23. The table must not be empty
// and its positions must ascend; a position beyond either end takes the alpha of the stop there.
int sampleAlpha(const Stops &stops, qreal position)
{
    for (std::size_t i = 0; i < stops.size(); ++i) {
        if (stops[i].first < position)
            continue;
        if (i == 0)
            return stops[i].second;
        const auto &before = stops[i - 1];
        const auto &stop = stops[i];
        const qreal part = (position - before.first) / (stop.first - before.first);
        return int(before.second + (stop.second - before.second) * part);
    }
    return stops.back().second;
}

QColor black(int alpha, qreal opacity)
{
    return QColor(0, 0, 0, int(alpha * opacity));
}

// Lines of one band, d = 0 outermost; each runs from `from` to `to` of its own offset.
struct Band
{
    int lines;
    int cornerLength;
    std::function<QLineF(int)> line;
};

void drawBand(QPainter &painter, const Band &band, qreal opacity)
{
    for (int d = 0; d < band.lines; ++d) {
        const QLineF line = band.line(d);
        const qreal length = line.length();
        if (length <= 0)
            return;
        // The corner colour fades into the edge colour over cornerLength pixels at both ends: 30
        // on a 200 pixel line gives stops at 0.15 and 0.85. On a line shorter than cornerLength
        // they would fall outside 0 to 1, where a gradient takes no stop, so the band is left out.
        const qreal near = band.cornerLength / length;
        const qreal far = (length - band.cornerLength) / length;
        if (near < 0 || near > 1 || far < 0 || far > 1)
            return;
        const qreal at = 1.0 - qreal(d) / band.lines;
        const QColor corner = black(sampleAlpha(cornerStops, at), opacity);
        const QColor edge = black(sampleAlpha(edgeStops, at), opacity);
        QLinearGradient gradient(line.p1(), line.p2());
        gradient.setColorAt(0, corner);
        gradient.setColorAt(near, edge);
        gradient.setColorAt(far, edge);
        gradient.setColorAt(1, corner);
        painter.setPen(QPen(QBrush(gradient), 1, Qt::SolidLine, Qt::SquareCap, Qt::RoundJoin));
        painter.drawLine(line);
    }
}

void drawCorner(QPainter &painter, const QRect &square, const QPointF &centre, qreal opacity)
{
    // In object bounding mode the centre and radius are fractions of the filled rectangle, so a
    // radius of 1 spans the square from its inner corner whatever the shadow width.
    QRadialGradient gradient(centre, 1, centre);
    gradient.setCoordinateMode(QGradient::ObjectBoundingMode);
    for (const auto &stop : cornerStops)
        gradient.setColorAt(stop.first, black(stop.second, opacity));
    painter.fillRect(square.adjusted(1, 1, 0, 0), gradient);
}

} // namespace

KShareShadowBorder::KShareShadowBorder(
    QWidget *parent, QWidget *host, bool changeZOrder, int shadowWidth)
    : KShadowBorder(parent, host, changeZOrder, shadowWidth)
{ }

void KShareShadowBorder::paintEvent(QPaintEvent *)
{
    KStyleOptionShadowBorder option;
    initStyleOption(&option);
    const QRect r = option.rect;
    // A negative width counts as 0, and the bands then have no lines to draw.
    const int w = qMax(0, option.shadowWidth);
    const qreal opacity = option.opacity;
    QPainter painter(this);

    if (option.drawShadow) {
        painter.setPen(Qt::NoPen);
        painter.setBrush(Qt::NoBrush);
        const int top = w + 1;
        const int bottom = r.height() - w - 2;
        const int left = w + 1;
        const int right = r.width() - w - 2;
        const Band bands[] = {
            { w - 1, cornerLengthPx, [&](int d) { return QLineF(1 + d, top, 1 + d, bottom); } },
            { w - 1, cornerLengthPx, [&](int d) { return QLineF(left, 1 + d, right, 1 + d); } },
            { w - 1, cornerLengthPx,
                [&](int d) { return QLineF(r.right() - 1 - d, bottom, r.right() - 1 - d, top); } },
            { w, bottomCornerLengthPx,
                [&](int d) {
                    return QLineF(right, r.height() - 1 - d, left, r.height() - 1 - d);
                } },
        };
        for (const Band &band : bands)
            drawBand(painter, band, opacity);

        painter.setPen(Qt::NoPen);
        // The centre is the corner of the square nearest the host: (1, 1), the bottom right, for
        // the top left square.
        drawCorner(painter, QRect(r.left() + 1, r.top() + 1, w, w), QPointF(1, 1), opacity);
        drawCorner(painter, QRect(r.right() - w - 1, r.top() + 1, w, w), QPointF(0, 1), opacity);
        drawCorner(
            painter, QRect(r.left() + 1, r.bottom() - w - 1, w, w + 1), QPointF(1, 0), opacity);
        drawCorner(painter, QRect(r.right() - w - 1, r.bottom() - w - 1, w, w + 1), QPointF(0, 0),
            opacity);
    }

    // A one pixel pen draws a rectangle one pixel larger than its size, so a 100 pixel host gives
    // 99 here and the outline stays inside it.
    const QRect f = option.hostRect.adjusted(0, 0, -1, -1);
    painter.setPen(QPen(frameColour, 1));
    painter.setBrush(Qt::NoBrush);
    const int t = option.splitHeight;
    // The split outline is two open paths that meet at height t on both sides, so no line crosses
    // the host there. It takes precedence over the plain frame, and neither depends on drawShadow.
    if (option.splitFrame) {
        QPainterPath lower;
        lower.moveTo(f.x(), f.y() + t);
        lower.lineTo(f.x(), f.y() + f.height());
        lower.lineTo(f.x() + f.width(), f.y() + f.height());
        lower.lineTo(f.x() + f.width(), f.y() + t);
        QPainterPath upper;
        upper.moveTo(f.x(), f.y() + t);
        upper.lineTo(f.x(), f.y());
        upper.lineTo(f.x() + f.width(), f.y());
        upper.lineTo(f.x() + f.width(), f.y() + t);
        painter.drawPath(lower);
        painter.drawPath(upper);
    } else if (option.frame) {
        painter.drawRect(f);
    }
}
