/*
 * Lays out one document line: the icon on the left, and beside it a column with the name and tag
 * at the top and the status at the bottom. The labels are public and are filled from outside; this
 * code sets their fonts, colours and places, and the tag's wording through setTag(). Clicks on
 * links in the status label are passed on as the widget's own signal, so the owner decides what a
 * link key means.
 */
#include "share19/kshare19fileinfowidget.h"

#include "share19/share19fonts.h"
#include "ui/kit/kitfigures.h"
#include "zeqlite/klitestyle.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace {

// A design size, scaled for the screen where it is used; the widget and its text column share it
// so that both have the same height as the 48-px icon.
const int lineHeightPx = 48;

} // namespace

KShare19FileInfoWidget::KShare19FileInfoWidget(QWidget *parent)
    : QWidget(parent)
{
    initUi();
}

void KShare19FileInfoWidget::initUi()
{
    setFixedHeight(KLiteStyle::dpiScaled(lineHeightPx));
    iconLabel = new QLabel(this);
    iconLabel->setFixedSize(KLiteStyle::dpiScaled(QSize(48, 48)));
    iconLabel->setScaledContents(true);

    auto *column = new QWidget(this);
    column->setFixedHeight(KLiteStyle::dpiScaled(lineHeightPx));
    nameLabel = new QLabel(column);
    nameLabel->setFont(share19Font(16));
    nameLabel->setStyleSheet(QStringLiteral("color:%1;").arg(QLatin1String(KitFigures::titleInk)));
    tagLabel = new QLabel(column);
    tagLabel->setFont(share19Font(10));
    // The border has the same colour as the fill (#f2f2f6 is 242, 242, 246), so it is not seen as
    // a frame but adds one scaled pixel of room around the text.
    tagLabel->setStyleSheet(
        QStringLiteral("background-color:#f2f2f6; color:#A5A9C0;border-radius: %1px;border-top: "
                       "%2px solid rgb(242,242,246);border-left: %3px solid "
                       "rgb(242,242,246);border-bottom: %4px solid rgb(242,242,246);border-right: "
                       "%5px solid rgb(242,242,246);")
            .arg(KLiteStyle::dpiScaled(4))
            .arg(KLiteStyle::dpiScaled(1))
            .arg(KLiteStyle::dpiScaled(1))
            .arg(KLiteStyle::dpiScaled(1))
            .arg(KLiteStyle::dpiScaled(1)));
    // The tag stays out of sight until setTag() is called with show set.
    tagLabel->hide();
    auto *nameRow = new QHBoxLayout;
    nameRow->setContentsMargins(KLiteStyle::dpiScaled(QMargins(0, 4, 0, 0)));
    nameRow->setSpacing(KLiteStyle::dpiScaled(8));
    nameRow->addWidget(nameLabel);
    nameRow->addWidget(tagLabel);
    // Takes up the spare width, which keeps the tag right behind the name instead of at the far
    // edge.
    nameRow->addStretch(1);

    statusRow = new QWidget(column);
    statusLabel = new QLabel(statusRow);
    statusLabel->setFont(share19Font(12));
    statusLabel->setStyleSheet(
        QStringLiteral("color:%1;").arg(QLatin1String(KitFigures::captionGrey)));
    // Starts as plain text, so "<" in a status is shown as typed. Markup is rendered, and
    // linkActivated can fire, once the owner switches the label to a rich format.
    statusLabel->setTextFormat(Qt::PlainText);
    auto *statusLayout = new QHBoxLayout(statusRow);
    statusLayout->setContentsMargins(0, 0, 0, 0);
    statusLayout->setSpacing(0);
    statusLayout->addWidget(statusLabel);
    statusLayout->addStretch(1);

    auto *columnLayout = new QVBoxLayout(column);
    columnLayout->setContentsMargins(0, 0, 0, 0);
    columnLayout->setSpacing(0);
    columnLayout->addLayout(nameRow);
    columnLayout->setAlignment(nameRow, Qt::AlignTop);
    // The stretch between the two rows pushes the name up and the status down, whatever heights
    // the fonts need.
    columnLayout->addStretch(1);
    columnLayout->addWidget(statusRow, 0, Qt::AlignBottom);

    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(KLiteStyle::dpiScaled(QMargins(24, 0, 24, 0)));
    layout->setSpacing(KLiteStyle::dpiScaled(16));
    layout->addWidget(iconLabel);
    layout->addWidget(column, 1);

    connect(statusLabel, &QLabel::linkActivated, this, &KShare19FileInfoWidget::linkActivated);
}

// With show false the label is hidden and viewOnly has no effect; the old wording stays in the
// label.
void KShare19FileInfoWidget::setTag(bool show, bool viewOnly)
{
    tagLabel->setVisible(show);
    if (show)
        tagLabel->setText(viewOnly ? tr("View only") : tr("Editable"));
}
