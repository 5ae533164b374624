/*
 * Turns a picture into the background of a window by editing the bytes of a 24-bit image in place.
 * RenderSkinBackground first gets an image of the window's size from MirrorTiled, then lightens
 * the title rows and the band below them, and applies the gamma last, so that it acts on the
 * lightened colours. The row helpers rely on three bytes a pixel, which is why the pictures are
 * brought to RGB888 first.
 */
#include "SkinBackground.h"

#include "ui/widgets/UiResources.h"

#include <QPainter>
#include <QSvgRenderer>
#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>

namespace
{

constexpr QSize kDefaultPictureSize(650, 120);

// 24-bit rows: three bytes a pixel, so every effect is plain byte arithmetic on whole rows.
void LightenRow(QImage &image, int y, double fraction)
{
    // The fraction has to stay within 0..1, or the sum leaves the byte range. A channel of 200 at
    // 40/255 gains 55 * 40 / 255, rounded to 9, and becomes 209.
    uchar *row = image.scanLine(y);
    const int bytes = image.width() * 3;
    for (int i = 0; i < bytes; ++i)
        row[i] = uchar(row[i] + qRound((255 - row[i]) * fraction));
}

void ApplyGamma(QImage &image, double gamma)
{
    // The limit also keeps the exponent's division away from zero. The table needs 256 calls of
    // pow instead of one for each byte of the image.
    gamma = std::clamp(gamma, 0.2, 5.0);
    std::array<uchar, 256> table;
    for (int v = 0; v < 256; ++v) {
        // The half steps take each value at the middle of its interval. With gamma 2, 64 becomes
        // sqrt(64.5 / 256) * 256 - 0.5, about 128: values above 1 brighten.
        const double corrected = std::pow((v + 0.5) / 256.0, 1.0 / gamma) * 256.0 - 0.5;
        table[v] = uchar(std::clamp(qRound(corrected), 0, 255));
    }
    const int bytes = image.width() * 3;
    for (int y = 0; y < image.height(); ++y) {
        uchar *row = image.scanLine(y);
        for (int i = 0; i < bytes; ++i)
            row[i] = table[row[i]];
    }
}

} // namespace

QImage DefaultSkinPicture()
{
    // Rendered on the first call and shared afterwards; a caller that changes its copy detaches it
    // and leaves this one alone.
    static const QImage picture = [] {
        InitUiResources();
        QImage image(kDefaultPictureSize, QImage::Format_RGB888);
        image.fill(QColor(200, 213, 226));
        QSvgRenderer svg(QStringLiteral(":/skin/default-background.svg"));
        QPainter painter(&image);
        svg.render(&painter, QRectF(QPointF(0, 0), kDefaultPictureSize));
        return image;
    }();
    return picture;
}

QImage MirrorTiled(const QImage &picture, QSize size)
{
    const QImage source = picture.convertToFormat(QImage::Format_RGB888);
    // Both dimensions must cover the window. A 650 x 120 picture under a 586 x 455 window is wide
    // enough but too low, so it becomes a 1300 x 240 tile.
    if (source.width() >= size.width() && source.height() >= size.height())
        return source.copy(QRect(QPoint(0, 0), size));

    const QImage top = [&] {
        QImage row(source.width() * 2, source.height(), QImage::Format_RGB888);
        QPainter painter(&row);
        painter.drawImage(0, 0, source);
        painter.drawImage(source.width(), 0, source.mirrored(true, false));
        return row;
    }();
    QImage tile(top.width(), top.height() * 2, QImage::Format_RGB888);
    {
        QPainter painter(&tile);
        painter.drawImage(0, 0, top);
        painter.drawImage(0, top.height(), top.mirrored(false, true));
    }

    QImage result(size, QImage::Format_RGB888);
    const qsizetype tileBytes = qsizetype(tile.width()) * 3;
    const qsizetype rowBytes = qsizetype(size.width()) * 3;
    for (int y = 0; y < size.height(); ++y) {
        // Rows wrap around the tile: with a height of 240, row 250 reads row 10 again. The picture
        // must not be empty, as a tile of height 0 would make this a division by zero.
        const uchar *from = tile.constScanLine(y % tile.height());
        uchar *to = result.scanLine(y);
        // The last copy is cut to what remains: a row 1500 pixels wide takes 3900 bytes of a
        // 1300-pixel tile and then 600 more.
        for (qsizetype done = 0; done < rowBytes; done += tileBytes)
            std::memcpy(to + done, from, size_t(std::min(tileBytes, rowBytes - done)));
    }
    return result;
}

QImage RenderSkinBackground(const QImage &picture, QSize size, const TBackgroundLayout &layout)
{
    if (picture.isNull() || size.isEmpty())
        return {};
    QImage image = MirrorTiled(picture, size);

    // The gloss fades from the top row to the bottom of the title.
    const int glossRows = std::min(layout.TitleBottom, image.height() - 1);
    // With the default 46 and 30 the step is 30/47, about 0.64. Row 0 is lightened by 40/255 and
    // row 46 by about 10.6/255, since the constant 10 stays.
    const double glossStep = double(layout.GradientLevel) / (layout.TitleBottom + 1);
    double gloss = layout.GradientLevel;
    for (int y = 0; y <= glossRows; ++y, gloss -= glossStep)
        LightenRow(image, y, (10 + gloss) / 255.0);

    // The shade grows toward the main area, setting the icon band off from the title.
    const int shadeFirst = layout.TitleBottom - 1;
    // With the defaults the shade covers rows 45 to 93. When there is no band below the title, the
    // last row lies above the first and the loop does not run, so the step is not divided by a row
    // count of 0.
    const int shadeLast = std::min(layout.ClientTop - 5, image.height() - 1);
    const int shadeRows = shadeLast - shadeFirst + 1;
    double shade = 0;
    for (int y = std::max(0, shadeFirst); y <= shadeLast; ++y, shade += 20.0 / shadeRows)
        LightenRow(image, y, shade / 255.0);

    if (layout.Gamma != 1.0)
        ApplyGamma(image, layout.Gamma);
    return image;
}
