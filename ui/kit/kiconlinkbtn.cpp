/*
 * Draws a background, a text and an optional icon in the colours of the button's current state,
 * which are looked up anew at each paint. The colour setters ask for a repaint, while the radius,
 * margin and spacing setters only store a value that the next paint or size hint reads.
 */
#include "ui/kit/kiconlinkbtn.h"

#include <QPainter>

KIconLinkBtn::KIconLinkBtn(QWidget *parent)
    : QAbstractButton(parent)
{
    setContentsMargins(0, 0, 0, 0);
    setAttribute(Qt::WA_Hover);
}

void KIconLinkBtn::setTextColor(
    const QColor &normal, const QColor &hover, const QColor &pressed, const QColor &disabled)
{
    stateColors.setText(normal, hover, pressed, disabled);
    update();
}

void KIconLinkBtn::setBackgroundColor(
    const QColor &normal, const QColor &hover, const QColor &pressed, const QColor &disabled)
{
    stateColors.setBackground(normal, hover, pressed, disabled);
    update();
}

void KIconLinkBtn::setRadius(int value)
{
    radius = value;
}

void KIconLinkBtn::setIconMargin(int margin)
{
    iconMargin = margin;
}

void KIconLinkBtn::setIconSpacing(int spacing)
{
    iconSpacing = spacing;
}

QSize KIconLinkBtn::sizeHint() const
{
    int width = fontMetrics().horizontalAdvance(text());
    if (!icon().isNull())
        width += iconMargin + iconSize().width() + iconSpacing;
    // Only the width is given; the height of -1 makes the QSize invalid, so the height has to be
    // set elsewhere.
    return QSize(width, -1);
}

void KIconLinkBtn::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    QRect textRect = rect();
    QRect iconRect;
    if (!icon().isNull()) {
        QRect work = rect();
        work.setLeft(work.left() + iconMargin);
        // A column as wide as the icon and as high as the button, whose centre places the icon.
        const QRect column(work.left(), work.top(), iconSize().width(), work.height());
        iconRect = QRect(QPoint(), iconSize());
        iconRect.moveCenter(column.center());
        // QRect::right() is the last pixel inside, hence the + 1. With margin 8, icon width 16 and
        // spacing 4 the column covers 8 to 23 and the text starts at 28, the same 28 that
        // sizeHint() adds.
        work.setLeft(column.right() + 1 + iconSpacing);
        textRect = work;
    }

    const KButtonStateColors::Entry entry = stateColors.entry(KButtonStateColors::stateOf(this));
    KButtonStateColors::paintBackground(painter, rect(), entry.background, radius);

    const int alignment
        = icon().isNull() ? int(Qt::AlignCenter) : int(Qt::AlignLeft | Qt::AlignVCenter);
    KButtonStateColors::paintText(painter, this, textRect, alignment, entry.text);

    if (!iconRect.isNull() && !icon().isNull()) {
        QIcon::Mode mode = KButtonStateColors::iconModeOf(this);
        // A mode without pixmaps of its own falls back to the normal picture. Disabled is exempt,
        // so that QIcon can still derive a greyed picture for it.
        if (mode != QIcon::Disabled && icon().availableSizes(mode, QIcon::Off).isEmpty())
            mode = QIcon::Normal;
        icon().paint(&painter, iconRect, Qt::AlignCenter, mode, QIcon::Off);
    }
}
