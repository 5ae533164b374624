#pragma once

// What a window's controls tell about their commands, as a user and a screen reader meet them.

#include <QString>

class QWidget;

struct TNamedCommand {
    // What screen readers read for a tool button; empty for a menu entry.
    QString Name;
    // A tool button's tooltip; the key a menu entry shows.
    QString Tip;
};

// The tool button or menu entry named `control` in `window`.
TNamedCommand NamedCommand(const QWidget *window, const QString &control);
