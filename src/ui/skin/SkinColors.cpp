/*
 * Changes colours with small integer arithmetic. Lighten and Blend work on the red, green and blue
 * channels directly, while Darken converts to hue, lightness and saturation with ToHls, lowers the
 * lightness and comes back through FromHls. Most divisions add half the divisor first, so that
 * they round instead of cutting off.
 */
#include "SkinColors.h"

#include <QtGlobal>
#include <algorithm>

namespace
{

// Hue, saturation and lightness on the 0..240 scale of the classic integer conversion, so that a
// darkened colour keeps its hue exactly and grey stays grey.
constexpr int kHlsMax = 240;
constexpr int kRgbMax = 255;
// A placeholder for greys, which have no hue; FromHls does not read it when the saturation is 0.
constexpr int kHueUndefined = kHlsMax * 2 / 3;

struct THls {
    int Hue, Lightness, Saturation;
};

THls ToHls(QColor color)
{
    const int r = color.red(), g = color.green(), b = color.blue();
    const int cMax = std::max({r, g, b});
    const int cMin = std::min({r, g, b});
    THls hls{kHueUndefined, ((cMax + cMin) * kHlsMax + kRgbMax) / (2 * kRgbMax), 0};
    // Greys have to leave here: the span divides below, and for black and white the saturation's
    // divisor would be 0 too.
    if (cMax == cMin)
        return hls;
    const int span = cMax - cMin;
    if (hls.Lightness <= kHlsMax / 2)
        hls.Saturation = (span * kHlsMax + (cMax + cMin) / 2) / (cMax + cMin);
    else
        hls.Saturation =
            (span * kHlsMax + (2 * kRgbMax - cMax - cMin) / 2) / (2 * kRgbMax - cMax - cMin);
    // Gives a channel's distance from the maximum in units of a sixth of the circle, 0..40. For
    // (183, 58, 38) blue gives 40 and green 34, so the hue is 6.
    const auto delta = [&](int c) { return ((cMax - c) * (kHlsMax / 6) + span / 2) / span; };
    if (r == cMax)
        hls.Hue = delta(b) - delta(g);
    else if (g == cMax)
        hls.Hue = kHlsMax / 3 + delta(r) - delta(b);
    else
        hls.Hue = 2 * kHlsMax / 3 + delta(g) - delta(r);
    // Red with more blue than green comes out negative: (200, 0, 100) gives 20 - 40 = -20, which
    // wraps to 220.
    if (hls.Hue < 0)
        hls.Hue += kHlsMax;
    if (hls.Hue > kHlsMax)
        hls.Hue -= kHlsMax;
    return hls;
}

int HueToChannel(int n1, int n2, int hue)
{
    if (hue < 0)
        hue += kHlsMax;
    if (hue > kHlsMax)
        hue -= kHlsMax;
    // Around the circle a channel climbs from n1 to n2 over 0..40, stays at n2 up to 120, falls
    // back until 160 and rests at n1 for the remainder.
    if (hue < kHlsMax / 6)
        return n1 + ((n2 - n1) * hue + kHlsMax / 12) / (kHlsMax / 6);
    if (hue < kHlsMax / 2)
        return n2;
    if (hue < kHlsMax * 2 / 3)
        return n1 + ((n2 - n1) * (kHlsMax * 2 / 3 - hue) + kHlsMax / 12) / (kHlsMax / 6);
    return n1;
}

QColor FromHls(THls hls)
{
    if (hls.Saturation == 0) {
        const int v = hls.Lightness * kRgbMax / kHlsMax;
        return QColor(v, v, v);
    }
    const int l = hls.Lightness, s = hls.Saturation;
    // The two values are the highest and lowest channel on the 240 scale. They lie evenly around
    // the lightness, so their sum is twice the lightness.
    const int magic2 = l <= kHlsMax / 2 ? (l * (kHlsMax + s) + kHlsMax / 2) / kHlsMax
                                        : l + s - (l * s + kHlsMax / 2) / kHlsMax;
    const int magic1 = 2 * l - magic2;
    const auto channel = [&](int hue) {
        return std::clamp((HueToChannel(magic1, magic2, hue) * kRgbMax + kHlsMax / 2) / kHlsMax, 0,
                          kRgbMax);
    };
    // The three channels follow the same curve, read a third of the circle (80) apart.
    return QColor(channel(hls.Hue + kHlsMax / 3), channel(hls.Hue), channel(hls.Hue - kHlsMax / 3));
}

} // namespace

QColor Lighten(QColor color, int percent)
{
    if (percent <= 0)
        return color;
    percent = std::min(percent, 100);
    const auto up = [percent](int c) { return c + qRound((255 - c) * percent / 100.0); };
    return QColor(up(color.red()), up(color.green()), up(color.blue()));
}

QColor Darken(QColor color, int percent)
{
    // The trip through the 240 scale rounds even at 0 percent: grey 128 gets lightness 120 and
    // returns as 127.
    THls hls = ToHls(color);
    hls.Lightness = std::max(0, hls.Lightness - hls.Lightness * percent / 100);
    return FromHls(hls);
}

QColor Blend(QColor color1, QColor color2, int alpha)
{
    // Alpha has to be within 0..255, otherwise a weight turns negative and a channel can leave its
    // range. The result is opaque, whatever the alpha of the two colours.
    const double a = alpha / 255.0;
    const auto mix = [a](int c1, int c2) { return qRound(c1 * a + c2 * (1 - a)); };
    return QColor(mix(color1.red(), color2.red()), mix(color1.green(), color2.green()),
                  mix(color1.blue(), color2.blue()));
}
