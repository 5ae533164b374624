#pragma once

// Steps for ModalAnswer that answer the program's message and question dialogs: they note what
// the dialog said and press one of its buttons.

#include "ModalAnswer.h"

#include <QString>

struct TDialogSeen {
    QString Title;
    QString Text;
};

// Presses the button named `button` ("btOK": OK or Yes; "btCancel"), after noting the dialog's
// title band and text in `seen` when given.
ModalAnswer::Step PressButton(const QString &button, TDialogSeen *seen = nullptr);
