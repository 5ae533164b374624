/*
 * Lays out a prompt, an editor made by the derived class, a note and two buttons, and runs them as
 * one modal question. Execute puts the caller's text into the editor and blocks in ShowModal;
 * meanwhile btOKClick decides whether OK may end the dialog. An accepted entry goes back into the
 * editor before the modal result is set, and Execute then reads it from there.
 */
#include "InputDialog.h"

#include "Placement.h"
#include "core/Records.h"
#include "core/Tokens.h"
#include "ui/widgets/ControlFactory.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QShortcut>
#include <QVBoxLayout>

namespace
{

constexpr QSize kInputButtonSize(108, 38);

void SetTextColor(QLabel *label, QColor color)
{
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, color);
    label->setPalette(palette);
}

} // namespace

TInputDialog::TInputDialog(QWidget *editor, const TShape &shape, TBarRule barRule)
    : Label1(new QLabel(QStringLiteral("Please input:"))),
      LabelNote(new QLabel(QStringLiteral("Note: "))), btOK(new QPushButton(QStringLiteral("OK"))),
      btCancel(new QPushButton(QStringLiteral("Cancel"))), fAcceptsEmpty(shape.AcceptsEmpty),
      fBarRule(barRule)
{
    SetHasIconArea(false);
    SetBorderIcons({});
    SmallLogo()->hide();
    setMinimumSize(168, 96);
    resize(shape.Size);

    Label1->setObjectName(QStringLiteral("Label1"));
    Label1->setFont(TahomaFont(17));
    Label1->setWordWrap(true);
    Label1->setTextFormat(Qt::PlainText);
    SetTextColor(Label1, QColor(0, 0, 128));
    editor->setObjectName(QStringLiteral("Edit1"));
    editor->setFont(TahomaFont(15));
    LabelNote->setObjectName(QStringLiteral("LabelNote"));
    LabelNote->setFont(TahomaFont(13));
    LabelNote->setWordWrap(true);
    LabelNote->setTextFormat(Qt::PlainText);
    SetTextColor(LabelNote, QColor(200, 0, 0));
    btOK->setObjectName(QStringLiteral("btOK"));
    btCancel->setObjectName(QStringLiteral("btCancel"));

    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    for (QPushButton *button : {btOK, btCancel}) {
        button->setFixedSize(kInputButtonSize);
        // Enter on a focused button presses it, as in any dialog.
        button->setAutoDefault(true);
        buttons->addWidget(button);
    }
    auto *layout = new QVBoxLayout(ClientMainPanel());
    layout->setContentsMargins(22, 18, 22, 18);
    layout->setSpacing(10);
    layout->addWidget(Label1);
    // A growing editor gets the stretch; for a fixed one the empty stretch below the note takes
    // the spare height and keeps the buttons at the bottom.
    layout->addWidget(editor, shape.EditorGrows ? 1 : 0);
    layout->addWidget(LabelNote);
    if (!shape.EditorGrows)
        layout->addStretch();
    layout->addLayout(buttons);

    connect(btOK, &QPushButton::clicked, this, &TInputDialog::btOKClick);
    connect(btCancel, &QPushButton::clicked, this, [this] { SetModalResult(mrCancel); });
    // Esc clicks Cancel, so both ways out run the same handler.
    connect(new QShortcut(Qt::Key_Escape, this), &QShortcut::activated, btCancel,
            &QPushButton::click);
}

bool TInputDialog::Execute(const QWidget *remembered, const QString &title, const QString &prompt,
                           const QString &note, QString &text)
{
    SetCaption(title);
    Label1->setText(prompt);
    LabelNote->setText(note);
    SetEditText(text);
    PlaceDialog(this, remembered);
    // `text` is still untouched here, so any way out but OK leaves the caller's string as it was.
    if (ShowModal() != mrOk)
        return false;
    text = EditText();
    return true;
}

void TInputDialog::btOKClick()
{
    const QString entry = TrimBlanks(EditText()).toString();
    // An entry of nothing but blanks is empty after the trim and is held back here too.
    if (entry.isEmpty() && !fAcceptsEmpty)
        return;
    if (fBarRule == TBarRule::Refuse && !IsStorableText(entry)) {
        LabelNote->setText(SeparatorRefusedNote);
        return;
    }
    // The extra rule sees the trimmed entry, and only after the separator rule has let it through.
    if (fEntryCheck) {
        if (const QString refusal = fEntryCheck(entry); !refusal.isEmpty()) {
            LabelNote->setText(refusal);
            return;
        }
    }
    // Execute reads the editor after the modal loop, so the trimmed form has to be put back first.
    SetEditText(entry);
    SetModalResult(mrOk);
}
