/*
 * A frameless popup that paints its own rounded background and can act as a toggle for the button
 * that opens it. execAtAnchor() remembers the button's rectangle, hideEvent() checks whether the
 * pointer was on it at closing, and the next execAtAnchor() then skips one opening.
 */
#include "ui/kit/ksharemenu.h"

#include "ui/kit/kitfigures.h"
#include "ui/kit/kseparatoractionwidget.h"
#include "ui/kit/kshareshadowborder.h"
#include "zeqlite/klitestyle.h"

#include <QCursor>
#include <QPainter>
#include <QWidgetAction>

namespace { } // namespace

KShareMenu::KShareMenu(QWidget *parent)
    : QMenu(parent)
    , radius(KLiteStyle::dpiScaled(4))
{
    // Leaves the corners outside the rounded rectangle see-through.
    setAttribute(Qt::WA_TranslucentBackground);
    // The no-drop-shadow hint also stands for clearing the window class's drop shadow.
    setWindowFlags(Qt::Popup | Qt::FramelessWindowHint | Qt::NoDropShadowWindowHint);
    new KShareShadowBorder(this, this, true, KitFigures::shadowWidthPx);
}

QAction *KShareMenu::execAtAnchor(const QPoint &position, const QRect &anchor)
{
    // The press on the button has just closed the menu, so this call only clears the block; the
    // next one opens again.
    if (!mayOpen) {
        mayOpen = true;
        return nullptr;
    }
    // Must be in screen coordinates, as it is compared with QCursor::pos(), and set before exec(),
    // which returns only once the menu has closed.
    anchorRect = anchor;
    return exec(position);
}

QAction *KShareMenu::execAt(const QPoint &position)
{
    return exec(position);
}

QWidgetAction *KShareMenu::addSeparatorAction()
{
    auto *action = new QWidgetAction(this);
    action->setDefaultWidget(new KSeparatorActionWidget(this));
    addAction(action);
    return action;
}

void KShareMenu::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing, true);
    painter.setPen(Qt::NoPen);
    painter.setBrush(Qt::white);
    painter.drawRoundedRect(rect(), radius, radius);
    painter.setRenderHint(QPainter::Antialiasing, false);
}

void KShareMenu::hideEvent(QHideEvent *event)
{
    // Menus opened through execAt() have no anchor and leave the flag alone.
    if (anchorRect.isValid())
        mayOpen = !anchorRect.contains(QCursor::pos());
    // Cleared so that a later execAt() isn't judged by an old anchor.
    anchorRect = QRect();
    QMenu::hideEvent(event);
}
