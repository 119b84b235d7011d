#pragma once

#include "ui/kit/kbuttonstatecolors.h"

#include <QAbstractButton>

// The kit's general flat button: colours per state for text, frame and background, a corner
// radius, a frame style, an icon on either side of the text and an extra icon at the right edge.
class KEasyFlatButton : public QAbstractButton
{
    Q_OBJECT

public:
    enum BorderType { NoBorder = 0, BottomLine = 1, RoundedFrame = 2 };
    enum IconPosition { IconLeft = 0, IconRight = 1 };

    explicit KEasyFlatButton(QWidget *parent = nullptr);

    // Normal, hover, pressed and disabled colours.
    void setTextColor(const QColor &normal, const QColor &hover = QColor(),
        const QColor &pressed = QColor(), const QColor &disabled = QColor());
    void setBorderColor(const QColor &normal, const QColor &hover = QColor(),
        const QColor &pressed = QColor(), const QColor &disabled = QColor());
    void setBackgroundColor(const QColor &normal, const QColor &hover = QColor(),
        const QColor &pressed = QColor(), const QColor &disabled = QColor());
    // The look of a dialog's main action: white text on the link blues, no frame.
    void setPrimaryLook();
    // These four take effect at the next paint.
    void setRadius(int radius);
    void setBorderWidth(int width);
    void setIconSpacing(int spacing);
    void setIconPosition(int position);
    void setBorderType(int type);
    void setRightIcon(const QIcon &icon);
    void setRightIconSize(const QSize &size);
    void setRightIconSpacing(int spacing);

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    struct Layout
    {
        QRect text;
        QRect icon;
        QRect rightIcon;
    };
    Layout layOut() const;
    void paintFrame(QPainter &painter, const KButtonStateColors::Entry &entry) const;

    int borderWidth;
    int radius = 0;
    int iconSpacing;
    int borderType = NoBorder;
    int iconPosition = IconLeft;
    KButtonStateColors stateColors;
    QIcon rightIcon;
    QSize rightIconSize;
    int rightIconSpacing = 0;
};
