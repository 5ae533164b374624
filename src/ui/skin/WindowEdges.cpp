/*
 * Geometry for moving and resizing a window by mouse: two tests classify a point, and a third
 * function computes the rectangle from the drag's start geometry and total movement.
 */
#include "WindowEdges.h"

#include <algorithm>

Qt::Edges BorderEdgesAt(QPoint point, QSize window, int border)
{
    Qt::Edges edges;
    // Left is tested first, so it wins where a very narrow window's borders overlap.
    if (point.x() <= border)
        edges |= Qt::LeftEdge;
    else if (point.x() >= window.width() - border)
        edges |= Qt::RightEdge;
    if (point.y() <= border)
        edges |= Qt::TopEdge;
    else if (point.y() >= window.height() - border)
        edges |= Qt::BottomEdge;
    return edges;
}

bool StartsMoveAt(QPoint point, QSize window, int border)
{
    const bool nearLeft = point.x() < kCornerSquare;
    const bool nearRight = point.x() >= window.width() - kCornerSquare;
    const bool nearTop = point.y() < kCornerSquare;
    const bool nearBottom = point.y() >= window.height() - kCornerSquare;
    // Corner squares refuse a move even inside the border.
    if ((nearLeft || nearRight) && (nearTop || nearBottom))
        return false;
    return point.x() > border && point.x() < window.width() - border && point.y() > border &&
           point.y() < window.height() - border;
}

QRect DraggedGeometry(const QRect &start, Qt::Edges edges, QPoint delta, QSize minimum)
{
    if (!edges)
        return start.translated(delta);
    QRect r = start;
    // The right edge stays fixed. QRect's right() is left + width - 1, hence the + 1: left 100,
    // right 299 and minimum 150 stop left at 150.
    if (edges & Qt::LeftEdge)
        r.setLeft(std::min(start.left() + delta.x(), start.right() + 1 - minimum.width()));
    if (edges & Qt::RightEdge)
        r.setRight(std::max(start.right() + delta.x(), start.left() - 1 + minimum.width()));
    if (edges & Qt::TopEdge)
        r.setTop(std::min(start.top() + delta.y(), start.bottom() + 1 - minimum.height()));
    if (edges & Qt::BottomEdge)
        r.setBottom(std::max(start.bottom() + delta.y(), start.top() - 1 + minimum.height()));
    return r;
}
