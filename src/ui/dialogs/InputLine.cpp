/*
 * Supplies the one-line editor for the common input dialog, with Enter moving the focus on, and
 * wraps one run of it in a function.
 */
#include "InputLine.h"

#include "EnterMovesFocus.h"

#include <QLineEdit>

TEditBoxForm::TEditBoxForm(TBarRule barRule) : TEditBoxForm(new QLineEdit, barRule) {}

// The base lays out the editor in its own constructor, before Edit1 is initialised, so the edit is
// created first and passed to both.
TEditBoxForm::TEditBoxForm(QLineEdit *edit, TBarRule barRule)
    : TInputDialog(edit, {QSize(582, 360), false, false}, barRule), Edit1(edit)
{
    Edit1->setMinimumHeight(30);
    EnterMovesFocus(Edit1);
}

QString TEditBoxForm::EditText() const
{
    return Edit1->text();
}

void TEditBoxForm::SetEditText(const QString &text)
{
    Edit1->setText(text);
}

bool InputLine(const QString &title, const QString &prompt, const QString &note, QString &text,
               TBarRule barRule, const TEntryCheck &check)
{
    return RunInputDialog<TEditBoxForm>(title, prompt, note, text, barRule, check);
}

bool InputLine(const QString &title, const QString &prompt, QString &text, TBarRule barRule,
               const TEntryCheck &check)
{
    return InputLine(title, prompt, QString(), text, barRule, check);
}
