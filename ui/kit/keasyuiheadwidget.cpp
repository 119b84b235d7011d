/*
 * Shows a dialog's title row with a back button, a caption, a feedback button and a close button,
 * created only when the row is first made visible. Until then setTitle and setBackBtnVisible just
 * store their values, which build picks up; afterwards they also change the widgets directly.
 * Clicks are passed on as signals, and the row itself does not act on them.
 */
#include "ui/kit/keasyuiheadwidget.h"

#include "core/uihelpers.h"
#include "ui/kit/keasyflatbutton.h"
#include "ui/kit/keasyflaticonbutton.h"
#include "ui/kit/kitfigures.h"
#include "zeqlite/klitestyle.h"

#include <QHBoxLayout>
#include <QLabel>

namespace {

using S = KLiteStyle;

// Makes a square button whose side is given unscaled; the pictures are rendered at the scaled
// size, so they fit the button exactly.
KEasyFlatIconButton *pictureButton(
    QWidget *parent, int side, const QString &normal, const QString &hover, const QString &pressed)
{
    const QSize size = S::dpiScaledSize(side, side);
    auto *button = new KEasyFlatIconButton(parent);
    button->setFixedSize(size);
    button->setEnabled(true);
    button->setIcons(svgPixmap(normal, size), svgPixmap(hover, size), svgPixmap(pressed, size));
    return button;
}

} // namespace

KEasyUiHeadWidget::KEasyUiHeadWidget(QWidget *parent)
    : QWidget(parent)
{ }

void KEasyUiHeadWidget::setTitle(const QString &text)
{
    title = text;
    // titleLabel and backButton are valid only once built is set, so each setter tests it before
    // touching them.
    if (built)
        titleLabel->setText(title);
}

void KEasyUiHeadWidget::setBackBtnVisible(bool visible)
{
    backVisible = visible;
    if (built)
        backButton->setVisible(visible);
}

void KEasyUiHeadWidget::setVisible(bool visible)
{
    // QWidget's show and hide both end up in this virtual method, so either way of showing the row
    // builds it. Building comes before the base call, so the row has its height and layout when it
    // appears. The flag keeps a later show from creating a second set of widgets.
    if (visible && !built)
        build();
    QWidget::setVisible(visible);
}

void KEasyUiHeadWidget::build()
{
    built = true;
    QFont smallFont = font();
    smallFont.setPixelSize(S::dpiScaled(12));
    QFont largeFont = font();
    largeFont.setPixelSize(S::dpiScaled(20));

    setFixedHeight(S::dpiScaled(48));
    setAttribute(Qt::WA_StyledBackground);
    setStyleSheet(
        QStringLiteral("background-color: %1;").arg(QLatin1String(KitFigures::paperWhite)));

    const QSize logoSize = S::dpiScaledSize(16, 16);
    logoLabel = new QLabel(this);
    logoLabel->setFixedSize(logoSize);
    logoLabel->setScaledContents(true);
    logoLabel->setPixmap(
        svgPixmap(QStringLiteral("res:/res/kshare19/svg/16x16/logo.svg"), logoSize));
    // A layout gives no room to a hidden widget, so the back button or the title moves up to the
    // left margin.
    logoLabel->hide();

    titleLabel = new QLabel(tr("Orvix office"), this);
    titleLabel->setFont(largeFont);
    titleLabel->setStyleSheet(QStringLiteral("color:%1;").arg(QLatin1String(KitFigures::titleInk)));
    // An empty title keeps the default caption here, whereas setTitle with an empty text after the
    // build clears the label.
    if (!title.isEmpty())
        titleLabel->setText(title);

    backButton
        = pictureButton(this, 24, QStringLiteral("res:/res/kshare19/svg/24x24/back_normal.svg"),
            QStringLiteral("res:/res/kshare19/svg/24x24/back_hover.svg"),
            QStringLiteral("res:/res/kshare19/svg/24x24/back_normal.svg"));
    connect(backButton, SIGNAL(clicked()), this, SLOT(onBackBtnClicked()));
    backButton->setVisible(backVisible);

    auto *feedbackButton = new KEasyFlatButton(this);
    feedbackButton->setMinimumWidth(S::dpiScaled(32));
    feedbackButton->setFont(smallFont);
    feedbackButton->setText(tr("feedback"));
    feedbackButton->setBackgroundColor(QColor(KitFigures::paperWhite));
    // Hover and pressed get entries that hold only a text colour, so no background is painted in
    // those states and the white beneath shows. A disabled button falls back to the normal entry.
    feedbackButton->setTextColor(QColor(KitFigures::captionGrey), QColor(KitFigures::hoverBlue),
        QColor(KitFigures::pressedBlue));
    feedbackButton->setBorderType(KEasyFlatButton::NoBorder);
    connect(feedbackButton, SIGNAL(clicked()), this, SLOT(onFeedBackBtnClicked()));

    auto *closeButton
        = pictureButton(this, 16, QStringLiteral("res:/res/kshare19/svg/16x16/close_normal.svg"),
            QStringLiteral("res:/res/kshare19/svg/16x16/close_active.svg"),
            QStringLiteral("res:/res/kshare19/svg/16x16/close_select.svg"));
    connect(closeButton, SIGNAL(clicked()), this, SLOT(onCloseBtnClicked()));

    auto *layout = new QHBoxLayout(this);
    // The top margin takes 16 of the 48 pixels of height, so the widgets are centred in the lower
    // 32, which must hold the 24 pixel back button.
    layout->setContentsMargins(S::dpiScaled(QMargins(24, 16, 24, 0)));
    layout->setSpacing(0);
    layout->addWidget(logoLabel, 0, Qt::AlignVCenter);
    layout->addWidget(backButton, 0, Qt::AlignVCenter);
    // This gap stays even when the back button is hidden: at scale 1 the title then starts at 24 +
    // 6 = 30 pixels from the left.
    layout->addSpacing(S::dpiScaled(6));
    layout->addWidget(titleLabel, 0, Qt::AlignVCenter);
    layout->addStretch();
    layout->addWidget(feedbackButton, 0, Qt::AlignVCenter);
    layout->addSpacing(S::dpiScaled(20));
    layout->addWidget(closeButton, 0, Qt::AlignVCenter);
}

void KEasyUiHeadWidget::onFeedBackBtnClicked()
{
    emit feedBackBtnClicked();
}

void KEasyUiHeadWidget::onCloseBtnClicked()
{
    emit closeBtnClicked();
}

void KEasyUiHeadWidget::onBackBtnClicked()
{
    emit backBtnClicked();
}
