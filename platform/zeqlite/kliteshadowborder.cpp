/*
 * Keeps a set of style values and merges them with the live window geometry whenever a style
 * option is filled in. The base class is given a corner radius of 0.
 */
#include "zeqlite/kliteshadowborder.h"

KLiteShadowBorder::KLiteShadowBorder(
    QWidget *parent, QWidget *host, bool changeZOrder, int shadowWidth, const char *themeClass)
    : KLiteShadowBorderToFramelessWindow(parent, host, changeZOrder, 0, shadowWidth)
    , theme(themeClass)
{ }

void KLiteShadowBorder::setOptionValues(const KStyleOptionShadowBorder &option)
{
    values = option;
    update();
}

QByteArray KLiteShadowBorder::themeClass() const
{
    return theme;
}

void KLiteShadowBorder::initStyleOption(KStyleOptionShadowBorder *option) const
{
    *option = values;
    // initFrom() overwrites the general style fields, so it follows the copy of the stored values
    // and precedes the geometry.
    option->initFrom(this);
    option->rect = rect();
    option->shadowWidth = shadowWidth();
    option->hostRect = hostRect();
}
