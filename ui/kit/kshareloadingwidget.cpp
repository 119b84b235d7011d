/*
 * Builds a fixed layout once, in the constructor: an animated label of 32 by 32 before dpi
 * scaling, centred on a plain background.
 */
#include "ui/kit/kshareloadingwidget.h"

#include "ui/kit/kitfigures.h"
#include "zeqlite/klitestyle.h"
#include "zeqlite/kmovielabel.h"

#include <QVBoxLayout>

KShareLoadingWidget::KShareLoadingWidget(QWidget *parent)
    : QWidget(parent)
{
    // A QWidget subclass paints a style sheet's background only with this attribute.
    setAttribute(Qt::WA_StyledBackground);
    setAutoFillBackground(true);
    setStyleSheet(QStringLiteral("background:%1;").arg(QLatin1String(KitFigures::paperWhite)));
    movieLabel = new KMovieLabel(QStringLiteral("res:/res/kshare19/gif/loading32.gif"), this);
    movieLabel->setFixedSize(KLiteStyle::dpiScaledSize(32, 32));
    movieLabel->show();

    auto *layout = new QVBoxLayout(this);
    layout->setSpacing(KLiteStyle::dpiScaled(0));
    // Equal stretches above and below keep the animation in the vertical middle at any height.
    layout->addStretch();
    layout->addWidget(movieLabel, 0, Qt::AlignHCenter);
    layout->addStretch();
}
