#pragma once

// Taking the keyboard focus, a list marks its first row as current without selecting it, and
// the first arrow key would then select the row after it. With this, that first key selects the
// current row instead, as a click on it would.

#include <functional>

class QAbstractItemView;

// From now on, a moving key (arrows, Home, End, Page Up and Down) pressed while `view` has no
// selection selects its current row and runs `selected`, as a click on that row does.
void FirstKeySelectsCurrentRow(QAbstractItemView *view, std::function<void()> selected);
