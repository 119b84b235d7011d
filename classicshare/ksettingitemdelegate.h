#pragma once

#include <QStyledItemDelegate>

// The rows of a link setting's drop-down list, all of one size.
class KSettingItemDelegate : public QStyledItemDelegate
{
    Q_OBJECT
public:
    explicit KSettingItemDelegate(QObject *parent = nullptr);
    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override;
};
