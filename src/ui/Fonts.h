#pragma once

// The program asks for "Tahoma" at the pixel sizes its windows were designed with; where the
// family is missing Qt falls back to the system's sans serif.

#include <QFont>

QFont TahomaFont(int pixels, bool bold = false);
