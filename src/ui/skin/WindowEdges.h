#pragma once

// Where a borderless window is grabbed: the band along its edges resizes it, the rest of its
// background moves it, and the squares at its corners do neither so that a press meant for a
// corner resize never drags the window away.

#include <QPoint>
#include <QRect>
#include <QSize>
#include <Qt>

inline constexpr int kCornerSquare = 8;

// The edges a point (window coordinates) resizes: x <= border is the left column, x >= width -
// border the right one, likewise for the rows; the middle of the window gives none.
Qt::Edges BorderEdgesAt(QPoint point, QSize window, int border);

// True when a press at `point` starts moving the window: more than `border` pixels from every
// edge and outside the corner squares.
bool StartsMoveAt(QPoint point, QSize window, int border);

// The geometry after dragging `edges` of `start` by `delta` (a move when `edges` is empty); a
// dragged edge stops where the window would become smaller than `minimum`.
QRect DraggedGeometry(const QRect &start, Qt::Edges edges, QPoint delta, QSize minimum);
