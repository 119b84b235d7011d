#include "ui/kit/kseparatoractionwidget.h"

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
    painter.fillRect(line, QColor(240, 240, 240));
}

void KSeparatorActionWidget::mousePressEvent(QMouseEvent *) { }

void KSeparatorActionWidget::mouseReleaseEvent(QMouseEvent *) { }
