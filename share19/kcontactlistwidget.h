#pragma once

#include "ui/kit/kfitclicklistwidget.h"

#include <QList>
#include <QPixmap>

class KContactItemWidget;
class KScrollBarStyle;

// The created page's member list; avatars that arrive later replace the first matching row's.
class KContactListWidget : public KFitClickListWidget
{
    Q_OBJECT
public:
    explicit KContactListWidget(QWidget *parent = nullptr);
    ~KContactListWidget() override;

    void addContact(int role, const QString &userId, const QString &name, const QString &avatarUrl,
        const QPixmap &avatar);
    // Empties the list and its rows.
    void clearContacts();
    QList<KContactItemWidget *> contactRows() const;

signals:
    void showPersonMenu(const QPoint &globalPos, const QString &userId);

public slots:
    void onUserAvatarArrive(const QString &userId, const QPixmap &avatar);

private:
    QList<QListWidgetItem *> rows;
    KScrollBarStyle *scrollStyle = nullptr;
};
