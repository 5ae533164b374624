#pragma once

// Colour arithmetic of the skin: the caption buttons and the frame derive their colours from a
// sample of the background picture, so a new picture recolours them without further settings.

#include <QColor>

// The navy of the skin's texts, and of the main areas the windows tint with it.
inline const QColor kSkinNavy(0, 0, 128);

// Each channel moves toward 255 by `percent` (limited to 100; 0 or less changes nothing).
QColor Lighten(QColor color, int percent);
// Lowers the lightness, on the 0..240 hue/saturation/lightness scale, by `percent` of itself.
QColor Darken(QColor color, int percent);
// color1 weighted by alpha/255, color2 by the rest.
QColor Blend(QColor color1, QColor color2, int alpha);
