/*
 * Passes its arguments on to KLiteShadowBorder unchanged and adds nothing.
 */
#include "quill/kshadowborder.h"

KShadowBorder::KShadowBorder(QWidget *parent, QWidget *host, bool changeZOrder, int shadowWidth)
    : KLiteShadowBorder(parent, host, changeZOrder, shadowWidth)
{ }
