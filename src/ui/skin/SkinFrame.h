#pragma once

// The outline of a skinned window: the region that rounds its corners and the frame lines drawn on
// its background around the window and around its main area.

#include <QImage>
#include <QRect>
#include <QRegion>
#include <QSize>

// Rounded top corners, or all four with `allCorners`; square everywhere else.
QRegion SkinWindowRegion(QSize size, bool allCorners);

// Draws the frame of a window whose main area is `mainArea` onto its rendered background.
void DrawSkinFrame(QImage &background, const QRect &mainArea, bool allCorners);
