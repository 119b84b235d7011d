/*
 * Declares a self-contained member row that owns its child widgets and reports menu requests by
 * user id, leaving the menu itself to the receiver.
 */
#pragma once

#include <QPixmap>
#include <QWidget>

class KEasyFlatButton;
class QLabel;

// A row of the member list: avatar, name and the member's role or permission button.
class KContactItemWidget : public QWidget
{
    Q_OBJECT
public:
    // The constructor takes the role as a plain int, so callers depend on these numbers.
    enum Role {
        CreatorRole = 1,
        GroupRole = 2,
        ViewRole = 3,
        EditRole = 4,
    };

    KContactItemWidget(QWidget *parent, int role, const QString &userId, const QString &name,
        const QString &avatarUrl, const QPixmap &avatar);

    QString userId() const { return id; }
    QString shownName() const;
    void setAvatar(const QPixmap &picture);

signals:
    void showPersonMenu(const QPoint &globalPos, const QString &userId);

private slots:
    void onShowPermissionMenu();

private:
    void initUi();
    void roundAvatar();

    int role;
    QString id;
    QString name;
    QString avatarUrl;
    // Holds the rounded, scaled copy once set; the picture as supplied is not kept.
    QPixmap avatar;
    QLabel *avatarLabel = nullptr;
    QLabel *nameLabel = nullptr;
    QLabel *roleLabel = nullptr;
    KEasyFlatButton *permissionButton = nullptr;
};
