/*
 * Shows an animated GIF in the middle of a plain white area. The constructor does the setup once,
 * and afterwards the layout keeps the animation centred as the widget is resized.
 */
#include "ipc/kusersecureloadingview.h"

#include "ui/kit/kitfigures.h"
#include "zeqlite/klitestyle.h"
#include "zeqlite/kmovielabel.h"

#include <QPainter>
#include <QVBoxLayout>

namespace {

const int animationWidthPx = 80;
const int animationHeightPx = 88;

} // namespace

KUserSecureLoadingView::KUserSecureLoadingView(QWidget *parent)
    : QWidget(parent)
{
    setAutoFillBackground(true);
    QPalette colours = palette();
    colours.setColor(QPalette::Base, Qt::white);
    colours.setColor(QPalette::Window, Qt::white);
    setPalette(colours);

    auto *animation = new KMovieLabel(QStringLiteral("res:/res/marlo/gif/loading.gif"), this);
    animation->setFixedSize(KLiteStyle::dpiScaledSize(animationWidthPx, animationHeightPx));
    animation->setAlignment(Qt::AlignVCenter);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(animation, 0, Qt::AlignCenter);
}

// Fills the whole area itself, so the background stays white whatever the palette holds; the child
// animation is drawn on top afterwards.
void KUserSecureLoadingView::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.fillRect(rect(), QColor(KitFigures::paperWhite));
}
