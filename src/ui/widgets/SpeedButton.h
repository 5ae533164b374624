#pragma once

// The picture-only tool buttons in the icon area of the editing windows (items, exclusions):
// 40 pixels square, flat until the mouse is over them, at their designed place in the window.

#include <QPoint>
#include <QString>

class QToolButton;
class QWidget;

// The button goes on the window's `iconArea` panel; `icon` names one of the program's pictures
// (IconPictures.h); `windowPos` is the button's place in window coordinates (the panel is a
// direct child of the window); an empty `hint` shows no tooltip.
QToolButton *MakeSpeedButton(QWidget *iconArea, const QString &name, const QString &icon,
                             QPoint windowPos, const QString &hint = QString());
