/*
 * Replaces the geometry and painting of scroll bars and passes every other control on to the base
 * style. The slider's length comes from sliderLength(), subControlRect() turns it into rectangles,
 * and drawComplexControl() paints the handle from the same rectangle, so what is drawn and what
 * the mouse hits agree. The handle's colours are loaded once, in the constructor, while the track
 * colour can be changed later.
 */
#include "ui/kit/kscrollbarstyle.h"

#include "ui/kit/kfitclicklistwidget.h"
#include "zeqlite/kdrawhelper.h"
#include "zeqlite/klitestyle.h"

#include <QPainter>
#include <QPainterPath>
#include <QStyleOptionSlider>

namespace {

const QString themeClass = QStringLiteral("HomedeckScrollBar");
const int sliderMinimumPx = 30;
const int extentPx = 2;
// A range this large gets the shortest slider.
const int hugeRange = 0x40000000;

// Starts at the widget itself and climbs through its parents, because a scroll bar inside a scroll
// area need not be a direct child of the list. The nearest list wins; a null widget gives null.
const KFitClickListWidget *fitListAround(const QWidget *widget)
{
    for (const QWidget *at = widget; at; at = at->parentWidget()) {
        if (const auto *list = qobject_cast<const KFitClickListWidget *>(at))
            return list;
    }
    return nullptr;
}

} // namespace

// QProxyStyle takes ownership of the base style, so the caller must not delete it.
KScrollBarStyle::KScrollBarStyle(QStyle *base, int width)
    : QProxyStyle(base)
    , barWidth(KLiteStyle::dpiScaled(width))
{
    loadHandleColours();
}

void KScrollBarStyle::loadHandleColours()
{
    if (KDrawHelper::hasThemeClass(themeClass)) {
        const QString content = KDrawHelper::Prop_Content;
        normalColor = KDrawHelper::getColorFromTheme(themeClass, content, normalColor, true);
        hoverColor = KDrawHelper::getColorFromTheme(
            themeClass, content + QStringLiteral("-hover"), hoverColor, true);
        pressedColor = KDrawHelper::getColorFromTheme(
            themeClass, content + QStringLiteral("-down"), pressedColor, true);
        return;
    }
    // Without theme colours the handle is black at about 15, 30 and 45 percent opacity, so it
    // darkens from rest over hover to pressed.
    normalColor = QColor(0, 0, 0, 38);
    hoverColor = QColor(0, 0, 0, 76);
    pressedColor = QColor(0, 0, 0, 114);
}

void KScrollBarStyle::setTrackColor(const QColor &colour)
{
    if (!colour.isValid()) {
        trackColor = Qt::white;
        return;
    }
    trackColor = colour;
    // The alpha is dropped, so the track fill fully covers what was painted before, such as the
    // handle at its old place.
    trackColor.setAlpha(255);
}

int KScrollBarStyle::pixelMetric(
    PixelMetric metric, const QStyleOption *option, const QWidget *widget) const
{
    if (metric == PM_ScrollBarSliderMin)
        return KLiteStyle::dpiScaled(sliderMinimumPx);
    if (metric == PM_ScrollBarExtent)
        return KLiteStyle::dpiScaled(extentPx);
    return QProxyStyle::pixelMetric(metric, option, widget);
}

QSize KScrollBarStyle::sizeFromContents(
    ContentsType type, const QStyleOption *option, const QSize &size, const QWidget *widget) const
{
    if (type == CT_ScrollBar) {
        // QScrollBar passes its size hint through here, so the thickness given to the constructor
        // replaces the one that came from the extent metric. The size along the bar stays as it
        // was.
        if (const auto *slider = qstyleoption_cast<const QStyleOptionSlider *>(option)) {
            return slider->orientation == Qt::Vertical ? QSize(barWidth, size.height())
                                                       : QSize(size.width(), barWidth);
        }
    }
    return QProxyStyle::sizeFromContents(type, option, size, widget);
}

int KScrollBarStyle::styleHint(StyleHint hint, const QStyleOption *option, const QWidget *widget,
    QStyleHintReturn *returnData) const
{
    // Zero turns off the scroll bar's own context menu.
    if (hint == SH_ScrollBar_ContextMenu)
        return 0;
    return QProxyStyle::styleHint(hint, option, widget, returnData);
}

int KScrollBarStyle::sliderLength(
    const QStyleOptionSlider *option, const QWidget *widget, int track) const
{
    // With nothing to scroll the slider fills the whole track.
    if (option->maximum == option->minimum)
        return track;
    // Two thirds of the track is the starting length, and the final one outside a click-fit list
    // unless a limit below applies.
    int length = 2 * track / 3;
    const KFitClickListWidget *list = fitListAround(widget);
    if (list && list->contentSize().isValid() && track >= 1) {
        const QSize content = list->contentSize();
        // How many whole tracks the content fills. At a track of 300 and a content of 1000 this is
        // 3, so the length goes from 200 to 66. Content shorter than the track gives 0, which must
        // not be divided by. The test for a track of at least 1 above also keeps this division
        // from failing.
        const int k
            = (option->orientation == Qt::Horizontal ? content.width() : content.height()) / track;
        if (k > 0)
            length /= k;
    }
    const int minimum = KLiteStyle::dpiScaled(sliderMinimumPx);
    // The difference is taken in 64 bits, as a very low minimum and a very high maximum would
    // overflow an int.
    if (length < minimum || qint64(option->maximum) - option->minimum >= hugeRange)
        length = minimum;
    // On a track shorter than the minimum the slider takes the track's length, so that the space
    // left for it to move is never negative.
    return qMin(track, length);
}

