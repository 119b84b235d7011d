/*
 * Keeps a label in the middle of the panel between two equal stretches and paints white behind it.
 * With an empty path or a file that is no animation, only the white panel shows.
 */
#include "zeqlite/kxcommonloadingwidget.h"

#include <QLabel>
#include <QMovie>
#include <QPainter>
#include <QVBoxLayout>

KxCommonLoadingWidget::KxCommonLoadingWidget(QWidget *parent, const QString &animationPath)
    : QWidget(parent)
    , path(animationPath)
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    label = new QLabel(this);
    layout->addStretch();
    layout->addWidget(label, 0, Qt::AlignHCenter);
    layout->addStretch();
    QString file = path;
    // "res:/a.gif" becomes ":/a.gif", the form Qt reads resources by.
    if (file.startsWith(QLatin1String("res:/")))
        file = QLatin1Char(':') + file.mid(4);
    if (!file.isEmpty()) {
        movie = new QMovie(file, QByteArray(), this);
        // An invalid movie is never given to the label; it stays a child and goes with the panel.
        if (movie->isValid()) {
            label->setMovie(movie);
            movie->start();
        }
    }
}

QString KxCommonLoadingWidget::animationPath() const
{
    return path;
}

void KxCommonLoadingWidget::paintEvent(QPaintEvent *event)
{
    Q_UNUSED(event);
    QPainter painter(this);
    painter.fillRect(rect(), Qt::white);
}
