#pragma once

// Windows opened from the main window (the items, history and exclusions windows) open 50 pixels
// right of and below the top-left corner of the window they were opened from.

class QWidget;

// Places `form` by the window active now; leaves it where it is when there is none.
void PlaceChildWindow(QWidget *form);
