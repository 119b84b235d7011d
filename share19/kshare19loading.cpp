/*
 * Draws a rounded blue box with an animated spinner in its centre. The constructor builds the
 * spinner and its layout once, and paintEvent fills the box behind it.
 */
#include "share19/kshare19loading.h"

#include "ui/kit/kitfigures.h"
#include "zeqlite/klitestyle.h"
#include "zeqlite/kmovielabel.h"

#include <QPainter>
#include <QVBoxLayout>

KShare19Loading::KShare19Loading(QWidget *parent)
    : QWidget(parent)
{
    spinner = new KMovieLabel(QStringLiteral("res:/res/kshare19/gif/loading32_blue.gif"), this);
    spinner->setFixedSize(KLiteStyle::dpiScaled(QSize(16, 16)));
    spinner->setScaledContents(true);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    // Equal stretches above and below the spinner keep it vertically centred at any height.
    layout->addStretch(1);
    layout->addWidget(spinner, 0, Qt::AlignHCenter);
    layout->addStretch(1);
}

void KShare19Loading::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing, true);
    // A transparent pen leaves the fill without an outline.
    painter.setPen(Qt::transparent);
    painter.setBrush(QColor(KitFigures::pressedBlue));
    painter.drawRoundedRect(rect(), 4, 4, Qt::AbsoluteSize);
    painter.setRenderHint(QPainter::Antialiasing, false);
}
