#pragma once

// The one-line input dialog, for profile names and target folders.

#include "InputDialog.h"

class QLineEdit;

class TEditBoxForm : public TInputDialog
{
public:
    explicit TEditBoxForm(TBarRule barRule = TBarRule::Allow);
    QLineEdit *Edit1;

protected:
    QString EditText() const override;
    void SetEditText(const QString &text) override;

private:
    TEditBoxForm(QLineEdit *edit, TBarRule barRule);
};

// True on OK, and `text` becomes the entry without blanks at either end; OK with nothing but
// blanks does nothing. Cancel leaves `text` as it was. Enter in the box moves to the next control.
// A `check` is a further rule that the entry must pass before OK takes it.
bool InputLine(const QString &title, const QString &prompt, const QString &note, QString &text,
               TBarRule barRule = TBarRule::Allow, const TEntryCheck &check = {});
// The same without a note.
bool InputLine(const QString &title, const QString &prompt, QString &text,
               TBarRule barRule = TBarRule::Allow, const TEntryCheck &check = {});
