#include "CaptionButtons.h"

#include "SkinColors.h"

#include <QPainter>
#include <algorithm>

namespace
{

const QColor kInnerLine(44, 52, 62);
const QColor kGlyphLine(83, 86, 102);

bool OuterLeft(TStripPlace place)
{
    return place == TStripPlace::LeftEnd || place == TStripPlace::Alone;
}

bool OuterRight(TStripPlace place)
{
    return place == TStripPlace::RightEnd || place == TStripPlace::Alone;
}

struct TFaceColors {
    QColor Base;
    int Percent;
};

TFaceColors FaceColors(bool isClose, TButtonState state, const TCaptionColors &colors)
{
    const QColor normal = isClose             ? colors.Close
                          : colors.HasPicture ? Darken(colors.Sample, 40)
                                              : QColor(0, 128, 0);
    switch (state) {
    case TButtonState::Hot:
        return {isClose ? colors.CloseHot : colors.ButtonHot, isClose ? 90 : 85};
    case TButtonState::Pressed:
        return {isClose ? Darken(colors.Close, 40) : Darken(normal, 50), 70};
    case TButtonState::Normal:
        break;
    }
    return {normal, 70};
}

// The face spans the button but for its outline: the outer sides of the strip, and on the left the
// separator from the neighbour.
int FaceFirst(TStripPlace place)
{
    return OuterLeft(place) ? 2 : 1;
}

int FaceLast(TStripPlace place, int width)
{
    return OuterRight(place) ? width - 3 : width - 1;
}

// Horizontal lines from the top and from the bottom toward the middle: both halves are lightest at
// their outer row, which gives the face its glassy bulge. The first and last pixel of each line
// are lit a little more, a bevel along the sides.
void PaintFace(QImage &image, TStripPlace place, const TFaceColors &face)
{
    const int lines = image.height() - 4;
    const int first = FaceFirst(place);
    const int last = FaceLast(place, image.width());
    int row = 1;
    int step = 1;
    for (int k = 1; k <= lines; ++k) {
        if (step == 1 && row >= 1 + lines / 2) {
            row = lines;
            step = -1;
        }
        const int p = std::max(0, int(face.Percent - k * double(face.Percent) / lines));
        const QColor line = Lighten(face.Base, p);
        for (int x = first + 1; x < last; ++x)
            image.setPixel(x, row, line.rgb());
        const QRgb lit = Lighten(line, 30).rgb();
        image.setPixel(first, row, lit);
        image.setPixel(last, row, lit);
        row += step;
    }
}

void SetPixelAlpha(QImage &image, int x, int y, QColor color, int alpha)
{
    color.setAlpha(alpha);
    image.setPixel(x, y, color.rgba());
}

// A white line along the top, a glow in the edge colour inside a dark outline at the bottom and
// the outer sides, a faint shadow under the strip and rounded bottom corners at its ends.
void PaintOutline(QImage &image, TStripPlace place, QColor edge)
{
    const int w = image.width();
    const int h = image.height();
    const int first = FaceFirst(place);
    const int last = FaceLast(place, w);
    const int glowRow = h - 3;
    const int outlineRow = h - 2;
    for (int x = first; x <= last; ++x) {
        image.setPixel(x, 0, qRgb(255, 255, 255));
        image.setPixel(x, glowRow, edge.rgb());
        image.setPixel(x, outlineRow, kInnerLine.rgb());
        SetPixelAlpha(image, x, h - 1, kInnerLine, 60);
    }
    if (!OuterLeft(place)) {
        for (int y = 0; y <= outlineRow; ++y)
            image.setPixel(0, y, kInnerLine.rgb());
        SetPixelAlpha(image, 0, h - 1, kInnerLine, 60);
    }
    const auto outerSide = [&](int outline, int glow, int inward) {
        for (int y = 0; y < glowRow; ++y) {
            image.setPixel(outline, y, kInnerLine.rgb());
            image.setPixel(glow, y, edge.rgb());
        }
        // The rounded corner: the outline steps in by one pixel, half-tones on either side.
        SetPixelAlpha(image, outline, glowRow, kInnerLine, 150);
        image.setPixel(glow, glowRow, kInnerLine.rgb());
        image.setPixel(outline, outlineRow, qRgba(0, 0, 0, 0));
        SetPixelAlpha(image, glow, outlineRow, kInnerLine, 150);
        image.setPixel(outline, h - 1, qRgba(0, 0, 0, 0));
        image.setPixel(glow, h - 1, qRgba(0, 0, 0, 0));
        SetPixelAlpha(image, glow + inward, h - 1, kInnerLine, 30);
    };
    if (OuterLeft(place))
        outerSide(0, 1, 1);
    if (OuterRight(place))
        outerSide(w - 1, w - 2, -1);
}

void PaintBox(QPainter &p, QRect box)
{
    QLinearGradient fill(box.topLeft(), box.bottomLeft());
    fill.setColorAt(0, QColor(198, 198, 198));
    fill.setColorAt(1, QColor(250, 250, 250));
    p.setPen(kGlyphLine);
    p.setBrush(fill);
    p.drawRect(box.adjusted(0, 0, -1, -1));
    p.setBrush(Qt::NoBrush);
    p.drawRect(box.adjusted(2, 3, -3, -3));
}

// The X as pixels: a two-pixel light stroke per diagonal, edged by a dark half-tone all round, so
// that it stays sharp at this small size.
void PaintCross(QImage &image, int centerX)
{
    constexpr int size = 9;
    const int left = centerX - size / 2;
    const int top = 3;
    QImage light(size + 1, size, QImage::Format_Mono);
    light.fill(0);
    for (int i = 0; i < size; ++i) {
        for (const int x : {i, i + 1, size - 1 - i, size - i})
            light.setPixel(x, i, 1);
    }
    const auto isLight = [&](int x, int y) {
        return x >= 0 && y >= 0 && x < light.width() && y < light.height() &&
               light.pixelIndex(x, y);
    };
    for (int y = -1; y <= size; ++y) {
        for (int x = -1; x <= size + 1; ++x) {
            if (isLight(x, y)) {
                image.setPixel(left + x, top + y, qRgb(233, 233, 233));
                continue;
            }
            int neighbours = 0;
            for (int dy = -1; dy <= 1; ++dy)
                for (int dx = -1; dx <= 1; ++dx)
                    neighbours += isLight(x + dx, y + dy);
            if (neighbours > 0)
                SetPixelAlpha(image, left + x, top + y, QColor(96, 20, 8), 40 + 22 * neighbours);
        }
    }
}

void PaintGlyph(QImage &image, TCaptionGlyph glyph, TStripPlace place)
{
    const int centerX = (FaceFirst(place) + FaceLast(place, image.width()) + 1) / 2;
    if (glyph == TCaptionGlyph::Close) {
        PaintCross(image, centerX);
        return;
    }
    QPainter p(&image);
    switch (glyph) {
    case TCaptionGlyph::Minimize: {
        const QRect bar(centerX - 6, 9, 12, 5);
        p.setPen(kGlyphLine);
        p.drawRect(bar.adjusted(0, 0, -1, -1));
        const QColor fills[] = {{254, 254, 254}, {220, 220, 220}, {215, 215, 215}};
        for (int i = 0; i < 3; ++i) {
            p.setPen(fills[i]);
            p.drawLine(bar.left() + 1, bar.top() + 1 + i, bar.right() - 1, bar.top() + 1 + i);
        }
        break;
    }
    case TCaptionGlyph::Maximize:
        PaintBox(p, QRect(centerX - 6, 3, 12, 10));
        break;
    case TCaptionGlyph::Restore:
        PaintBox(p, QRect(centerX - 3, 2, 9, 8));
        PaintBox(p, QRect(centerX - 6, 6, 9, 8));
        break;
    case TCaptionGlyph::Close:
        break;
    }
}

} // namespace

TStripPlace StripPlace(int position, int visibleCount)
{
    if (visibleCount <= 1)
        return TStripPlace::Alone;
    if (position == 0)
        return TStripPlace::LeftEnd;
    return position == visibleCount - 1 ? TStripPlace::RightEnd : TStripPlace::Middle;
}

QImage PaintCaptionButton(TCaptionGlyph glyph, TStripPlace place, TButtonState state,
                          const TCaptionColors &colors)
{
    const bool isClose = glyph == TCaptionGlyph::Close;
    QImage image(isClose ? kCloseCaptionButton : kSmallCaptionButton, QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    PaintFace(image, place, FaceColors(isClose, state, colors));
    PaintOutline(image, place, Blend(colors.Sample, Qt::white, 150));
    PaintGlyph(image, glyph, place);
    return image;
}
