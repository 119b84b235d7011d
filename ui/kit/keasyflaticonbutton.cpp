/*
 * Stores three pictures in one QIcon under modes that stand for button states, and paints the one
 * that fits the moment. setIcons and paintEvent share that mapping: Active means hovered and
 * Selected means pressed, so a change to one needs the same change in the other.
 */
#include "ui/kit/keasyflaticonbutton.h"

#include "zeqlite/klitestyle.h"

#include <QPainter>
#include <QStyleOption>

KEasyFlatIconButton::KEasyFlatIconButton(QWidget *parent)
    : QAbstractButton(parent)
{
    setAttribute(Qt::WA_Hover);
}

void KEasyFlatIconButton::setIcons(
    const QPixmap &normal, const QPixmap &hover, const QPixmap &pressed)
{
    QIcon pictures;
    pictures.addPixmap(normal, QIcon::Normal, QIcon::Off);
    pictures.addPixmap(hover, QIcon::Active, QIcon::Off);
    pictures.addPixmap(pressed, QIcon::Selected, QIcon::Off);
    setIcon(pictures);
}

void KEasyFlatIconButton::paintEvent(QPaintEvent *)
{
    QStyleOption option;
    option.initFrom(this);
    QIcon::Mode mode = QIcon::Normal;
    // Pressed is tested first, since a held button is normally under the mouse too.
    if (isDown())
        mode = QIcon::Selected;
    else if (option.state & QStyle::State_MouseOver)
        mode = QIcon::Active;

    QPainter painter(this);
    painter.setRenderHint(QPainter::SmoothPixmapTransform, true);
    if (qFuzzyCompare(KLiteStyle::dpi(), 1.0)) {
        icon().paint(&painter, rect(), Qt::AlignCenter, mode, QIcon::Off);
        return;
    }
    // QIcon may return a pixmap smaller than asked for, so at other scales it is stretched over
    // the whole button.
    const QPixmap pixmap = icon().pixmap(size(), mode, QIcon::Off);
    if (!pixmap.isNull())
        painter.drawPixmap(rect(), pixmap);
}
