/*
 * A row for a menu that paints one thin line and swallows mouse presses and releases.
 */
#include "ui/kit/kseparatoractionwidget.h"

#include "ui/kit/kitfigures.h"
#include "zeqlite/klitestyle.h"
#include "zeqlite/kuiopt.h"

#include <QPainter>

KSeparatorActionWidget::KSeparatorActionWidget(QWidget *parent)
    : QWidget(parent)
{ }

QSize KSeparatorActionWidget::sizeHint() const
{
    return KLiteStyle::dpiScaledSize(1, 5);
}

void KSeparatorActionWidget::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    const QRect line = kuiopt::calcVCenterRect(
        rect().translated(2, 0), QSize(width(), KLiteStyle::dpiScaled(1)));
    painter.fillRect(line, QColor(KitFigures::trackGrey));
}

// Left empty on purpose of behaviour: QWidget's own handler would ignore the event and so pass it
// on to the menu, while an untouched mouse event counts as accepted and stops here.
void KSeparatorActionWidget::mousePressEvent(QMouseEvent *) { }

void KSeparatorActionWidget::mouseReleaseEvent(QMouseEvent *) { }
