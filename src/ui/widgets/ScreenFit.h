#pragma once

// Keeps windows where the user can reach them: a window never opens with its title bar or its
// buttons off the screen, whatever the screen's size and scale factor.

#include <QRect>

class QScreen;
class QWidget;

// `frame` moved (and shrunk, where it is larger) so that it lies inside `area`: the size is
// clamped to the area, then a frame that hangs over an edge is moved in by as little as needed.
QRect FitIntoArea(const QRect &frame, const QRect &area);

// The screen a top-level window shows on: the one under its centre, else its own or the primary.
QScreen *ScreenOf(const QWidget *window);

// Moves and resizes the top-level `window` (by its outer frame) into the available geometry of
// its screen; a window that cannot shrink below its minimum size keeps its top-left corner, and
// so its title bar, on the screen.
void KeepOnScreen(QWidget *window);
