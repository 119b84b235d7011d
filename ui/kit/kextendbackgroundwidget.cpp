/*
 * Fills the whole widget with one antialiased rounded rectangle in a fixed grey. Qt paints child
 * widgets after their parent, so they lie on top of it.
 */
#include "ui/kit/kextendbackgroundwidget.h"

#include "zeqlite/klitestyle.h"

#include <QPainter>

KExtendBackGroundWidget::KExtendBackGroundWidget(QWidget *parent)
    : QWidget(parent)
{ }

void KExtendBackGroundWidget::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(QStringLiteral("#F7F7F7")));
    painter.setRenderHint(QPainter::Antialiasing, true);
    const int radius = KLiteStyle::dpiScaled(4);
    painter.drawRoundedRect(rect(), radius, radius);
    painter.setRenderHint(QPainter::Antialiasing, false);
}
