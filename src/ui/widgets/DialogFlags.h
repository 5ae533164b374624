#pragma once

// The window decorations of the program's dialogs: a title, and a close box only where Esc
// cancels the dialog. Never the window manager's minimise or maximise buttons: a dialog waits
// for an answer, and a minimised one hides the question from the user.

#include <Qt>

class QWidget;

Qt::WindowFlags DialogWindowFlags(bool cancellable);
// Gives the not yet shown `dialog` those flags.
void SetDialogWindowFlags(QWidget *dialog, bool cancellable);
