#pragma once

#include "ui/kit/kbuttonstatecolors.h"

#include <QAbstractButton>

// A flat link-like button (icon and text) with colours per button state.
class KIconLinkBtn : public QAbstractButton
{
    Q_OBJECT

public:
    explicit KIconLinkBtn(QWidget *parent = nullptr);

    // Normal, hover, pressed and disabled colours.
    void setTextColor(const QColor &normal, const QColor &hover = QColor(),
        const QColor &pressed = QColor(), const QColor &disabled = QColor());
    void setBackgroundColor(const QColor &normal, const QColor &hover = QColor(),
        const QColor &pressed = QColor(), const QColor &disabled = QColor());
    // A radius other than 0 draws the background antialiased.
    void setRadius(int radius);
    // The gap between the left edge and the icon.
    void setIconMargin(int margin);
    // The gap between the icon and the text.
    void setIconSpacing(int spacing);

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    int iconSpacing = 0;
    int iconMargin = 0;
    KButtonStateColors stateColors;
    int radius = 0;
};
