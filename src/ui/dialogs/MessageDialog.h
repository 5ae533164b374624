#pragma once

// The program's own message box: a message with OK, or a question with Yes and Cancel. Every
// message and question of the program goes through these, never through the system's boxes.
// Also the state of the modifier keys and mouse buttons, which some commands look at.

#include "PlainDialog.h"

#include <QFlags>

class TFormMessage : public TPlainDialog
{
public:
    TFormMessage();
};

void ShowMessageDialog(const QString &title, const QString &text, bool leftAlign = false);
// True when Yes was pressed; Cancel, Esc and closing the window all answer no. Enter alone
// presses Cancel.
bool ShowConfirmDialog(const QString &title, const QString &text, bool leftAlign = false);

enum TShiftKey {
    ssShift = 0x01,
    ssAlt = 0x02,
    ssCtrl = 0x04,
    ssLeft = 0x08,
    ssRight = 0x10,
    ssMiddle = 0x20
};
Q_DECLARE_FLAGS(TShiftState, TShiftKey)
Q_DECLARE_OPERATORS_FOR_FLAGS(TShiftState)

// The Shift, Ctrl and Alt keys and the mouse buttons that are down now.
TShiftState ShiftStateNow();
