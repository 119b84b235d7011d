/*
 * Builds one member row and keeps its avatar round. The constructor stores the data and calls
 * initUi(), which creates all the widgets and then lets the role decide whether a plain label or a
 * permission button ends the row. A picture that arrives later enters through setAvatar() and
 * takes the same rounding path as one given at the start. A click on the button leaves the row as
 * a signal with a screen position and the user id.
 */
#include "share19/kcontactitemwidget.h"

#include "core/uihelpers.h"
#include "share19/share19fonts.h"
#include "ui/kit/keasyflatbutton.h"
#include "ui/kit/kitfigures.h"
#include "zeqlite/klitestyle.h"

#include <QFontMetrics>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>

namespace {

const int avatarPx = 20;
const int nameWidthPx = 290;

const QPixmap &defaultAvatar()
{
    // Rendered on first use and then shared by all rows. A pixmap needs the running GUI
    // application, so it cannot be a namespace-level constant.
    static const QPixmap picture
        = svgPixmap(QStringLiteral("res:/res/kshare19/svg/other/default_avatar.svg"),
            KLiteStyle::dpiScaled(QSize(avatarPx, avatarPx)));
    return picture;
}

} // namespace

KContactItemWidget::KContactItemWidget(QWidget *parent, int role, const QString &userId,
    const QString &name, const QString &avatarUrl, const QPixmap &avatar)
    : QWidget(parent)
    , role(role)
    , id(userId)
    , name(name)
    , avatarUrl(avatarUrl)
    , avatar(avatar)
{
    initUi();
}

void KContactItemWidget::initUi()
{
    // Set before the name is shortened below, since that step measures with font().
    setFont(share19Font(12));
    avatarLabel = new QLabel(this);
    avatarLabel->setFixedSize(KLiteStyle::dpiScaled(QSize(avatarPx, avatarPx)));
    avatarLabel->setScaledContents(true);
    // Only a supplied picture is rounded; the default one is used as drawn.
    if (avatar.isNull())
        avatar = defaultAvatar();
    else
        roundAvatar();
    avatarLabel->setPixmap(avatar);

    nameLabel = new QLabel(this);
    nameLabel->setStyleSheet(QStringLiteral("color:%1;").arg(QLatin1String(KitFigures::labelGrey)));
    // A name is outside text: without this, one such as "<b>Ann</b>" would be read as markup.
    nameLabel->setTextFormat(Qt::PlainText);
    // The label gets the shortened text, which is what shownName() returns; the name member keeps
    // the full one.
    nameLabel->setText(
        QFontMetrics(font()).elidedText(name, Qt::ElideRight, KLiteStyle::dpiScaled(nameWidthPx)));
    roleLabel = new QLabel(this);
    roleLabel->setStyleSheet(QStringLiteral("color:%1;").arg(QLatin1String(KitFigures::labelGrey)));
    roleLabel->hide();

    permissionButton = new KEasyFlatButton(this);
    permissionButton->setObjectName(QStringLiteral("memberPermissionButton"));
    permissionButton->setIconPosition(KEasyFlatButton::IconLeft);
    permissionButton->setRightIcon(
        makeSvgIcon(QStringLiteral("res:/res/kshare19/svg/16x16/down.svg")));
    permissionButton->setRightIconSize(KLiteStyle::dpiScaled(QSize(16, 16)));
    permissionButton->setIconSpacing(KLiteStyle::dpiScaled(6));
    permissionButton->setRightIconSpacing(KLiteStyle::dpiScaled(6));
    permissionButton->setTextColor(
        QColor(KitFigures::bodyInk), QColor(KitFigures::bodyInk), QColor(KitFigures::bodyInk));
    permissionButton->setBorderType(KEasyFlatButton::NoBorder);
    // Only these two roles give the button a text and an icon.
    if (role == ViewRole || role == EditRole) {
        const bool edit = role == EditRole;
        permissionButton->setText(edit ? tr("Editable") : tr("View only"));
        permissionButton->setIcon(
            makeSvgIcon(edit ? QStringLiteral("res:/res/kshare19/svg/16x16/share_edit.svg")
                             : QStringLiteral("res:/res/kshare19/svg/16x16/share_view.svg")));
    }
    connect(permissionButton, &QAbstractButton::clicked, this,
        &KContactItemWidget::onShowPermissionMenu);

    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(KLiteStyle::dpiScaled(QMargins(0, 10, 0, 10)));
    layout->setSpacing(KLiteStyle::dpiScaled(8));
    layout->addWidget(avatarLabel);
    layout->addWidget(nameLabel);
    layout->addStretch(1);
    layout->addWidget(roleLabel);
    layout->addWidget(permissionButton);

    // These roles cannot be changed from the row, so the label replaces the button and no menu
    // request can come from a click.
    if (role == CreatorRole || role == GroupRole) {
        roleLabel->setText(role == CreatorRole ? tr("Creator") : tr("By member permission"));
        roleLabel->show();
        permissionButton->hide();
    }
}

QString KContactItemWidget::shownName() const
{
    return nameLabel->text();
}

void KContactItemWidget::setAvatar(const QPixmap &picture)
{
    avatar = picture;
    roundAvatar();
    avatarLabel->setPixmap(avatar);
}

void KContactItemWidget::roundAvatar()
{
    // A null picture stays null, and setAvatar() then leaves the label empty instead of going back
    // to the default.
    if (avatar.isNull())
        return;
    // The picture is stretched to this square, so one that is not square loses its proportions.
    const QSize side = KLiteStyle::dpiScaled(QSize(avatarPx, avatarPx));
    QPixmap round(side);
    round.fill(Qt::transparent);
    QPainter painter(&round);
    painter.setRenderHints(QPainter::Antialiasing | QPainter::SmoothPixmapTransform);
    QPainterPath circle;
    circle.addEllipse(QRectF(QPointF(0, 0), QSizeF(side)));
    painter.setClipPath(circle, Qt::ReplaceClip);
    painter.drawPixmap(QRect(QPoint(0, 0), side), avatar);
    // Painting has to end before the pixmap is copied into the member.
    painter.end();
    avatar = round;
}

void KContactItemWidget::onShowPermissionMenu()
{
    if (!permissionButton)
        return;
    // The button's position is relative to the row, so the row does the mapping. A button at (300,
    // 8) sized 80 by 20 gives (383, 38), just below and right of its lower right corner.
    const QPoint corner(permissionButton->x() + permissionButton->width() + 3,
        permissionButton->y() + permissionButton->height() + 10);
    emit showPersonMenu(mapToGlobal(corner), id);
}
