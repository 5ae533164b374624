#include "ScreenFit.h"

#include <QGuiApplication>
#include <QScreen>
#include <QWidget>
#include <algorithm>

QRect FitIntoArea(const QRect &frame, const QRect &area)
{
    QRect fitted(frame.topLeft(), frame.size().boundedTo(area.size()));
    fitted.moveLeft(std::clamp(fitted.left(), area.left(), area.right() + 1 - fitted.width()));
    fitted.moveTop(std::clamp(fitted.top(), area.top(), area.bottom() + 1 - fitted.height()));
    return fitted;
}

QScreen *ScreenOf(const QWidget *window)
{
    if (QScreen *under = QGuiApplication::screenAt(window->frameGeometry().center()))
        return under;
    if (QScreen *own = window->screen())
        return own;
    return QGuiApplication::primaryScreen();
}

void KeepOnScreen(QWidget *window)
{
    const QScreen *screen = ScreenOf(window);
    if (!screen || window->isMaximized() || window->isFullScreen())
        return;
    const QRect area = screen->availableGeometry();
    const QRect frame = window->frameGeometry();
    const QRect fitted = FitIntoArea(frame, area);
    if (fitted == frame)
        return;
    // The frame's decorations stay as they are: only the window inside them changes size.
    const QSize decorations = frame.size() - window->size();
    const QSize size = (fitted.size() - decorations).expandedTo(window->minimumSize());
    if (size != window->size())
        window->resize(size);
    const QRect outer(fitted.topLeft(), size + decorations);
    // Placed by the size it really has, so that a window held at its minimum size keeps its
    // top-left corner on the screen.
    window->move(FitIntoArea(outer, area).topLeft());
}
