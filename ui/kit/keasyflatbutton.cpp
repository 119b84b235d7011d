/*
 * Draws a flat button from a table of colours per state, with all geometry worked out anew at each
 * paint. paintEvent gets rectangles from layOut, which centres a block of sizeHint's size in the
 * button and cuts icons and gaps off it, so the two methods must agree on what takes up room. A
 * rectangle left null in the layout means that its part is not drawn. The background is painted
 * first, then the frame, the text and the icons.
 */
#include "ui/kit/keasyflatbutton.h"

#include "ui/kit/kitfigures.h"

#include "zeqlite/klitestyle.h"
#include "zeqlite/kuiopt.h"

#include <QPainter>

KEasyFlatButton::KEasyFlatButton(QWidget *parent)
    : QAbstractButton(parent)
    , borderWidth(KLiteStyle::dpiScaled(1))
    , iconSpacing(KLiteStyle::dpiScaled(6))
{
    setContentsMargins(0, 0, 0, 0);
    // Makes Qt repaint the button when the mouse enters or leaves, which the hover colours depend
    // on.
    setAttribute(Qt::WA_Hover);
}

void KEasyFlatButton::setTextColor(
    const QColor &normal, const QColor &hover, const QColor &pressed, const QColor &disabled)
{
    stateColors.setText(normal, hover, pressed, disabled);
    update();
}

void KEasyFlatButton::setBorderColor(
    const QColor &normal, const QColor &hover, const QColor &pressed, const QColor &disabled)
{
    stateColors.setFrame(normal, hover, pressed, disabled);
    update();
}

void KEasyFlatButton::setBackgroundColor(
    const QColor &normal, const QColor &hover, const QColor &pressed, const QColor &disabled)
{
    stateColors.setBackground(normal, hover, pressed, disabled);
    update();
}

void KEasyFlatButton::setRadius(int value)
{
    radius = value;
}

void KEasyFlatButton::setBorderWidth(int width)
{
    borderWidth = width;
}

void KEasyFlatButton::setIconSpacing(int spacing)
{
    iconSpacing = spacing;
}

void KEasyFlatButton::setIconPosition(int position)
{
    iconPosition = position;
}

void KEasyFlatButton::setPrimaryLook()
{
    const QColor blues[] = { QColor(KitFigures::linkBlue), QColor(KitFigures::hoverBlue),
        QColor(KitFigures::pressedBlue), QColor(KitFigures::disabledGrey) };
    const QColor white(KitFigures::paperWhite);
    setBackgroundColor(blues[0], blues[1], blues[2], blues[3]);
    setTextColor(white, white, white, QColor(KitFigures::disabledInk));
    // With NoBorder set below, these colours are not painted; they show if a caller later chooses
    // another border type.
    setBorderColor(blues[0], blues[1], blues[2], blues[3]);
    setBorderType(NoBorder);
}

void KEasyFlatButton::setBorderType(int type)
{
    borderType = type;
    update();
}

void KEasyFlatButton::setRightIcon(const QIcon &icon)
{
    rightIcon = icon;
}

void KEasyFlatButton::setRightIconSize(const QSize &size)
{
    rightIconSize = size;
}

void KEasyFlatButton::setRightIconSpacing(int spacing)
{
    rightIconSpacing = spacing;
}

QSize KEasyFlatButton::sizeHint() const
{
    const QMargins margins = contentsMargins();
    // Without a text the button is just its icon plus the margins.
    if (text().isEmpty())
        return iconSize().grownBy(margins);
    if (iconPosition > IconRight)
        return QAbstractButton::sizeHint();

    const QSize textSize = fontMetrics().size(Qt::TextSingleLine, text());
    // The icon size counts even when no icon is set, but the gap only when there are both a text
    // and an icon. With no margins, a 40 x 14 text, a 16 x 16 icon and a gap of 6, the hint is 62
    // x 16; a right icon of 12 x 12 with spacing 4 makes it 78 x 16.
    int width = textSize.width() + margins.left() + margins.right() + iconSize().width();
    if (textSize.width() != 0 && !icon().isNull())
        width += iconSpacing;
    int tallest = qMax(iconSize().height(), textSize.height());
    if (!rightIcon.isNull()) {
        width += rightIconSize.width() + rightIconSpacing;
        tallest = qMax(tallest, rightIconSize.height());
    }
    return QSize(width, margins.top() + margins.bottom() + tallest);
}

