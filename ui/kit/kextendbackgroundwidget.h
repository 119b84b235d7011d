#pragma once

#include <QWidget>

// A light-grey rounded panel behind its children.
class KExtendBackGroundWidget : public QWidget
{
    Q_OBJECT

public:
    explicit KExtendBackGroundWidget(QWidget *parent = nullptr);

protected:
    void paintEvent(QPaintEvent *event) override;
};
