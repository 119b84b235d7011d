#pragma once

#include "ui/kit/kitfigures.h"
#include "ui/kit/kprogressvalue.h"

#include <QLabel>

// A ring from 0 to 100 that fills clockwise from six o'clock and can show a picture when it
// reaches 100; nothing is painted until a value is set.
class KProgressRing : public QLabel
{
    Q_OBJECT

public:
    explicit KProgressRing(QWidget *parent = nullptr);

    void setValue(int value);
    int value() const;
    // These three take effect at the next paint.
    void setColors(const QColor &done, const QColor &rest);
    // Given at 96 DPI.
    void setRingWidth(int width);
    void setFinishedPixmap(const QPixmap &pixmap);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    KProgressValue progress;
    int ringWidth;
    QColor doneColor { QLatin1String(KitFigures::progressBlue) };
    QColor restColor { QLatin1String(KitFigures::trackGrey) };
    QPixmap finishedPixmap;
};
