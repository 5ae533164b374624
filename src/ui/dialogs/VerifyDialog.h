#pragma once

// Before a destructive action the user types a code of 8 random lower-case letters: a slip of the
// mouse cannot confirm it.

#include "PlainDialog.h"

class QLineEdit;

class TFormVerify : public TPlainDialog
{
public:
    TFormVerify();

    QLabel *Label4;
    QLabel *LabelCode;
    QLineEdit *edCode;
    QString ConfirmCode;
    bool Confirmed = false;

protected:
    void showEvent(QShowEvent *event) override;

private:
    // Accepts exactly the code shown (blanks around it ignored, letter case not); a wrong code
    // keeps the dialog open with the focus back in the code box.
    void btOKClick();
};

// A new code of 8 letters from "a" to "z".
QString NewConfirmCode();

// True when the code was typed correctly and accepted.
bool ShowVerify(const QString &title, const QString &text);
