#pragma once

#include <QColor>
#include <QIcon>
#include <QMap>

class QAbstractButton;
class QPainter;
class QRect;

// The colours of the kit's buttons per button state (0 normal, 1 hover, 2 pressed, 3
// disabled). A state without an entry of its own paints with the normal entry, whole.
class KButtonStateColors
{
public:
    enum State { Normal = 0, Hover = 1, Pressed = 2, Disabled = 3 };

    struct Entry
    {
        QColor text;
        QColor frame;
        QColor background;
    };

    // The normal colour is always stored; the other three only when valid.
    void setText(
        const QColor &normal, const QColor &hover, const QColor &pressed, const QColor &disabled);
    void setFrame(
        const QColor &normal, const QColor &hover, const QColor &pressed, const QColor &disabled);
    void setBackground(
        const QColor &normal, const QColor &hover, const QColor &pressed, const QColor &disabled);

    Entry entry(int state) const;

    static int stateOf(const QAbstractButton *button);
    // A valid background over the rectangle, antialiased when the radius is not 0.
    static void paintBackground(
        QPainter &painter, const QRect &rect, const QColor &background, int radius);
    // The text in the button's font of the kit's family, in the text colour (white when invalid).
    static void paintText(QPainter &painter, const QAbstractButton *button, const QRect &rect,
        int alignment, const QColor &colour);
    // Disabled, Selected when pressed, Active when hovered, else Normal (state Off).
    static QIcon::Mode iconModeOf(const QAbstractButton *button);

private:
    void set(QColor Entry::*slot, const QColor &normal, const QColor &hover, const QColor &pressed,
        const QColor &disabled);

    QMap<int, Entry> entries { { Normal, Entry() } };
};
