#pragma once

// In the program's code and name boxes Enter does not submit the dialog: it moves the focus on to
// the next control, so that a second Enter presses the button the user now sees focused.

class QLineEdit;

void EnterMovesFocus(QLineEdit *edit);
