/*
 * Asks for confirmation with an extra checkbox. ShowCheckConfirm fills the dialog, runs it and
 * reads back two separate answers: Confirmed, set by a click on OK, and the tick.
 */
#include "CheckConfirm.h"

#include "Placement.h"

#include <QCheckBox>
#include <QPushButton>

TFormCheckConfirm::TFormCheckConfirm()
    : TPlainDialog(QSize(514, 364), 132), CheckBox1(new QCheckBox(ButtonBand))
{
    CheckBox1->setObjectName(QStringLiteral("CheckBox1"));
    CheckBox1->setGeometry(47, 16, 457, 25);
    btOK->move(48, 79);
    btCancel->move(192, 79);
    btOK->setDefault(true);
    connect(btOK, &QPushButton::clicked, this, [this] { Confirmed = true; });
}

void TFormCheckConfirm::showEvent(QShowEvent *event)
{
    TPlainDialog::showEvent(event);
    raise();
    activateWindow();
}

bool ShowCheckConfirm(const QString &title, const QString &text, const QString &checkCaption,
                      bool &ticked)
{
    // Fetched before the dialog exists, so it cannot be the dialog itself.
    QWidget *remembered = ActiveForm();
    TFormCheckConfirm dialog;
    dialog.SetTexts(title, text);
    dialog.CheckBox1->setChecked(ticked);
    dialog.CheckBox1->setText(checkCaption);
    dialog.Run(remembered);
    // Copied back whether or not OK was clicked, so callers must check the result before acting on
    // it.
    ticked = dialog.CheckBox1->isChecked();
    return dialog.Confirmed;
}
