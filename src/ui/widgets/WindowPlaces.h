#pragma once

// Where a window was on each screen, so that it opens there again. The places are texts in a
// map that the program stores with its settings: under "<window>@<screen>" the geometry
// "x,y,width,height" the window had on that screen, under "<window>" the screen it was last on.

#include <QMap>
#include <QString>
#include <functional>

class QWidget;

using TWindowPlaces = QMap<QString, QString>;

// Opens `window` where it was last (RestoreWindowPlace), or where `placeFirst` puts it when no
// place is known, and from then on notes its place in `places` whenever it is hidden (closed,
// minimised), so that the next window of that name opens there. The showing keeps it inside its
// screen, so a place noted on a screen that has since shrunk or changed its scale is clamped.
void PlaceAndKeepWindow(QWidget *window, TWindowPlaces &places,
                        const std::function<void()> &placeFirst);
// Only the noting part: for a long-lived window that places itself each time it is shown.
void KeepWindowPlace(QWidget *window, TWindowPlaces &places);

// Notes the normal (not maximised) geometry of the top-level `window`, named by its object name,
// for the screen it is on now, and that screen as its last one.
void StoreWindowPlace(const QWidget *window, TWindowPlaces &places);
// Puts `window` where it was on its last screen when that screen is connected, else where it was
// on the primary screen; false, and the window left where it is, when neither is known.
bool RestoreWindowPlace(QWidget *window, const TWindowPlaces &places);
