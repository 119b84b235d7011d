#pragma once

#include "ui/kit/kitfigures.h"
#include "ui/kit/kprogressvalue.h"

#include <QWidget>

// A flat horizontal progress bar from 0 to 100; nothing is painted until a value is set.
class KProcessLine : public QWidget
{
    Q_OBJECT

public:
    explicit KProcessLine(QWidget *parent = nullptr);

    void setValue(int value);
    int value() const;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    KProgressValue progress;
    QColor barColor { QLatin1String(KitFigures::linkBlue) };
    QColor trackColor { QLatin1String(KitFigures::trackGrey) };
};