QRect KScrollBarStyle::subControlRect(ComplexControl control, const QStyleOptionComplex *option,
    SubControl part, const QWidget *widget) const
{
    const auto *slider = qstyleoption_cast<const QStyleOptionSlider *>(option);
    if (control != CC_ScrollBar || !slider)
        return QProxyStyle::subControlRect(control, option, part, widget);

    const bool horizontal = slider->orientation == Qt::Horizontal;
    const QRect r = slider->rect;
    const int track = horizontal ? r.width() : r.height();
    const int length = sliderLength(slider, widget, track);
    // Maps the value onto the free space, not the whole track. With a range of 0 to 100, position
    // 50, track 300 and length 66, the free space is 234 and the slider starts at 117.
    const int at = QStyle::sliderPositionFromValue(slider->minimum, slider->maximum,
        slider->sliderPosition, track - length, slider->upsideDown);

    // From a start along the bar, over a length, across the full thickness.
    auto along = [&](int start, int extent) {
        return horizontal ? QRect(r.x() + start, r.y(), extent, r.height())
                          : QRect(r.x(), r.y() + start, r.width(), extent);
    };
    // The two page areas and the slider share the track without gap or overlap: in the example
    // above 0 to 117, 117 to 183 and 183 to 300.
    switch (part) {
    case SC_ScrollBarAddPage:
        return along(at + length, track - at - length);
    case SC_ScrollBarSubPage:
        return along(0, at);
    case SC_ScrollBarSlider:
        return along(at, length);
    case SC_ScrollBarGroove:
        return r;
    // The arrow buttons end up here and get an empty rectangle, so they take no room and can't be
    // hit.
    default:
        return QRect();
    }
}

void KScrollBarStyle::drawComplexControl(ComplexControl control, const QStyleOptionComplex *option,
    QPainter *painter, const QWidget *widget) const
{
    const auto *slider = qstyleoption_cast<const QStyleOptionSlider *>(option);
    if (control != CC_ScrollBar || !slider) {
        QProxyStyle::drawComplexControl(control, option, painter, widget);
        return;
    }
    painter->fillRect(slider->rect, trackColor);
    // A disabled bar, or one whose slider is not asked for, shows the bare track.
    if (!(slider->state & State_Enabled) || !(slider->subControls & SC_ScrollBarSlider))
        return;

    const bool horizontal = slider->orientation == Qt::Horizontal;
    QRect handle = subControlRect(control, option, SC_ScrollBarSlider, widget);
    const int thickness = horizontal ? handle.height() : handle.width();
    // Each end gives up half the thickness to make room for the rounded caps. At a thickness of 8
    // a handle of 66 keeps a body of 58, and two caps of 4 bring it back to 66.
    const int shrink = qRound(thickness / 2.0);
    if (horizontal)
        handle.adjust(shrink, 0, -shrink, 0);
    else
        handle.adjust(0, shrink, 0, -shrink);

    QColor colour = normalColor;
    // Pressed is tested first, since the pointer is usually over the bar as well while the button
    // is down.
    if (slider->state & State_Sunken)
        colour = pressedColor;
    else if (slider->state & State_MouseOver)
        colour = hoverColor;
    // Filled before antialiasing is turned on, and without overlapping the caps: the colour may be
    // translucent, and painting twice would show as a darker band.
    painter->fillRect(handle, colour);

    const int cap = barWidth / 2;
    const QPainter::RenderHints hints = painter->renderHints();
    painter->setRenderHint(QPainter::Antialiasing, true);
    painter->setPen(Qt::NoPen);
    painter->setBrush(colour);
    if (horizontal) {
        painter->drawPath(KDrawHelper::getBoundPath(
            QRect(handle.left() - cap, handle.top(), cap, handle.height()), cap, 5));
        // QRect::right() and bottom() name the last pixel inside, so the far cap starts one pixel
        // further on.
        painter->drawPath(KDrawHelper::getBoundPath(
            QRect(handle.right() + 1, handle.top(), cap, handle.height()), cap, 10));
    } else {
        painter->drawPath(KDrawHelper::getBoundPath(
            QRect(handle.left(), handle.top() - cap, handle.width(), cap), cap, 3));
        painter->drawPath(KDrawHelper::getBoundPath(
            QRect(handle.left(), handle.bottom() + 1, handle.width(), cap), cap, 12));
    }
    // Restoring takes two calls, as setRenderHints() only touches the hints it is given: the first
    // turns the saved ones on, the second turns all others off.
    painter->setRenderHints(hints, true);
    painter->setRenderHints(~hints, false);
}
