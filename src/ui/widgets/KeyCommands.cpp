#include "KeyCommands.h"

#include <QAbstractButton>
#include <QAction>
#include <QWidget>

void AddKeyCommands(QWidget *window, const QList<TKeyCommand> &commands)
{
    for (const TKeyCommand &command : commands) {
        // Window-wide, so that the keys work wherever the focus is in the window. An edit box
        // keeps the keys it edits with (Delete, the arrows): it takes them before any shortcut.
        auto *action = new QAction(window);
        action->setObjectName(QString::fromLatin1(command.Name));
        action->setShortcuts(command.Keys);
        action->setShortcutContext(Qt::WindowShortcut);
        QObject::connect(action, &QAction::triggered, window, command.Run);
        window->addAction(action);
        if (command.Button)
            DescribeButton(command.Button, command.Keys.value(0), command.ButtonName);
        // A menu entry that is only in a popup menu never takes the keys itself: it shows them.
        if (command.MenuEntry)
            command.MenuEntry->setShortcut(command.Keys.value(0));
    }
}

void DescribeButton(QAbstractButton *button, const QKeySequence &keys, const QString &name)
{
    const QString spoken = name.isEmpty() ? button->text() : name;
    button->setAccessibleName(spoken);
    QString tip = spoken;
    if (!keys.isEmpty())
        tip += QStringLiteral(" (%1)").arg(keys.toString(QKeySequence::NativeText));
    if (!button->toolTip().isEmpty() && button->toolTip() != spoken)
        tip += u'\n' + button->toolTip();
    button->setToolTip(tip);
}
