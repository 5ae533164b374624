#include "SpeedButton.h"

#include "UiResources.h"

#include <QIcon>
#include <QImage>
#include <QPainter>
#include <QSvgRenderer>

namespace
{

constexpr int kButtonSize = 40;
constexpr int kGlyphSize = 32;

// The hover frame is drawn by the style sheet: over the skin's picture a light glass plate reads
// better than the style's raised bevel.
const char kFlatStyle[] = R"(
QToolButton {
    border: 1px solid transparent;
    border-radius: 6px;
    background: transparent;
}
QToolButton:hover {
    border-color: rgba(31, 63, 99, 110);
    background: rgba(255, 255, 255, 95);
}
QToolButton:pressed {
    background: rgba(31, 63, 99, 45);
}
)";

QImage RenderGlyph(const QString &glyph, qreal scale)
{
    const int side = qRound(kGlyphSize * scale);
    QImage image(side, side, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QSvgRenderer svg(glyph);
    QPainter painter(&image);
    svg.render(&painter);
    painter.end();
    image.setDevicePixelRatio(scale);
    return image;
}

// The second glyph of the button: the picture in grey at half strength.
QImage DisabledGlyph(const QImage &normal)
{
    QImage grey = normal.convertToFormat(QImage::Format_ARGB32);
    grey.setDevicePixelRatio(normal.devicePixelRatio());
    for (int y = 0; y < grey.height(); ++y) {
        auto *line = reinterpret_cast<QRgb *>(grey.scanLine(y));
        for (int x = 0; x < grey.width(); ++x) {
            const int level = 96 + qGray(line[x]) / 2;
            line[x] = qRgba(level, level, level, qAlpha(line[x]) / 2);
        }
    }
    return grey;
}

} // namespace

TSpeedButton::TSpeedButton(QWidget *parent, const QString &glyph, const QString &hint)
    : QToolButton(parent)
{
    InitUiResources();
    setAutoRaise(true);
    setFocusPolicy(Qt::NoFocus);
    setFixedSize(kButtonSize, kButtonSize);
    setIconSize(QSize(kGlyphSize, kGlyphSize));
    setToolTip(hint);
    setStyleSheet(QString::fromLatin1(kFlatStyle));

    QIcon icon;
    // A second, finer picture for screens that scale the window.
    for (const qreal scale : {1.0, 2.0}) {
        const QImage normal = RenderGlyph(glyph, scale);
        icon.addPixmap(QPixmap::fromImage(normal), QIcon::Normal);
        icon.addPixmap(QPixmap::fromImage(DisabledGlyph(normal)), QIcon::Disabled);
    }
    setIcon(icon);
}
