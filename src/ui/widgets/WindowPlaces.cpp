/*
 * Saves and restores window geometry through a map of texts. A keeper object attached to the
 * window stores the place at each hide, and restoring reads the same two kinds of entry back:
 * first the name of the last screen, then the geometry noted for that screen. Both go by the
 * window's object name, so it must be set before any of these calls and be different for each kind
 * of window.
 */
#include "WindowPlaces.h"

#include "ScreenFit.h"

#include <QEvent>
#include <QGuiApplication>
#include <QRect>
#include <QScreen>
#include <QStringList>
#include <QWidget>

namespace
{

QString PlaceKey(const QWidget *window, const QString &screenName)
{
    return window->objectName() + u'@' + screenName;
}

QString GeometryText(const QRect &rect)
{
    return QStringLiteral("%1,%2,%3,%4")
        .arg(rect.x())
        .arg(rect.y())
        .arg(rect.width())
        .arg(rect.height());
}

// The geometry of a place text; an empty rectangle when the text is not one.
QRect GeometryOf(const QString &text)
{
    const QStringList parts = text.split(u',');
    // The text comes from stored settings, so anything but four whole numbers counts as no place.
    if (parts.size() != 4)
        return {};
    int values[4];
    for (int i = 0; i < 4; ++i) {
        bool ok = false;
        values[i] = parts[i].trimmed().toInt(&ok);
        if (!ok)
            return {};
    }
    const QRect rect(values[0], values[1], values[2], values[3]);
    // A width or height of zero or less is refused too: "10,10,0,200" gives the empty rectangle.
    return rect.isValid() ? rect : QRect();
}

bool IsConnected(const QString &screenName)
{
    for (const QScreen *screen : QGuiApplication::screens()) {
        if (screen->name() == screenName)
            return true;
    }
    return false;
}

// Notes the place of the window it watches each time that window is hidden.
class TPlaceKeeper : public QObject
{
public:
    TPlaceKeeper(QWidget *window, TWindowPlaces &places)
        : QObject(window), fWindow(window), fPlaces(places)
    {
        window->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        // Only a window that was on a screen has a place there.
        if (watched == fWindow && event->type() == QEvent::Hide && fWindow->windowHandle())
            StoreWindowPlace(fWindow, fPlaces);
        // The event is only observed; the window still handles its own hiding.
        return false;
    }

private:
    QWidget *fWindow;
    // Held by reference, so the map must outlive the window.
    TWindowPlaces &fPlaces;
};

} // namespace

void StoreWindowPlace(const QWidget *window, TWindowPlaces &places)
{
    const QScreen *screen = ScreenOf(window);
    if (!screen)
        return;
    // Older entries for other screens stay, so each screen keeps its own place. The normal
    // geometry leaves out the window frame, just as setGeometry expects on restoring.
    places.insert(PlaceKey(window, screen->name()), GeometryText(window->normalGeometry()));
    places.insert(window->objectName(), screen->name());
}

bool RestoreWindowPlace(QWidget *window, const TWindowPlaces &places)
{
    QStringList screens;
    const QString last = places.value(window->objectName());
    if (places.contains(window->objectName()) && IsConnected(last))
        screens << last;
    // Tried second: a window last on a screen now unplugged opens at the place noted for the
    // primary screen, if there is one.
    if (const QScreen *primary = QGuiApplication::primaryScreen())
        screens << primary->name();
    for (const QString &screen : std::as_const(screens)) {
        const QRect place = GeometryOf(places.value(PlaceKey(window, screen)));
        if (place.isValid()) {
            window->setGeometry(place);
            return true;
        }
    }
    return false;
}

void KeepWindowPlace(QWidget *window, TWindowPlaces &places)
{
    // Owned by the window, so the noting ends with it.
    new TPlaceKeeper(window, places);
}

void PlaceAndKeepWindow(QWidget *window, TWindowPlaces &places,
                        const std::function<void()> &placeFirst)
{
    // The keeper comes last, so that nothing done while placing the window is noted as its place.
    if (!RestoreWindowPlace(window, places))
        placeFirst();
    KeepWindowPlace(window, places);
}
