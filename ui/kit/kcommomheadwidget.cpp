/*
 * Builds a fixed-height row in its constructor and turns a click on its close button into a signal
 * of its own. The row closes nothing itself: whoever owns it connects to closeBtnClicked and
 * decides what happens.
 */
#include "ui/kit/kcommomheadwidget.h"

#include "core/uihelpers.h"
#include "ui/kit/keasyflaticonbutton.h"
#include "ui/kit/kitfigures.h"
#include "zeqlite/klitestyle.h"

#include <QHBoxLayout>
#include <QLabel>

KCommomHeadWidget::KCommomHeadWidget(QWidget *parent)
    : QWidget(parent)
{
    QFont smallFont = font();
    smallFont.setPixelSize(KLiteStyle::dpiScaled(12));
    setFixedHeight(KLiteStyle::dpiScaled(48));
    // A QWidget subclass paints a style sheet background only with this attribute. The sheet has
    // no selector, so it reaches the child widgets as well.
    setAttribute(Qt::WA_StyledBackground);
    setStyleSheet(
        QStringLiteral("background-color: %1;").arg(QLatin1String(KitFigures::paperWhite)));

    const QSize iconSize = KLiteStyle::dpiScaledSize(16, 16);
    logoLabel = new QLabel(this);
    logoLabel->setFixedSize(iconSize);
    // The pixmap is stretched to the label's fixed size, so the logo fills it even if the icon
    // yields a smaller picture.
    logoLabel->setScaledContents(true);
    logoLabel->setPixmap(makeSvgIcon(QStringLiteral("res:/res/kshare19/svg/16x16/logo.svg"))
                             .pixmap(iconSize, QIcon::Normal, QIcon::Off));

    titleLabel = new QLabel(tr("Share File"), this);
    titleLabel->setFont(smallFont);
    titleLabel->setStyleSheet(
        QStringLiteral("color:%1;").arg(QLatin1String(KitFigures::secondaryInk)));

    auto *closeButton = new KEasyFlatIconButton(this);
    closeButton->setFixedSize(iconSize);
    closeButton->setEnabled(true);
    closeButton->setIcons(
        svgPixmap(QStringLiteral("res:/res/kshare19/svg/16x16/close_normal.svg"), iconSize),
        svgPixmap(QStringLiteral("res:/res/kshare19/svg/16x16/close_active.svg"), iconSize),
        svgPixmap(QStringLiteral("res:/res/kshare19/svg/16x16/close_select.svg"), iconSize));
    connect(closeButton, SIGNAL(clicked()), this, SLOT(onCloseBtnClicked()));

    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(KLiteStyle::dpiScaled(QMargins(16, 0, 16, 0)));
    layout->setSpacing(KLiteStyle::dpiScaled(6));
    layout->addWidget(logoLabel, 0, Qt::AlignVCenter);
    layout->addWidget(titleLabel, 0, Qt::AlignVCenter);
    // The stretch takes the spare width, which keeps the logo and caption at the left and the
    // close button at the right.
    layout->addStretch();
    layout->addWidget(closeButton, 0, Qt::AlignVCenter);
}

void KCommomHeadWidget::onCloseBtnClicked()
{
    emit closeBtnClicked();
}
