#pragma once

// TSpeedButton: the flat tool buttons of the skinned windows' icon areas. A glyph drawn from one
// of the program's SVG pictures, greyed out while the button is disabled, no frame until the
// mouse is over it, and no keyboard focus (the windows are worked with the mouse).

#include <QToolButton>

class TSpeedButton : public QToolButton
{
public:
    // `glyph` is a resource path such as ":/buttons/save.svg"; an empty `hint` shows no tooltip.
    TSpeedButton(QWidget *parent, const QString &glyph, const QString &hint = QString());
};
