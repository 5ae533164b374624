/*
 * Builds a Tahoma font whose size is in pixels, not points.
 */
#include "Fonts.h"

QFont TahomaFont(int pixels, bool bold)
{
    QFont font(QStringLiteral("Tahoma"));
    font.setPixelSize(pixels);
    font.setBold(bold);
    return font;
}
