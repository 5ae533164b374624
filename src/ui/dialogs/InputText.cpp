/*
 * Supplies the multi-line editor for the common input dialog and converts line ends on the way in
 * and out.
 */
#include "InputText.h"

#include <QPlainTextEdit>

TEditTextForm::TEditTextForm(TBarRule barRule) : TEditTextForm(new QPlainTextEdit, barRule) {}

TEditTextForm::TEditTextForm(QPlainTextEdit *edit, TBarRule barRule)
    : TInputDialog(edit, {QSize(582, 380), true, true}, barRule), Edit1(edit)
{
    Edit1->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    // Tab has to leave the box, since Enter starts a new line here.
    Edit1->setTabChangesFocus(true);
}

QString TEditTextForm::EditText() const
{
    // The editor separates lines with a bare LF, so two lines "a" and "b" go out with CR LF
    // between them.
    return Edit1->toPlainText().replace(u'\n', QStringLiteral("\r\n"));
}

void TEditTextForm::SetEditText(const QString &text)
{
    QString lines = text;
    lines.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    Edit1->setPlainText(lines);
}

bool InputText(const QString &title, const QString &prompt, const QString &note, QString &text,
               TBarRule barRule)
{
    return RunInputDialog<TEditTextForm>(title, prompt, note, text, barRule);
}
