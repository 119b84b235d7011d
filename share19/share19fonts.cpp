/*
 * Builds fonts from a default QFont, so the application's family and weight carry over.
 */
#include "share19/share19fonts.h"

#include "zeqlite/klitestyle.h"

QFont share19Font(int designPixels)
{
    QFont font;
    font.setPixelSize(KLiteStyle::dpiScaled(designPixels));
    return font;
}
