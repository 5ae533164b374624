#pragma once

// The multi-line input dialog, for profile descriptions and exclusion lists. Lines are separated
// by CR LF in the text the caller gives and gets.

#include "InputDialog.h"

class QPlainTextEdit;

class TEditTextForm : public TInputDialog
{
public:
    explicit TEditTextForm(TBarRule barRule = TBarRule::Allow);
    QPlainTextEdit *Edit1;

protected:
    QString EditText() const override;
    void SetEditText(const QString &text) override;

private:
    TEditTextForm(QPlainTextEdit *edit, TBarRule barRule);
};

// True on OK, and `text` becomes the entry without blanks and blank lines at either end, also
// when nothing is left. Cancel leaves `text` as it was. Enter starts a new line.
bool InputText(const QString &title, const QString &prompt, const QString &note, QString &text,
               TBarRule barRule = TBarRule::Allow);
