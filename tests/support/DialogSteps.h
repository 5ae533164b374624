#pragma once

// Steps for ModalAnswer that answer the program's own dialogs: they note what a message or
// question said, press its buttons, fill input dialogs and type verification codes.
//
//     ModalAnswer answer({Enter("Work"), Enter(""), PressButton("btCancel")});

#include "ModalAnswer.h"

#include <QString>

// What names a window: a skinned window's title bar, a plain dialog's title band, else the
// window title.
QString TitleOf(const QWidget *window);

struct TDialogSeen {
    QString Title;
    QString Text;
};

// Presses the button named `button` ("btOK": OK or Yes; "btCancel"), after noting the dialog's
// title band and text in `seen` when given.
ModalAnswer::Step PressButton(const QString &button, TDialogSeen *seen = nullptr);
// Replaces the entry of an input dialog (one-line or multi-line; "\n" between lines) and
// presses OK.
ModalAnswer::Step Enter(const QString &text);
// Types the code a verification dialog shows and presses OK.
ModalAnswer::Step TypeShownCode();
// Chooses `folder` in a folder picker (a QFileDialog for folders) and accepts it, after noting
// the picker's title and the folder it opened in, when `seen` is given.
ModalAnswer::Step ChooseFolder(const QString &folder, TDialogSeen *seen = nullptr);
