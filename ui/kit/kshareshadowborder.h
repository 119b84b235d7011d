#pragma once

#include "quill/kshadowborder.h"

// The kit's soft shadow around a frameless window or popup, painted by the kit itself: banded
// edges and radial corners, with an optional light frame around the host.
class KShareShadowBorder : public KShadowBorder
{
    Q_OBJECT

public:
    KShareShadowBorder(QWidget *parent, QWidget *host, bool changeZOrder, int shadowWidth);

protected:
    void paintEvent(QPaintEvent *event) override;
};
