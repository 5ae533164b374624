#pragma once

// The common part of the one-line and the multi-line input dialogs: skinned windows without icon
// area or caption buttons, with a prompt, the edit box, a note and OK/Cancel. Esc cancels.

#include "Placement.h"
#include "ui/skin/VistaForm.h"

#include <functional>

class QLabel;
class QPushButton;

// Whether the entry may contain "|", the separator of the program's data records.
enum class TBarRule { Allow, Refuse };

// A further rule for an entry: the note that refuses it, or an empty text when it is fine.
using TEntryCheck = std::function<QString(const QString &entry)>;

class TInputDialog : public TVistaForm
{
public:
    QLabel *Label1;
    QLabel *LabelNote;
    QPushButton *btOK;
    QPushButton *btCancel;

    // Shows the dialog modally, placed over `remembered` by the placement rule. On OK, `text`
    // becomes the accepted entry (blanks at both ends removed) and the result is true.
    bool Execute(const QWidget *remembered, const QString &title, const QString &prompt,
                 const QString &note, QString &text);
    // OK with an entry that `check` refuses shows its note and keeps the dialog open.
    void SetEntryCheck(TEntryCheck check) { fEntryCheck = std::move(check); }

protected:
    struct TShape {
        QSize Size;
        bool EditorGrows;  // the edit box takes the height the window gains
        bool AcceptsEmpty; // OK with an empty entry accepts it instead of doing nothing
    };
    TInputDialog(QWidget *editor, const TShape &shape, TBarRule barRule);

    virtual QString EditText() const = 0;
    virtual void SetEditText(const QString &text) = 0;

private:
    void btOKClick();

    bool fAcceptsEmpty;
    TBarRule fBarRule;
    TEntryCheck fEntryCheck;
};

// Creates an input dialog of type `Form` for one call, after remembering the active window.
template <class Form>
bool RunInputDialog(const QString &title, const QString &prompt, const QString &note, QString &text,
                    TBarRule barRule, const TEntryCheck &check = {})
{
    const QWidget *remembered = ActiveForm();
    Form form(barRule);
    form.SetEntryCheck(check);
    return form.Execute(remembered, title, prompt, note, text);
}
