#pragma once

// The text viewer: a read-only, stay-on-top window that a long check fills line by line while it
// runs and then shows modally with the result. Closing it during the check only asks the check to
// stop; the check then finishes its summary and the viewer comes back with everything so far.
//
//     OpenTextBox(places);
//     for (...) { if (TextBoxClosed()) break; AddTextLine(found); }
//     AddTextLine(summary);
//     FinishTextBox();  // returns when the user closes the viewer
//     CloseTextBox();   // always, also after an error

#include "ui/skin/VistaForm.h"
#include "ui/widgets/WindowPlaces.h"

class QPlainTextEdit;

class TFormTextBox : public TVistaForm
{
public:
    explicit TFormTextBox(const QWidget *remembered);

    QPlainTextEdit *Memo1;
    // Closing is allowed; also set when the user asks to close.
    bool FIsClose = false;
    // The window the viewer is centred over, remembered when it was created.
    QPointer<const QWidget> RememberedForm;

protected:
    void closeEvent(QCloseEvent *event) override;
};

// Empties and shows the viewer without modality; one made anew opens where the last one was
// closed on its screen (noted in `places`), the first time centred by the placement rule.
void OpenTextBox(TWindowPlaces &places);
// Adds the line indented by one space; an empty line stays empty.
void AddTextLine(const QString &line);
// True once the user has asked to close the viewer (or there is none).
bool TextBoxClosed();
// Shows the viewer modally until the user closes it.
void FinishTextBox();
// Frees the viewer.
void CloseTextBox();
// The viewer, or none.
TFormTextBox *CurrentTextBox();
