/*
 * Moves the dialog with the mouse while a drag that began in its top strip lasts. The press
 * records where the mouse took hold, each move places the dialog so that this point stays under
 * the mouse, and the release ends the drag. The base class still gets all three events.
 */
#include "ui/kit/keasyuidragtitledlg.h"

#include "core/uihelpers.h"
#include "ui/kit/kitfigures.h"
#include "zeqlite/klitestyle.h"

#include <QMouseEvent>

namespace {

// What stays on the screens at the left and right edges.
const int keptLeftPx = 36;
const int keptRightPx = 10;

} // namespace

KEasyUiDragTitleDlg::KEasyUiDragTitleDlg(QWidget *parent)
    : QDialog(parent)
    , titleHeight(KLiteStyle::dpiScaled(KitFigures::titleHeightPx))
{ }

void KEasyUiDragTitleDlg::mousePressEvent(QMouseEvent *event)
{
    // Measured from the dialog's top left corner, so its y also tells whether the press hit the
    // title strip.
    pressOffset = event->globalPos() - pos();
    if (pressOffset.y() < titleHeight)
        dragging = true;
    QDialog::mousePressEvent(event);
}

void KEasyUiDragTitleDlg::mouseReleaseEvent(QMouseEvent *event)
{
    dragging = false;
    QDialog::mouseReleaseEvent(event);
}

void KEasyUiDragTitleDlg::mouseMoveEvent(QMouseEvent *event)
{
    if (dragging) {
        const QRect bounds = screensAvailableArea();
        QPoint target = event->globalPos() - pressOffset;
        // At scale 1, a dialog 400 wide on screens that start at x 0 may go left to -364, which
        // leaves 36 pixels in view.
        const int left = bounds.left() - width() + KLiteStyle::dpiScaled(keptLeftPx);
        const int right = bounds.right() - KLiteStyle::dpiScaled(keptRightPx);
        if (target.y() >= bounds.bottom() - titleHeight)
            target.setY(bounds.bottom() - titleHeight);
        else if (target.y() < bounds.top())
            target.setY(bounds.top());
        else if (target.x() <= left)
            target.setX(left);
        else if (target.x() >= right)
            target.setX(right);
        move(target);
    }
    QDialog::mouseMoveEvent(event);
}
