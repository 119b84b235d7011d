/*
 * Gives list rows one size, 190 by 30 design units scaled for the screen, whatever text or style
 * they have.
 */
#include "classicshare/ksettingitemdelegate.h"

#include "zeqlite/klitestyle.h"

namespace {

const QSize itemDesignSize(190, 30);

} // namespace

KSettingItemDelegate::KSettingItemDelegate(QObject *parent)
    : QStyledItemDelegate(parent)
{ }

QSize KSettingItemDelegate::sizeHint(const QStyleOptionViewItem &, const QModelIndex &) const
{
    return KLiteStyle::dpiScaledSize(itemDesignSize);
}
