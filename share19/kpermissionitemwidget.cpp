/*
 * Builds a permission choice as a fixed row of icon, two lines of text and a check mark, all
 * created once by initUi(). The check mark's visibility is the only record of the checked state:
 * setChecked() writes it and isChecked() reads it back. The row does not react to clicks or
 * uncheck its neighbours; that is left to its user.
 */
#include "share19/kpermissionitemwidget.h"

#include "core/uihelpers.h"
#include "share19/share19fonts.h"
#include "ui/kit/kitfigures.h"
#include "zeqlite/klitestyle.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

KPermissionItemWidget::KPermissionItemWidget(
    QWidget *parent, const QString &iconPath, const QString &title, const QString &description)
    : QWidget(parent)
    , iconPath(iconPath)
    , titleText(title)
    , description(description)
{
    initUi();
}

void KPermissionItemWidget::initUi()
{
    iconLabel = new QLabel(this);
    iconLabel->setFixedSize(KLiteStyle::dpiScaled(QSize(32, 32)));
    iconLabel->setScaledContents(true);
    iconLabel->setPixmap(svgPixmap(iconPath, KLiteStyle::dpiScaled(QSize(32, 32))));

    auto *titleLabel = new QLabel(titleText, this);
    titleLabel->setFont(share19Font(14));
    titleLabel->setStyleSheet(QStringLiteral("color:%1;").arg(QLatin1String(KitFigures::titleInk)));
    auto *descriptionLabel = new QLabel(description, this);
    descriptionLabel->setFont(share19Font(12));
    descriptionLabel->setStyleSheet(
        QStringLiteral("color:%1;").arg(QLatin1String(KitFigures::captionGrey)));
    auto *column = new QVBoxLayout;
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(titleLabel, 0, Qt::AlignTop);
    column->addSpacing(KLiteStyle::dpiScaled(2));
    column->addWidget(descriptionLabel, 0, Qt::AlignBottom);

    checkLabel = new QLabel(this);
    checkLabel->setFixedSize(KLiteStyle::dpiScaled(QSize(24, 24)));
    checkLabel->setScaledContents(true);
    checkLabel->setPixmap(svgPixmap(QStringLiteral("res:/res/kshare19/svg/24x24/select_check.svg"),
        KLiteStyle::dpiScaled(QSize(24, 24))));
    // Rows start unchecked. A hidden widget takes no room in the layout, so the text column is
    // wider until the mark appears.
    checkLabel->hide();

    // The check mark sits as far in from the right as the icon from the left, close to the
    // texts: a checked row leaves its longest description its whole width.
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(KLiteStyle::dpiScaled(QMargins(16, 14, 16, 14)));
    layout->setSpacing(0);
    layout->addWidget(iconLabel, 0, Qt::AlignVCenter);
    layout->addSpacing(KLiteStyle::dpiScaled(16));
    // The column alone stretches and takes all spare width, which keeps the check mark at the
    // right edge.
    layout->addLayout(column, 1);
    // This gap stays when the mark is hidden: an unchecked row has 8 + 16 = 24 units to the right
    // of its texts, a checked one 8 + 24 + 16 = 48.
    layout->addSpacing(KLiteStyle::dpiScaled(8));
    layout->addWidget(checkLabel, 0, Qt::AlignVCenter);
}

void KPermissionItemWidget::setChecked(bool checked)
{
    checkLabel->setVisible(checked);
}

bool KPermissionItemWidget::isChecked() const
{
    // Asks for the label's own hidden flag, because isVisible() would also be false for a checked
    // row whose window is not shown yet.
    return !checkLabel->isHidden();
}
