#pragma once

#include "zeqlite/kliteshadowborder.h"

// The shell's shadow window: the UI library's one, with the shell's z-order switch.
class KShadowBorder : public KLiteShadowBorder
{
    Q_OBJECT

public:
    KShadowBorder(QWidget *parent, QWidget *host, bool changeZOrder, int shadowWidth);
};
