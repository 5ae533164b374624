#pragma once

// Answers for the program's own dialogs, as steps for ModalAnswer:
//
//     ModalAnswer answer({Enter("Work"), Enter(""), Press("btCancel")});

#include "ModalAnswer.h"

// Presses the named button of the dialog.
ModalAnswer::Step Press(const char *button);
// Replaces the entry of an input dialog (one-line or multi-line; "\n" between lines) and
// presses OK.
ModalAnswer::Step Enter(const QString &text);
// Types the code a verification dialog shows and presses OK.
ModalAnswer::Step TypeShownCode();
