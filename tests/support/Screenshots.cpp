#include "Screenshots.h"

#include <QCoreApplication>
#include <QDir>
#include <QPainter>
#include <QWidget>

QString ScreenshotFolder()
{
    const QString configured = qEnvironmentVariable("FERNHOLD_SCREENSHOTS");
    // Test programs live in <build>/tests.
    const QString folder = configured.isEmpty()
                               ? QCoreApplication::applicationDirPath() + "/../screenshots"
                               : configured;
    return QDir::cleanPath(QDir(folder).absolutePath());
}

QImage RenderWindow(QWidget *window)
{
    // In the screen's pixels: at a scale factor of 2 the picture is twice the window's size.
    const qreal ratio = window->devicePixelRatioF();
    QImage image(window->size() * ratio, QImage::Format_ARGB32_Premultiplied);
    if (image.isNull())
        return image;
    image.setDevicePixelRatio(ratio);
    image.fill(Qt::transparent);
    // Rendered onto the image itself rather than through one painter: each part then paints
    // with its own clip, as on screen, and an item view cannot paint past its edges.
    window->render(&image, QPoint(), window->mask());
    return image;
}

QImage SaveScreenshot(QWidget *window, const QString &name)
{
    const QImage image = RenderWindow(window);
    QDir().mkpath(ScreenshotFolder());
    // Runs at another scale factor keep their pictures beside the others.
    const QString scale = qEnvironmentVariable("QT_SCALE_FACTOR");
    const QString suffix = scale.isEmpty() || scale == "1" ? QString() : "@" + scale + "x";
    image.save(ScreenshotFolder() + "/" + name + suffix + ".png");
    return image;
}
