/*
 * Keeps a button's colours in a map keyed by state, and supplies static helpers that work out a
 * button's state and paint its background and text. A paint routine asks stateOf for the state,
 * passes it to entry, and hands the colours it gets back to paintBackground and paintText. The
 * helpers get the button and the painter as arguments and keep nothing between calls.
 */
#include "ui/kit/kbuttonstatecolors.h"

#include <QAbstractButton>
#include <QPainter>
#include <QStyleOption>

namespace {

const QString kitFontFamily = QStringLiteral("Microsoft YaHei UI");

} // namespace

void KButtonStateColors::setText(
    const QColor &normal, const QColor &hover, const QColor &pressed, const QColor &disabled)
{
    set(&Entry::text, normal, hover, pressed, disabled);
}

void KButtonStateColors::setFrame(
    const QColor &normal, const QColor &hover, const QColor &pressed, const QColor &disabled)
{
    set(&Entry::frame, normal, hover, pressed, disabled);
}

void KButtonStateColors::setBackground(
    const QColor &normal, const QColor &hover, const QColor &pressed, const QColor &disabled)
{
    set(&Entry::background, normal, hover, pressed, disabled);
}

void KButtonStateColors::set(QColor Entry::*slot, const QColor &normal, const QColor &hover,
    const QColor &pressed, const QColor &disabled)
{
    entries[Normal].*slot = normal;
    const QColor others[] = { hover, pressed, disabled };
    // A valid colour creates the state's entry, and from then on that entry stands alone: with
    // only a hover text set, entry(Hover) has an invalid background and does not borrow the normal
    // one.
    for (int state = Hover; state <= Disabled; ++state) {
        const QColor &colour = others[state - Hover];
        if (colour.isValid())
            entries[state].*slot = colour;
    }
}

KButtonStateColors::Entry KButtonStateColors::entry(int state) const
{
    // Normal is in the map from the start, so this fallback also serves numbers outside the enum.
    return entries.value(state, entries.value(Normal));
}

int KButtonStateColors::stateOf(const QAbstractButton *button)
{
    // The order decides: a disabled button never counts as pressed or hovered, and a held button
    // under the mouse is Pressed.
    if (!button->isEnabled())
        return Disabled;
    if (button->isDown())
        return Pressed;
    QStyleOption option;
    option.initFrom(button);
    return option.state & QStyle::State_MouseOver ? Hover : Normal;
}

QIcon::Mode KButtonStateColors::iconModeOf(const QAbstractButton *button)
{
    switch (stateOf(button)) {
    case Disabled:
        return QIcon::Disabled;
    case Pressed:
        return QIcon::Selected;
    case Hover:
        return QIcon::Active;
    default:
        return QIcon::Normal;
    }
}

void KButtonStateColors::paintBackground(
    QPainter &painter, const QRect &rect, const QColor &background, int radius)
{
    if (!background.isValid())
        return;
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing, radius != 0);
    painter.setPen(Qt::NoPen);
    painter.setBrush(background);
    painter.drawRoundedRect(rect, radius, radius);
    painter.restore();
}

void KButtonStateColors::paintText(QPainter &painter, const QAbstractButton *button,
    const QRect &rect, int alignment, const QColor &colour)
{
    if (rect.isNull() || button->text().isEmpty())
        return;
    QFont textFont = button->font();
    textFont.setFamily(kitFontFamily);
    // The painter's font, brush and pen stay changed afterwards, unlike in paintBackground.
    painter.setFont(textFont);
    painter.setBrush(Qt::NoBrush);
    painter.setPen(colour.isValid() ? colour : QColor(Qt::white));
    painter.drawText(rect, alignment, button->text());
}
