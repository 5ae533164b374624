#pragma once

// The keyboard path through a window: keys that run its commands wherever the focus is in the
// window, named where the user looks for them (the tooltip of the tool button and the menu entry
// that run the same command) and read out by screen readers (the button's accessible name).

#include <QKeySequence>
#include <QList>
#include <QString>
#include <functional>

class QAbstractButton;
class QAction;
class QWidget;

struct TKeyCommand {
    // The object name of the command's action.
    const char *Name;
    // The first is the one that tooltips and menus show.
    QList<QKeySequence> Keys;
    std::function<void()> Run;
    // The tool button of the same command, when it has one.
    QAbstractButton *Button = nullptr;
    // What screen readers call that button; its caption when empty.
    QString ButtonName = {};
    // The menu entry of the same command, when it has one: it shows the key.
    QAction *MenuEntry = nullptr;
};

// Adds each command to `window` as an action of its keys.
void AddKeyCommands(QWidget *window, const QList<TKeyCommand> &commands);
// Gives `button` the accessible name `name` (its caption when empty) and a tooltip of that name
// followed by `keys` in brackets; a tooltip the button already has, when it says more than the
// name, stays as the tooltip's second line.
void DescribeButton(QAbstractButton *button, const QKeySequence &keys, const QString &name = {});
