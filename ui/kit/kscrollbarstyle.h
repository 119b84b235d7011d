#pragma once

#include <QProxyStyle>

class QStyleOptionSlider;

// A proxy style that draws thin, rounded, colour-only scroll bars on a track, without arrow
// buttons; inside a click-fit list the slider shrinks with the list's content.
class KScrollBarStyle : public QProxyStyle
{
    Q_OBJECT

public:
    KScrollBarStyle(QStyle *base, int width);

    // Made opaque; an invalid colour gives white.
    virtual void setTrackColor(const QColor &colour);

    void drawComplexControl(ComplexControl control, const QStyleOptionComplex *option,
        QPainter *painter, const QWidget *widget = nullptr) const override;
    QRect subControlRect(ComplexControl control, const QStyleOptionComplex *option, SubControl part,
        const QWidget *widget = nullptr) const override;
    int pixelMetric(PixelMetric metric, const QStyleOption *option = nullptr,
        const QWidget *widget = nullptr) const override;
    QSize sizeFromContents(ContentsType type, const QStyleOption *option, const QSize &size,
        const QWidget *widget = nullptr) const override;
    int styleHint(StyleHint hint, const QStyleOption *option = nullptr,
        const QWidget *widget = nullptr, QStyleHintReturn *returnData = nullptr) const override;

private:
    void loadHandleColours();
    int sliderLength(const QStyleOptionSlider *option, const QWidget *widget, int track) const;

    QColor normalColor;
    QColor hoverColor;
    QColor pressedColor;
    QColor trackColor { Qt::white };
    int barWidth;
};
