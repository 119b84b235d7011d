/*
 * Holds each left press back on a single-shot timer for the system's double-click interval. A
 * double click that comes first stops the timer and is reported alone; otherwise the timeout
 * reports the row at the remembered press position.
 */
#include "ui/kit/kfitclicklistwidget.h"

#include <QApplication>
#include <QMouseEvent>

KFitClickListWidget::KFitClickListWidget(QWidget *parent)
    : QListWidget(parent)
{
    clickTimer.setSingleShot(true);
    connect(&clickTimer, SIGNAL(timeout()), this, SLOT(onListItemClick()));
}

QSize KFitClickListWidget::contentSize() const
{
    return contentsSize();
}

void KFitClickListWidget::mousePressEvent(QMouseEvent *event)
{
    QListWidget::mousePressEvent(event);
    if (event->button() == Qt::LeftButton) {
        pressPos = event->pos();
        clickTimer.start(QApplication::doubleClickInterval());
    }
}

void KFitClickListWidget::mouseDoubleClickEvent(QMouseEvent *event)
{
    clickTimer.stop();
    QListWidget::mouseDoubleClickEvent(event);
    emit sigListItemDoubleClick(itemAt(event->pos()));
}

void KFitClickListWidget::onListItemClick()
{
    // The row is looked up only now, so it is the one at that position after the wait; empty space
    // gives null.
    emit sigListItemClick(itemAt(pressPos));
}
