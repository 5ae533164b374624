/*
 * Asks the user to retype a random code and reports whether that succeeded. ShowVerify makes the
 * code, shows it in LabelCode and runs the dialog. btOKClick compares the typed text and sets
 * Confirmed, which is the result, so cancelling leaves it false.
 */
#include "VerifyDialog.h"

#include "EnterMovesFocus.h"
#include "Placement.h"
#include "core/Tokens.h"
#include "core/platform/RandomLetters.h"
#include "ui/widgets/ControlFactory.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

TFormVerify::TFormVerify()
    : TPlainDialog(QSize(514, 364), 172),
      Label4(new QLabel(QStringLiteral("Please input this code to confirm: "), ButtonBand)),
      LabelCode(new QLabel(ButtonBand)), edCode(new QLineEdit(ButtonBand))
{
    Label4->setObjectName(QStringLiteral("Label4"));
    Label4->move(16, 14);
    Label4->adjustSize();
    LabelCode->setObjectName(QStringLiteral("LabelCode"));
    LabelCode->setFont(TahomaFont(17, true));
    LabelCode->setStyleSheet(QStringLiteral("color: #1e7b34;"));
    LabelCode->setGeometry(48, 47, 300, 24);
    edCode->setObjectName(QStringLiteral("edCode"));
    edCode->setGeometry(48, 72, 225, 27);
    EnterMovesFocus(edCode);
    btOK->move(48, 119);
    btCancel->move(192, 119);
    btOK->setAutoDefault(true);
    btCancel->setAutoDefault(true);
    // OK must not lead straight to accept, or a wrong code would close the dialog too; btOKClick
    // calls accept itself after a match.
    disconnect(btOK, &QPushButton::clicked, this, &QDialog::accept);
    connect(btOK, &QPushButton::clicked, this, &TFormVerify::btOKClick);
}

void TFormVerify::showEvent(QShowEvent *event)
{
    TPlainDialog::showEvent(event);
    raise();
    activateWindow();
    edCode->setFocus();
}

void TFormVerify::btOKClick()
{
    if (TrimBlanks(edCode->text()) != ConfirmCode) {
        edCode->setFocus();
        return;
    }
    Confirmed = true;
    accept();
}

QString NewConfirmCode()
{
    return RandomLetters(8).toLower();
}

bool ShowVerify(const QString &title, const QString &text)
{
    QWidget *remembered = ActiveForm();
    TFormVerify dialog;
    dialog.SetTexts(title, text);
    // Needed before Run: ConfirmCode starts out empty, and an empty code would match an empty box.
    dialog.ConfirmCode = NewConfirmCode();
    dialog.LabelCode->setText(dialog.ConfirmCode);
    dialog.edCode->clear();
    dialog.Run(remembered);
    return dialog.Confirmed;
}
