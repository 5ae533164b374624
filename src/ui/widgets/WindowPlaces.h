#pragma once

// Where a window was on each screen, so that it opens there again. The places are texts in a
// map that the program stores with its settings: under "<window>@<screen>" the geometry
// "x,y,width,height" the window had on that screen, under "<window>" the screen it was last on.

#include <QMap>
#include <QString>

class QWidget;

using TWindowPlaces = QMap<QString, QString>;

// Notes the normal (not maximised) geometry of the top-level `window`, named by its object name,
// for the screen it is on now, and that screen as its last one.
void StoreWindowPlace(const QWidget *window, TWindowPlaces &places);
// Puts `window` where it was on its last screen when that screen is connected, else where it was
// on the primary screen; false, and the window left where it is, when neither is known.
bool RestoreWindowPlace(QWidget *window, const TWindowPlaces &places);
