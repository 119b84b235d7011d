#pragma once

#include "zeqlite/kliteuidelayinit.h"

#include <QWidget>

class QPropertyAnimation;

// A small self-closing notice: a white rounded card with a normal or error icon and one line of
// text, with a soft drop shadow. It fades in, stays, fades out and deletes itself.
class KToast : public KLiteUiDelayInit<QWidget>
{
    Q_OBJECT
    // Read by checks that look at what a window shows.
    Q_PROPERTY(QString text READ text CONSTANT)

public:
    // type 0 normal, 1 error; any other type shows no icon.
    KToast(QWidget *parent, const QString &text, int type);

    QString text() const;
    int type() const;

protected:
    void init() override;
    void paintEvent(QPaintEvent *event) override;
    void showEvent(QShowEvent *event) override;

protected slots:
    void timeout();
    void onAnimationFinished();

private:
    QFont toastFont() const;
    QPropertyAnimation *fade(QPropertyAnimation *&animation, qreal from, qreal to);

    QString message;
    QColor shadowColor;
    QRect iconRect;
    QRect textRect;
    int toastType;
    // Owned and reused by every show.
    QPropertyAnimation *fadeIn = nullptr;
    QPropertyAnimation *fadeOut = nullptr;
};
