#pragma once

// Drops local files and folders on a window the way a file manager does: a drag enter and a drop
// carrying file URLs, delivered to the window at a point, so that the widget under that point
// and its parents decide who takes them.

#include <QPoint>
#include <QStringList>

class QWidget;

// True when the window accepted the drop. `at` is in the coordinates of `over`, a widget of the
// window.
bool DropLocalPaths(QWidget *over, QPoint at, const QStringList &paths);
