#pragma once

#include <QAbstractButton>

// An icon-only button with a picture for normal, hover and pressed.
class KEasyFlatIconButton : public QAbstractButton
{
    Q_OBJECT

public:
    explicit KEasyFlatIconButton(QWidget *parent = nullptr);

    void setIcons(const QPixmap &normal, const QPixmap &hover, const QPixmap &pressed);

protected:
    void paintEvent(QPaintEvent *event) override;
};
