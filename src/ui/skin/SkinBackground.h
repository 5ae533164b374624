#pragma once

// The background of a skinned window: a picture laid under the whole window, mirror-tiled where
// the window is larger than the picture so that no seam shows, lightened under the title (the
// gloss) and in the band below it (the icon-area shade), and optionally gamma-corrected.

#include <QImage>
#include <QSize>

struct TBackgroundLayout {
    int TitleBottom = 46;   // the last row of the title gloss
    int ClientTop = 98;     // the main area starts here; the shade ends 5 rows above it
    int GradientLevel = 30; // strength of the gloss in its first row, out of 255
    double Gamma = 1.0;     // limited to 0.2 .. 5; 1 leaves the colours as they are
};

// The built-in picture: 650 x 120, light blue-grey with light diagonal streaks.
QImage DefaultSkinPicture();

// `picture` (unscaled, from its top-left corner) when it covers `size`; otherwise a tile of the
// picture, its left-right mirror beside it and both mirrored top to bottom below, repeated.
QImage MirrorTiled(const QImage &picture, QSize size);

// The finished background of a window of `size`; an empty image when `picture` is empty.
QImage RenderSkinBackground(const QImage &picture, QSize size, const TBackgroundLayout &layout);
