#pragma once

#include <QString>

// Moves the file or folder at `path` to the desktop's trash (the freedesktop.org trash, where
// file managers can restore it from). False when nothing is at `path` or the move fails.
bool RecycleDelete(const QString &path);
