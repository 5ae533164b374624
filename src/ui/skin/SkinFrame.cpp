#include "SkinFrame.h"

#include <QPainter>
#include <QPainterPath>
#include <algorithm>
#include <cmath>

namespace
{

// The corners are quarters of an 11-pixel ellipse.
constexpr double kCornerRadius = 5.5;

const QColor kMainAreaOuter(216, 222, 226);
const QColor kMainAreaInner(36, 50, 66);
const QColor kLightEdge(249, 250, 248);
const QColor kLowerEdge(222, 233, 244);
const QColor kOutline(44, 50, 56);

// Pixels cut off row `y` (counted from a rounded edge) to follow the corner's arc.
int CornerInset(int y)
{
    const double dy = kCornerRadius - (y + 0.5);
    if (dy <= 0)
        return 0;
    return int(std::lround(kCornerRadius - std::sqrt(kCornerRadius * kCornerRadius - dy * dy)));
}

// A rectangle with rounded top corners (all four with `allCorners`), as a path through the middle
// of the pixels `inset` from the window's edge.
QPainterPath FramePath(QSize size, double inset, bool allCorners)
{
    const QRectF r(inset + 0.5, inset + 0.5, size.width() - 2 * inset - 1,
                   size.height() - 2 * inset - 1);
    const double radius = std::max(0.0, kCornerRadius - inset);
    QPainterPath path;
    path.addRoundedRect(r, radius, radius);
    if (!allCorners) {
        QPainterPath square;
        square.addRect(r.adjusted(0, radius, 0, 0));
        path = path.united(square);
    }
    return path;
}

} // namespace

QRegion SkinWindowRegion(QSize size, bool allCorners)
{
    const int w = size.width();
    const int h = size.height();
    const int rounded = std::min(int(std::ceil(kCornerRadius)), h / 2);
    QRegion region(0, rounded, w, allCorners ? h - 2 * rounded : h - rounded);
    for (int y = 0; y < rounded; ++y) {
        const int inset = CornerInset(y);
        region += QRect(inset, y, w - 2 * inset, 1);
        if (allCorners)
            region += QRect(inset, h - 1 - y, w - 2 * inset, 1);
    }
    return region;
}

void DrawSkinFrame(QImage &background, const QRect &mainArea, bool allCorners)
{
    const QSize size = background.size();
    QPainter p(&background);
    p.setPen(kMainAreaOuter);
    p.drawRect(mainArea.adjusted(-2, -2, 1, 1));
    p.setPen(kMainAreaInner);
    p.drawRect(mainArea.adjusted(-1, -1, 0, 0));

    p.setPen(kLowerEdge);
    p.drawLine(1, size.height() - 2, size.width() - 2, size.height() - 2);
    p.drawLine(size.width() - 2, 2, size.width() - 2, size.height() - 2);

    // Antialiased, so that the rounded corners need no hand-set smoothing pixels.
    p.setRenderHint(QPainter::Antialiasing);
    p.setBrush(Qt::NoBrush);
    p.setClipRect(QRect(0, 0, size.width() - 2, size.height() - 2));
    p.setPen(kLightEdge);
    p.drawPath(FramePath(size, 1, allCorners));
    p.setClipping(false);
    p.setPen(kOutline);
    p.drawPath(FramePath(size, 0, allCorners));
}
