/*
 * Paints a plain white panel with a centred animation and carries a timer for its owner. The two
 * are independent: showing the panel starts no time-out, and a time-out does not hide it.
 */
#include "ui/kcommonloadingwidget.h"

#include "zeqlite/klitestyle.h"
#include "zeqlite/kmovielabel.h"

#include <QPainter>
#include <QVBoxLayout>

KCommonLoadingWidget::KCommonLoadingWidget(QWidget *dialog)
    : QWidget(nullptr)
{
    Q_UNUSED(dialog);
    // One signal per start; the owner must restart the timer for another.
    timer.setSingleShot(true);
    connect(&timer, &QTimer::timeout, this, &KCommonLoadingWidget::sigTimeout);
}

void KCommonLoadingWidget::restartTimeout(int msec)
{
    // Starting a running timer begins the full wait again.
    timer.start(msec);
}

void KCommonLoadingWidget::stopTimeout()
{
    timer.stop();
}

bool KCommonLoadingWidget::isTimeoutActive() const
{
    return timer.isActive();
}

bool KCommonLoadingWidget::isBuilt() const
{
    return built;
}

void KCommonLoadingWidget::setVisible(bool visible)
{
    // Hiding before the first show builds nothing, and later shows reuse the label.
    if (visible && !built) {
        built = true;
        setAutoFillBackground(true);
        auto *label = new KMovieLabel(QStringLiteral("res:/res/marlo/gif/loading.gif"), this);
        label->setFixedSize(KLiteStyle::dpiScaledSize(80, 88));
        label->show();
        auto *layout = new QVBoxLayout(this);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->addStretch();
        layout->addWidget(label, 0, Qt::AlignHCenter);
        layout->addStretch();
    }
    QWidget::setVisible(visible);
}

void KCommonLoadingWidget::paintEvent(QPaintEvent *event)
{
    Q_UNUSED(event);
    QPainter painter(this);
    painter.fillRect(rect(), Qt::white);
}
