#pragma once

#include "zeqlite/kliteshadowbordertoframelesswindow.h"
#include "zeqlite/kstyleoptionshadowborder.h"

// The host's shadow window around a frameless window or popup: it follows its host as the
// frameless shadow does, and paints from a style option that subclasses may paint themselves.
class KLiteShadowBorder : public KLiteShadowBorderToFramelessWindow
{
    Q_OBJECT

public:
    // changeZOrder: raise the host over the shadow when it is shown. The theme class is recorded
    // only; none gives the default look.
    KLiteShadowBorder(QWidget *parent, QWidget *host, bool changeZOrder, int shadowWidth,
        const char *themeClass = nullptr);

    // The option values other than the two rectangles and the width, which come from the window.
    void setOptionValues(const KStyleOptionShadowBorder &values);
    QByteArray themeClass() const;

protected:
    virtual void initStyleOption(KStyleOptionShadowBorder *option) const;

private:
    KStyleOptionShadowBorder values;
    QByteArray theme;
};
