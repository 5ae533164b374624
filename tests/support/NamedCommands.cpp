/*
 * Looks a control up by its object name below the window, buttons before actions, and reports an
 * unknown name as text in Name.
 */
#include "NamedCommands.h"

#include <QAbstractButton>
#include <QAction>
#include <QWidget>

TNamedCommand NamedCommand(const QWidget *window, const QString &control)
{
    if (const auto *button = window->findChild<QAbstractButton *>(control))
        return {button->accessibleName(), button->toolTip()};
    if (const auto *entry = window->findChild<QAction *>(control))
        return {QString(), entry->shortcut().toString()};
    return {QStringLiteral("no control %1").arg(control), QString()};
}
