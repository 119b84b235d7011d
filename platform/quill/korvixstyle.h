#pragma once

#include "zeqlite/klitestyle.h"

// The shell's DPI scaling; the same factor and forms as the UI library's style.
class KOrvixStyle : public KLiteStyle
{
    Q_OBJECT

public:
    explicit KOrvixStyle(QStyle *base = nullptr);
};