KEasyFlatButton::Layout KEasyFlatButton::layOut() const
{
    Layout layout;
    QRect content = kuiopt::calcCenterRect(rect(), sizeHint());
    if (text().isEmpty()) {
        layout.icon = content;
        return layout;
    }
    if (icon().isNull() || iconSize().isNull()) {
        layout.text = content;
        return layout;
    }
    content = content.marginsRemoved(contentsMargins());
    if (!rightIcon.isNull()) {
        // The strip cut off the right end holds the gap and the icon. Moving its left edge past
        // the gap leaves just the icon: with an icon 12 wide and spacing 4, a strip of 16 shrinks
        // to 12.
        QRect strip = kuiopt::cutRectRight(content, rightIconSize.width() + rightIconSpacing);
        strip.setLeft(strip.left() + rightIconSpacing);
        layout.rightIcon = strip;
    }
    if (iconPosition == IconLeft) {
        layout.icon = kuiopt::cutRectLeft(content, iconSize());
        // The result is dropped on purpose: the cut serves to take the gap out of content, so that
        // what remains is the text's place.
        kuiopt::cutRectLeft(content, iconSpacing);
    } else if (iconPosition == IconRight) {
        layout.icon = kuiopt::cutRectRight(content, iconSize());
        kuiopt::cutRectRight(content, iconSpacing);
    } else {
        return layout;
    }
    layout.text = content;
    return layout;
}

void KEasyFlatButton::paintFrame(QPainter &painter, const KButtonStateColors::Entry &entry) const
{
    if (!entry.frame.isValid())
        return;
    // The frame is a filled shape in the frame colour with the background laid over its inside, so
    // what stays visible is a rim borderWidth wide.
    if (borderType == RoundedFrame) {
        painter.save();
        painter.setRenderHint(QPainter::Antialiasing, true);
        painter.setPen(Qt::NoPen);
        painter.setBrush(entry.frame);
        painter.drawRoundedRect(rect(), radius, radius);
        if (entry.background.isValid()) {
            const QRect inner
                = rect().adjusted(borderWidth, borderWidth, -borderWidth, -borderWidth);
            // A translucent background would let the frame colour beneath it shine through, so
            // white goes under it first.
            if (entry.background.alpha() != 255) {
                painter.setBrush(Qt::white);
                painter.drawRoundedRect(inner, radius, radius);
            }
            painter.setBrush(entry.background);
            painter.drawRoundedRect(inner, radius, radius);
        }
        painter.restore();
    } else if (borderType == BottomLine) {
        const int one = KLiteStyle::dpiScaled(1);
        QRect strip;
        // setCoords takes inclusive edges. For a button of 100 x 30 with a border width of 1 at
        // scale 1, the strip runs from x 2 to 97 on row 29, a line one pixel high set in from both
        // ends.
        strip.setCoords(rect().left() + borderWidth + one, rect().bottom() - borderWidth + one,
            rect().right() - borderWidth - one, rect().bottom());
        painter.fillRect(strip, entry.frame);
    }
}

void KEasyFlatButton::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    const Layout layout = layOut();
    const KButtonStateColors::Entry entry = stateColors.entry(KButtonStateColors::stateOf(this));

    // This has to come before paintFrame, whose rounded frame fills the whole button again and
    // lays the background back inside it.
    KButtonStateColors::paintBackground(painter, rect(), entry.background, radius);
    paintFrame(painter, entry);

    Qt::Alignment alignment = Qt::AlignHCenter;
    // The text is aligned to the side away from the icon, so any spare room falls between the two.
    // Without an icon it is centred.
    if (!icon().isNull())
        alignment = iconPosition == IconLeft ? Qt::AlignRight : Qt::AlignLeft;
    KButtonStateColors::paintText(
        painter, this, layout.text, int(alignment | Qt::AlignVCenter), entry.text);

    const QIcon::Mode mode = KButtonStateColors::iconModeOf(this);
    if (!layout.icon.isNull() && !icon().isNull())
        icon().paint(&painter, layout.icon, Qt::AlignCenter, mode, QIcon::Off);
    if (!layout.rightIcon.isNull() && !rightIcon.isNull())
        rightIcon.paint(&painter, layout.rightIcon, Qt::AlignCenter, mode, QIcon::Off);
}
