#pragma once

#include <QStyleOption>

// What a shadow window paints from: its own rectangle (rect), the shadow's width, an opacity
// factor, whether to draw the shadow, the host's rectangle, a split height and two frame flags.
class KStyleOptionShadowBorder : public QStyleOption
{
public:
    int shadowWidth = 0;
    qreal opacity = 1.0;
    bool drawShadow = true;
    QRect hostRect;
    int splitHeight = 0;
    // A frame open at the split height on both sides, or else a closed frame.
    bool splitFrame = false;
    bool frame = false;
};
