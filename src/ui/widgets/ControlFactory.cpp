/*
 * Builds the shared font and the flat tool button; the button belongs to its parent, which deletes
 * it.
 */
#include "ControlFactory.h"

#include "IconPictures.h"

#include <QToolButton>

QFont TahomaFont(int pixels, bool bold)
{
    // Sized in pixels, so the text does not grow with the screen's DPI as a point size would.
    QFont font(QStringLiteral("Tahoma"));
    font.setPixelSize(pixels);
    font.setBold(bold);
    return font;
}

QToolButton *MakeToolButton(QWidget *parent, const QString &name, const QString &caption,
                            const QString &icon, int iconSize, Qt::ToolButtonStyle style)
{
    auto *button = new QToolButton(parent);
    button->setObjectName(name);
    button->setText(caption);
    button->setIcon(IconOf(icon));
    button->setIconSize(QSize(iconSize, iconSize));
    button->setToolButtonStyle(style);
    button->setAutoRaise(true);
    // A click leaves the keyboard focus where it was, for example in the list the button acts on.
    button->setFocusPolicy(Qt::NoFocus);
    return button;
}
