/*
 * Builds a horizontal strip of icon, text and close button, with its sizes scaled for the screen's
 * DPI. The constructor creates the three child widgets, which the strip owns as their parent, and
 * the setters only pass new content to them. The strip closes nothing itself: a click on the
 * button comes out as closeBtnPressed, and the receiver decides what follows.
 */
#include "ipc/kxdlgtitlewidget.h"

#include "core/uihelpers.h"
#include "ui/kit/keasyflaticonbutton.h"
#include "ui/kit/kitfigures.h"
#include "zeqlite/klitestyle.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>

namespace {

const int sideMarginPx = 16;
const int iconSidePx = 20;
const int iconTextSpacingPx = 8;
const int closeSidePx = 16;
const int titleFontPx = 14;

} // namespace

KxDlgTitleWidget::KxDlgTitleWidget(QWidget *parent)
    : QWidget(parent)
{
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(
        KLiteStyle::dpiScaled(sideMarginPx), 0, KLiteStyle::dpiScaled(sideMarginPx), 0);
    layout->setSpacing(KLiteStyle::dpiScaled(iconTextSpacingPx));

    iconLabel = new QLabel(this);
    iconLabel->setFixedSize(KLiteStyle::dpiScaledSize(iconSidePx, iconSidePx));
    titleLabel = new QLabel(this);
    titleLabel->setObjectName(QStringLiteral("titleLabel"));
    // Plain text keeps a title that contains markup characters from being interpreted as rich
    // text; it is shown as written.
    titleLabel->setTextFormat(Qt::PlainText);
    QFont font = titleLabel->font();
    font.setPixelSize(KLiteStyle::dpiScaled(titleFontPx));
    titleLabel->setFont(font);

    closeButton = new KEasyFlatIconButton(this);
    closeButton->setObjectName(QStringLiteral("closeButton"));
    const QSize closeSize = KLiteStyle::dpiScaledSize(closeSidePx, closeSidePx);
    closeButton->setFixedSize(closeSize);
    closeButton->setIcons(
        svgPixmap(QStringLiteral("res:/res/kshare19/svg/16x16/close_normal.svg"), closeSize),
        svgPixmap(QStringLiteral("res:/res/kshare19/svg/16x16/close_active.svg"), closeSize),
        svgPixmap(QStringLiteral("res:/res/kshare19/svg/16x16/close_select.svg"), closeSize));
    connect(closeButton, &KEasyFlatIconButton::clicked, this, &KxDlgTitleWidget::closeBtnPressed);

    layout->addWidget(iconLabel);
    // The title alone has a stretch factor, so it takes the spare width and keeps the close button
    // at the right edge.
    layout->addWidget(titleLabel, 1);
    layout->addWidget(closeButton);
}

KxDlgTitleWidget::~KxDlgTitleWidget() = default;

void KxDlgTitleWidget::setIcon(const QIcon &icon)
{
    // Relies on the fixed size the constructor gave the label, so the pixmap is requested at the
    // scaled icon size.
    iconLabel->setPixmap(icon.pixmap(iconLabel->size()));
}

void KxDlgTitleWidget::setTitle(const QString &title)
{
    titleLabel->setText(title);
}

QString KxDlgTitleWidget::title() const
{
    return titleLabel->text();
}

QSize KxDlgTitleWidget::sizeHint() const
{
    // The width of 0 states no preferred width; only the height matters to the surrounding layout.
    return QSize(0, KLiteStyle::dpiScaled(KitFigures::titleHeightPx));
}

bool KxDlgTitleWidget::event(QEvent *event)
{
    return QWidget::event(event);
}

void KxDlgTitleWidget::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.fillRect(rect(), Qt::white);
}
