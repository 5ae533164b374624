/*
 * Places a fixed-size icon button in a form's icon area, translating window coordinates into the
 * panel's own: with the panel at (10, 30), windowPos (50, 40) becomes (40, 10).
 */
#include "SpeedButton.h"

#include "ControlFactory.h"
#include "skin/VistaForm.h"

#include <QToolButton>

namespace
{

constexpr int kButtonSize = 40;
constexpr int kGlyphSize = 32;

} // namespace

QToolButton *MakeSpeedButton(TVistaForm *form, const QString &name, const QString &icon,
                             QPoint windowPos, const QString &hint)
{
    QWidget *iconArea = form->IconAreaPanel();
    QToolButton *button =
        MakeToolButton(iconArea, name, QString(), icon, kGlyphSize, Qt::ToolButtonIconOnly);
    button->setGeometry(QRect(windowPos - iconArea->pos(), QSize(kButtonSize, kButtonSize)));
    button->setToolTip(hint);
    return button;
}
