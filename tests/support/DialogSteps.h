#pragma once

// Answers for the program's own dialogs, as steps for ModalAnswer:
//
//     ModalAnswer answer({Enter("Work"), Enter(""), Press("btCancel")});

#include "ModalAnswer.h"

#include <QString>

// What a message or question dialog said.
struct TDialogSeen {
    QString Title;
    QString Text;
};

// Presses the named button of the dialog.
ModalAnswer::Step Press(const char *button);
// Notes the dialog's title band and text in `seen`, then presses the named button.
ModalAnswer::Step Press(const char *button, TDialogSeen &seen);
// Replaces the entry of an input dialog (one-line or multi-line; "\n" between lines) and
// presses OK.
ModalAnswer::Step Enter(const QString &text);
// Types the code a verification dialog shows and presses OK.
ModalAnswer::Step TypeShownCode();
