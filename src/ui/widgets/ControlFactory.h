#pragma once

// The small controls the program's windows share, made alike in every window: flat tool buttons
// with one of the program's pictures, and the fonts the windows ask for by pixel size.

#include <QFont>
#include <QString>
#include <Qt>

class QToolButton;
class QWidget;

// The program asks for "Tahoma" at the pixel sizes its windows were designed with; where the
// family is missing Qt falls back to the system's sans serif.
QFont TahomaFont(int pixels, bool bold = false);

// A flat button that raises under the mouse and takes no keyboard focus, with the picture
// `icon` (IconPictures.h) `iconSize` pixels square.
QToolButton *MakeToolButton(QWidget *parent, const QString &name, const QString &caption,
                            const QString &icon, int iconSize, Qt::ToolButtonStyle style);
