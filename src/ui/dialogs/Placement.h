#pragma once

// Where windows open. Dialogs open centred over the window that was active when they were asked
// for, one pixel up and left of the exact centre, or in the middle of the screen when there is
// none. Windows are placed by their outer frame, controls within their parent; divisions by 2
// truncate toward zero.

#include "ui/widgets/WindowPlaces.h"

class QWidget;

// form top = over top + (over height - form height) / 2 + offset
void CenterFormVert(QWidget *form, const QWidget *over, int offset);
// control left = over left + (over width - control width) / 2 - 1
void CenterControlHorz(QWidget *control, const QWidget *over);
void CenterFormOver(QWidget *form, const QWidget *over);
void CenterFormOnScreen(QWidget *form);

// The window active now; remember it before creating a dialog.
QWidget *ActiveForm();
// Over `remembered` when it exists, is not `form` itself and is visible; otherwise on the screen.
// Either way inside the screen's available area.
void PlaceDialog(QWidget *form, const QWidget *remembered);

// Windows opened from the main window (the items, history and exclusions windows) open 50 pixels
// right of and below the top-left corner of the window active now; `form` stays where it is
// when there is none.
void PlaceChildWindow(QWidget *form);
// The same beside `opener`; `form` stays where it is when `opener` is none or `form` itself.
void PlaceChildWindowOf(QWidget *form, const QWidget *opener);
// A child window that opens where it was last closed on its screen, the first time as
// PlaceChildWindow puts it; its place is noted in `places` whenever it closes.
void PlaceKeptChildWindow(QWidget *form, TWindowPlaces &places);
