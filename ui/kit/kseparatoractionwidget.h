#pragma once

#include <QWidget>

// A thin separator row of the kit's popup menu; clicks on it do nothing.
class KSeparatorActionWidget : public QWidget
{
    Q_OBJECT

public:
    explicit KSeparatorActionWidget(QWidget *parent = nullptr);

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
};
