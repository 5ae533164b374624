/*
 * Builds the message box and the yes/no question on the plain dialog, and reads which keys and
 * mouse buttons are down. Both dialog functions note the active window before the dialog exists,
 * set up the buttons and then block in Run.
 */
#include "MessageDialog.h"

#include "Placement.h"

#include <QGuiApplication>
#include <QLabel>
#include <QPushButton>

TFormMessage::TFormMessage() : TPlainDialog(QSize(394, 275), 51)
{
    btOK->move(64, 7);
    btCancel->move(216, 7);
}

namespace
{

void Prepare(TFormMessage &dialog, const QString &title, const QString &text, bool leftAlign)
{
    dialog.SetTexts(title, text);
    if (leftAlign)
        dialog.AlignTextTopLeft();
}

} // namespace

void ShowMessageDialog(const QString &title, const QString &text, bool leftAlign)
{
    QWidget *remembered = ActiveForm();
    TFormMessage dialog;
    Prepare(dialog, title, text, leftAlign);
    dialog.btCancel->hide();
    // Moves OK from its place beside Cancel to the middle of the band: (394 - 96) / 2 - 1 = 148.
    CenterControlHorz(dialog.btOK, dialog.ButtonBand);
    dialog.btOK->setDefault(true);
    dialog.Run(remembered);
}

bool ShowConfirmDialog(const QString &title, const QString &text, bool leftAlign)
{
    QWidget *remembered = ActiveForm();
    TFormMessage dialog;
    Prepare(dialog, title, text, leftAlign);
    dialog.btOK->setText(QStringLiteral("Yes"));
    // A question that guards a change answers no unless Yes is chosen on purpose.
    dialog.btCancel->setDefault(true);
    // A focused push button in a dialog takes over as default, so Cancel needs the focus as well
    // for Enter to press it.
    dialog.btCancel->setFocus();
    return dialog.Run(remembered) == QDialog::Accepted;
}

TShiftState ShiftStateNow()
{
    TShiftState state;
    // This asks for the present key state, while mouseButtons below reports what the latest mouse
    // events left.
    const Qt::KeyboardModifiers keys = QGuiApplication::queryKeyboardModifiers();
    state.setFlag(ssShift, keys & Qt::ShiftModifier);
    state.setFlag(ssCtrl, keys & Qt::ControlModifier);
    state.setFlag(ssAlt, keys & Qt::AltModifier);
    const Qt::MouseButtons buttons = QGuiApplication::mouseButtons();
    state.setFlag(ssLeft, buttons & Qt::LeftButton);
    state.setFlag(ssRight, buttons & Qt::RightButton);
    state.setFlag(ssMiddle, buttons & Qt::MiddleButton);
    return state;
}
