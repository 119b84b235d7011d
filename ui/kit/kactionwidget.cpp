/*
 * Paints a menu-like row by hand: a leading icon, an optional second icon and a text, with a faint
 * tint under the mouse. The size hint and the painting take their measures from the same small
 * methods, so a change to one of these keeps both in step.
 */
#include "ui/kit/kactionwidget.h"

#include "zeqlite/kdrawhelper.h"
#include "zeqlite/klitestyle.h"
#include "zeqlite/kuiopt.h"

#include <QPainter>
#include <QtMath>
#include <QStyleOption>

KActionWidget::KActionWidget(QWidget *parent)
    : QWidget(parent)
{
    // Makes Qt repaint when the mouse enters or leaves, which the tint in paintEvent depends on.
    setAttribute(Qt::WA_Hover);
    setAttribute(Qt::WA_TranslucentBackground);
}

void KActionWidget::setIcon(const QIcon &icon)
{
    leadingIcon = icon;
}

void KActionWidget::setText(const QString &text)
{
    rowText = text;
}

void KActionWidget::setTextColor(const QColor &colour)
{
    // An invalid colour is ignored and the last one stays.
    if (colour.isValid())
        textColor = colour;
}

void KActionWidget::setSecondIcon(const QIcon &icon)
{
    secondIcon = icon;
}

QString KActionWidget::text() const
{
    return rowText;
}

int KActionWidget::leadingIconSpacing() const
{
    return KLiteStyle::dpiScaled(6);
}

QSize KActionWidget::leadingIconSize() const
{
    return KLiteStyle::dpiScaledSize(16, 16);
}

int KActionWidget::secondIconSpacing() const
{
    return KLiteStyle::dpiScaled(4);
}

QSize KActionWidget::secondIconSize() const
{
    return KLiteStyle::dpiScaledSize(16, 16);
}

QMargins KActionWidget::itemMargins() const
{
    return KLiteStyle::dpiScaled(QMargins(8, 0, 8, 0));
}

QFont KActionWidget::textFont() const
{
    // Works on a copy; the widget's own font is unchanged.
    QFont rowFont = font();
    rowFont.setPixelSize(KLiteStyle::dpiScaled(12));
    return rowFont;
}

QSize KActionWidget::sizeHint() const
{
    const QMargins margins = itemMargins();
    // Room for the leading icon is counted even without one, so the texts of stacked rows line up.
    // Unscaled, a text 50 wide needs 8 + 8 + 6 + 16 + 50 = 88, and a second icon adds 4 + 16.
    int width = margins.left() + margins.right() + leadingIconSpacing() + leadingIconSize().width();
    // Rounded up: a row as wide as its hint shows its text whole, not elided by a pixel.
    if (!rowText.isEmpty())
        width += qCeil(QFontMetricsF(textFont()).horizontalAdvance(rowText));
    if (!secondIcon.isNull())
        width += secondIconSpacing() + secondIconSize().width();
    return QSize(width, KLiteStyle::dpiScaled(30));
}

void KActionWidget::paintEvent(QPaintEvent *)
{
    QStyleOption option;
    option.initFrom(this);
    QPainter painter(this);
    if (option.state & QStyle::State_MouseOver)
        painter.fillRect(rect(), QColor(0, 0, 0, 10));

    // The places are cut from left to right, in the order they appear; what remains of work is the
    // text's room.
    QRect work = rect().marginsRemoved(itemMargins());
    const QRect leadingPlace = kuiopt::cutRectLeft(work, leadingIconSize());
    kuiopt::cutRectLeft(work, leadingIconSpacing());
    QRect secondPlace;
    if (!secondIcon.isNull()) {
        secondPlace = kuiopt::cutRectLeft(work, secondIconSize());
        kuiopt::cutRectLeft(work, secondIconSpacing());
    }

    if (!leadingIcon.isNull())
        KDrawHelper::drawIcon(&painter, leadingPlace, leadingIcon, &option, true, QString());
    if (!secondIcon.isNull())
        KDrawHelper::drawIcon(&painter, secondPlace, secondIcon, &option, true, QString());

    if (!rowText.isEmpty()) {
        const QFont rowFont = textFont();
        painter.setFont(rowFont);
        painter.setPen(textColor);
        // In a row narrower than its hint the middle gives way, so the start and end of the text
        // stay readable.
        const QString shown
            = QFontMetrics(rowFont).elidedText(rowText, Qt::ElideMiddle, work.width());
        // An ampersand that marks a shortcut is neither drawn nor turned into an underline.
        painter.drawText(work, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextHideMnemonic, shown);
    }
}
