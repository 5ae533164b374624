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
    QImage image(window->size(), QImage::Format_ARGB32_Premultiplied);
    if (image.isNull())
        return image;
    image.fill(Qt::transparent);
    const QRegion mask = window->mask();
    {
        QPainter painter(&image);
        if (!mask.isEmpty())
            painter.setClipRegion(mask);
        window->render(&painter);
    }
    return image;
}

QImage SaveScreenshot(QWidget *window, const QString &name)
{
    const QImage image = RenderWindow(window);
    QDir().mkpath(ScreenshotFolder());
    image.save(ScreenshotFolder() + "/" + name + ".png");
    return image;
}
