/*
 * Edits the global exclusion patterns as plain text, one pattern a line. The constructor fills the
 * memo from the store, saving writes the lines back, and closing asks first when there are unsaved
 * edits. The enabled state of the save button is the only record of such edits: typing turns it
 * on, saving turns it off and closeEvent reads it.
 */
#include "ExclusionsWindow.h"

#include "core/DataStore.h"
#include "ui/dialogs/MessageDialog.h"
#include "ui/dialogs/Placement.h"
#include "ui/widgets/ControlFactory.h"
#include "ui/widgets/KeyCommands.h"
#include "ui/widgets/SpeedButton.h"

#include <QCloseEvent>
#include <QPlainTextEdit>
#include <QToolButton>
#include <QVBoxLayout>
#include <functional>

namespace
{

// The memo's lines as a list keeps them: blank lines stay, but the line break after the last
// line opens no further one, and an empty memo holds no line at all.
QStringList MemoLines(const QString &text)
{
    // "a\n\nb\n" splits into a, blank, b, blank, and only the final blank is dropped. An empty
    // text splits into a single blank, so last() has an element to look at and the result is an
    // empty list.
    QStringList lines = text.split(u'\n');
    if (lines.last().isEmpty())
        lines.removeLast();
    return lines;
}

} // namespace

TFormExclude::TFormExclude(DataStore &store)
    : MemoExclude(new QPlainTextEdit(ClientMainPanel())),
      sbSave(MakeSpeedButton(IconAreaPanel(), QStringLiteral("sbSave"), QStringLiteral("save"),
                             {27, 53})),
      fStore(store)
{
    setObjectName(QStringLiteral("FormExclude"));
    SetCaption(QStringLiteral("Global Exclusions"));
    SmallLogo()->hide();
    setFont(TahomaFont(13));

    MemoExclude->setObjectName(QStringLiteral("MemoExclude"));
    MemoExclude->setLineWrapMode(QPlainTextEdit::NoWrap);
    MemoExclude->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    MemoExclude->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    auto *layout = new QVBoxLayout(ClientMainPanel());
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(MemoExclude);

    MemoExclude->setPlainText(fStore.GlobalExcludeList.Lines().join(u'\n'));
    // Filling the memo is not an edit.
    sbSave->setEnabled(false);
    // Connected only after the memo is filled. Any later change counts as an edit, even one that
    // brings back the saved text.
    connect(MemoExclude, &QPlainTextEdit::textChanged, this, [this] { sbSave->setEnabled(true); });
    connect(sbSave, &QAbstractButton::clicked, this, &TFormExclude::sbSaveClick);
    // Escape goes through close(), so it meets the same question about unsaved edits as the close
    // box.
    AddKeyCommands(
        this,
        {{.Name = "acSave",
          .Keys = {QKeySequence::Save},
          .Run = std::bind_front(&TFormExclude::sbSaveClick, this),
          .Button = sbSave,
          .ButtonName = QStringLiteral("Save")},
         {.Name = "acClose", .Keys = {QKeySequence(Qt::Key_Escape)}, .Run = [this] { close(); }}});
}

void TFormExclude::sbSaveClick()
{
    TStrList &patterns = fStore.GlobalExcludeList;
    // The list is rebuilt from the whole memo, so it must be emptied first or each save would
    // append the patterns again.
    patterns.Clear();
    for (const QString &line : MemoLines(MemoExclude->toPlainText()))
        patterns.Add(line);
    fStore.SaveGlobalExclusions();
    // From here on the window closes without a question, until the next edit.
    sbSave->setEnabled(false);
}

void TFormExclude::closeEvent(QCloseEvent *event)
{
    // The dialog appears only when there are unsaved edits; a refusal ignores the event, which
    // keeps the window open with its text.
    if (sbSave->isEnabled() &&
        !ShowConfirmDialog(
            QStringLiteral("Quit Confirm"),
            QStringLiteral("Data has been modified but not saved, \r\n\r\nQuit anyway?"))) {
        event->ignore();
        return;
    }
    event->accept();
}

void ShowGlobalExclusions(DataStore &store)
{
    // The form lives on the stack, which works because ShowModal is the last use of it here; the
    // store must outlive it.
    TFormExclude form(store);
    // Placed before it is shown, so that it opens at its kept place.
    PlaceKeptChildWindow(&form, store.WindowPlaces);
    form.ShowModal();
}
