/*
 * Shows members as list items that each carry a KContactItemWidget, and passes every row's menu
 * request on as its own signal. The rows list mirrors the items in insertion order, so
 * addContact() and clearContacts() must change both together. Late avatars are matched to a row by
 * user id.
 */
#include "share19/kcontactlistwidget.h"

#include "share19/kcontactitemwidget.h"
#include "ui/kit/kscrollbarstyle.h"
#include "zeqlite/klitestyle.h"

#include <QScrollBar>

namespace {

const int rowHeightPx = 36;
const int scrollBarWidthPx = 6;

} // namespace

KContactListWidget::KContactListWidget(QWidget *parent)
    : KFitClickListWidget(parent)
{
    // setStyle() does not take ownership, so the pointer is kept for the destructor.
    scrollStyle = new KScrollBarStyle(nullptr, KLiteStyle::dpiScaled(scrollBarWidthPx));
    verticalScrollBar()->setStyle(scrollStyle);
    setSelectionMode(QAbstractItemView::NoSelection);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setFrameShape(QFrame::NoFrame);
    setFocusPolicy(Qt::NoFocus);
    setSpacing(0);
    viewport()->setAutoFillBackground(false);
    setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    setStyleSheet(QStringLiteral(
        "QListWidget::Item:hover { background:rgba(255, 255, 255, "
        "100%);}QListWidget::item:selected "
        "{ background:rgba(255, 255, 255, 100%);}QListWidget::item:selected:!active { "
        "background:rgba(255, 255, 255, 100%);}"));
}

KContactListWidget::~KContactListWidget()
{
    // The scroll bar is destroyed only later, with the base class, so it lets go of the style
    // before the style is deleted.
    verticalScrollBar()->setStyle(nullptr);
    delete scrollStyle;
}

void KContactListWidget::addContact(int role, const QString &userId, const QString &name,
    const QString &avatarUrl, const QPixmap &avatar)
{
    auto *item = new QListWidgetItem;
    // An item does not take its height from the widget set on it, so the row height is given here.
    item->setSizeHint(QSize(sizeHint().width(), KLiteStyle::dpiScaled(rowHeightPx)));
    auto *row = new KContactItemWidget(this, role, userId, name, avatarUrl, avatar);
    connect(row, &KContactItemWidget::showPersonMenu, this, &KContactListWidget::showPersonMenu);
    rows.append(item);
    // The item must be in the list before a widget can be set on it.
    addItem(item);
    setItemWidget(item, row);
}

void KContactListWidget::clearContacts()
{
    // clear() deletes the items, so the pointers to them are dropped first.
    rows.clear();
    clear();
}

QList<KContactItemWidget *> KContactListWidget::contactRows() const
{
    QList<KContactItemWidget *> widgets;
    for (QListWidgetItem *item : rows)
        widgets << qobject_cast<KContactItemWidget *>(itemWidget(item));
    return widgets;
}

void KContactListWidget::onUserAvatarArrive(const QString &userId, const QPixmap &avatar)
{
    // An empty id would match rows added without one, and a null picture would blank the avatar.
    if (userId.isEmpty() || avatar.isNull())
        return;
    for (KContactItemWidget *row : contactRows()) {
        if (row && row->userId() == userId) {
            row->setAvatar(avatar);
            return;
        }
    }
}
