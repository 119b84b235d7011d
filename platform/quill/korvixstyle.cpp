/*
 * Passes the base style on to KLiteStyle and adds nothing else.
 */
#include "quill/korvixstyle.h"

KOrvixStyle::KOrvixStyle(QStyle *base)
    : KLiteStyle(base)
{ }
