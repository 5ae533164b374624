/*
 * Places a tool button by its window coordinates although its parent is the icon panel.
 */
#include "SpeedButton.h"

#include "ControlFactory.h"

#include <QToolButton>

namespace
{

constexpr int kButtonSize = 40;
constexpr int kGlyphSize = 32;

} // namespace

QToolButton *MakeSpeedButton(QWidget *iconArea, const QString &name, const QString &icon,
                             QPoint windowPos, const QString &hint)
{
    QToolButton *button =
        MakeToolButton(iconArea, name, QString(), icon, kGlyphSize, Qt::ToolButtonIconOnly);
    // Child positions count from the panel: with the panel at (0, 30), window place (27, 53)
    // becomes (27, 23).
    button->setGeometry(QRect(windowPos - iconArea->pos(), QSize(kButtonSize, kButtonSize)));
    button->setToolTip(hint);
    return button;
}
