#pragma once

// Pictures of windows for looking at the program's appearance: PNG files in the build folder's
// "screenshots" folder, or in $FERNHOLD_SCREENSHOTS when set.

#include <QImage>
#include <QString>

class QWidget;

QString ScreenshotFolder();
// Renders `window` as it shows on screen (outside its mask transparent) without needing a
// display; the empty image when it cannot.
QImage RenderWindow(QWidget *window);
// Writes the rendered window as <folder>/<name>.png (<name>@2x.png at the scale factor 2) and
// returns the image written.
QImage SaveScreenshot(QWidget *window, const QString &name);
