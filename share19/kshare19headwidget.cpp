/*
 * Builds the dialog's header row and reports its clicks. The left side shows either the title or
 * the back button: showBackButton() switches to the button, and a click on it switches back before
 * the signal goes out. The handlers for feedback, send and close do nothing but emit, so what
 * follows is up to the owner.
 */
#include "share19/kshare19headwidget.h"

#include "core/uihelpers.h"
#include "share19/share19fonts.h"
#include "ui/kit/keasyflatbutton.h"
#include "ui/kit/keasyflaticonbutton.h"
#include "ui/kit/kitfigures.h"
#include "zeqlite/klitestyle.h"

#include <QHBoxLayout>
#include <QLabel>

namespace {

// A design size, scaled for the screen; the top margin set on the layout is taken out of it.
const int headHeightPx = 48;

// Gives the send and feedback buttons one look, borderless grey text that turns blue under the
// mouse and when pressed.
KEasyFlatButton *greyTextButton(const QString &text, QWidget *parent)
{
    auto *button = new KEasyFlatButton(parent);
    button->setText(text);
    button->setFont(share19Font(12));
    button->setBackgroundColor(QColor(KitFigures::paperWhite));
    button->setTextColor(QColor(KitFigures::hintGrey), QColor(KitFigures::hoverBlue),
        QColor(KitFigures::pressedBlue));
    button->setBorderType(KEasyFlatButton::NoBorder);
    return button;
}

} // namespace

KShare19HeadWidget::KShare19HeadWidget(QWidget *parent)
    : QWidget(parent)
{
    initUi();
}

void KShare19HeadWidget::initUi()
{
    setFixedHeight(KLiteStyle::dpiScaled(headHeightPx));
    // A QWidget subclass does not paint a style sheet background by itself; without this attribute
    // the white fill below would be missing.
    setAttribute(Qt::WA_StyledBackground);
    setStyleSheet(
        QStringLiteral("background-color: %1;").arg(QLatin1String(KitFigures::paperWhite)));

    logo = new QLabel(this);
    logo->setScaledContents(true);
    logo->setFixedSize(KLiteStyle::dpiScaled(QSize(16, 16)));
    logo->setPixmap(svgPixmap(QStringLiteral("res:/res/kshare19/svg/16x16/logo.svg"),
        KLiteStyle::dpiScaled(QSize(16, 16))));
    logo->hide();

    title = new QLabel(tr("Orvix document sharing"), this);
    title->setFont(share19Font(20));
    title->setStyleSheet(QStringLiteral("color:%1;").arg(QLatin1String(KitFigures::titleInk)));

    backButton = new KEasyFlatButton(this);
    backButton->setIcon(makeSvgIcon(QStringLiteral("res:/res/kshare19/svg/16x16/back.svg")));
    backButton->setText(tr("Back"));
    // A fixed width, so a longer translation of the text does not widen the button.
    backButton->setFixedWidth(KLiteStyle::dpiScaled(50));
    backButton->setFont(share19Font(14));
    backButton->setBackgroundColor(QColor(KitFigures::paperWhite));
    backButton->setTextColor(QColor(KitFigures::captionGrey), QColor(KitFigures::hoverBlue),
        QColor(KitFigures::pressedBlue));
    backButton->setBorderType(KEasyFlatButton::NoBorder);

    sendButton = greyTextButton(tr("send to my device"), this);
    KEasyFlatButton *feedback = greyTextButton(tr("feedback"), this);
    // A lower bound and not a fixed width, so a longer translated text can still grow the button.
    feedback->setMinimumWidth(KLiteStyle::dpiScaled(32));

    auto *close = new KEasyFlatIconButton(this);
    const QSize iconSize = KLiteStyle::dpiScaled(QSize(16, 16));
    close->setIcons(
        svgPixmap(QStringLiteral("res:/res/kshare19/svg/16x16/close_normal.svg"), iconSize),
        svgPixmap(QStringLiteral("res:/res/kshare19/svg/16x16/close_active.svg"), iconSize),
        svgPixmap(QStringLiteral("res:/res/kshare19/svg/16x16/close_select.svg"), iconSize));
    close->setFixedSize(iconSize);
    // The button is a local variable with no member behind it, so this name is the way for other
    // code to look it up.
    close->setObjectName(QStringLiteral("closeButton"));

    auto *layout = new QHBoxLayout(this);
    // At 100 % scale the 16-px top margin leaves 32 of the 48 px, and the items are centred in
    // that part, not in the full height.
    layout->setContentsMargins(KLiteStyle::dpiScaled(QMargins(24, 16, 24, 0)));
    layout->setSpacing(0);
    layout->addWidget(logo, 0, Qt::AlignVCenter);
    layout->addWidget(title, 0, Qt::AlignVCenter);
    layout->addWidget(backButton, 0, Qt::AlignVCenter);
    // Splits the row: what was added before stays at the left, what follows is pushed to the right
    // edge.
    layout->addStretch(1);
    layout->addWidget(sendButton, 0, Qt::AlignVCenter);
    layout->addWidget(feedback, 0, Qt::AlignVCenter);
    layout->addSpacing(KLiteStyle::dpiScaled(20));
    layout->addWidget(close, 0, Qt::AlignVCenter);

    connect(feedback, &QAbstractButton::clicked, this, &KShare19HeadWidget::onFeedBackBtnClicked);
    connect(close, &QAbstractButton::clicked, this, &KShare19HeadWidget::onCloseBtnClicked);
    connect(backButton, &QAbstractButton::clicked, this, &KShare19HeadWidget::onBackBtnClicked);
    connect(sendButton, &QAbstractButton::clicked, this, &KShare19HeadWidget::onSendFileBtnClicked);

    // Sets the starting point of the pair: title visible, back button hidden.
    title->show();
    backButton->hide();
}

void KShare19HeadWidget::setSendFileBtnVisible(bool visible)
{
    if (sendButton)
        sendButton->setVisible(visible);
}

void KShare19HeadWidget::setTitle(const QString &text)
{
    if (title)
        title->setText(text);
}

// Stays in effect until the back button is clicked; there is no other call here that brings the
// title back.
void KShare19HeadWidget::showBackButton()
{
    title->hide();
    backButton->show();
}

void KShare19HeadWidget::onFeedBackBtnClicked()
{
    emit feedBackBtnClicked();
}

// Emits without closing anything, so the owner can still decide how to leave.
void KShare19HeadWidget::onCloseBtnClicked()
{
    emit closeBtnClicked();
}

void KShare19HeadWidget::onBackBtnClicked()
{
    // The header is restored before the signal, so a listener that calls showBackButton() again
    // has the last word.
    if (backButton && logo && title) {
        title->show();
        backButton->hide();
    }
    emit backBtnClicked();
}

void KShare19HeadWidget::onSendFileBtnClicked()
{
    emit sendFileBtnClicked();
}
