#pragma once

// The application's look: the Fusion style with a light blue-grey palette and a small style sheet
// for buttons and edit boxes. The program's main applies it once, before the first window.

#include <QPalette>

class QApplication;

QPalette AppPalette();
void ApplyAppStyle(QApplication &app);
