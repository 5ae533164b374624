#pragma once

// The program's own button and menu pictures (resources/icons/<name>.svg), drawn at the size
// asked for so that they stay sharp on any screen.

#include <QIcon>
#include <QString>

// Rendered anew for every size a style asks for; faded when disabled.
QIcon IconOf(const QString &name);
