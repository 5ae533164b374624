/*
 * Lets the user edit one profile's backup items in a table. FileList holds the records, fModel
 * presents them, and a table row number is used directly as a record index. Each change goes into
 * FileList first, then through SetModified, which enables the save button and repaints; when
 * records come or go, UpdateItemCount runs before that. LoadItems fills the list and ends by
 * disabling the save button, so it has to be the constructor's last step. EditProfileItems shows
 * the window modally and afterwards copies the saved count into the profile.
 */
#include "ItemsWindow.h"

#include "core/DataStore.h"
#include "core/ItemPaths.h"
#include "core/Records.h"
#include "core/platform/FileNames.h"
#include "core/platform/FileSystem.h"
#include "core/platform/Shell.h"
#include "ui/dialogs/BackupOptionsDialog.h"
#include "ui/dialogs/InputLine.h"
#include "ui/dialogs/InputText.h"
#include "ui/dialogs/MessageDialog.h"
#include "ui/dialogs/Placement.h"
#include "ui/models/ItemListModel.h"
#include "ui/skin/SkinColors.h"
#include "ui/widgets/ColumnLimits.h"
#include "ui/widgets/ControlFactory.h"
#include "ui/widgets/DialogFlags.h"
#include "ui/widgets/FirstKeySelects.h"
#include "ui/widgets/KeyCommands.h"
#include "ui/widgets/SpeedButton.h"

#include <QCloseEvent>
#include <QFileDialog>
#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <QMimeData>
#include <QTableView>
#include <QToolButton>
#include <QVBoxLayout>
#include <functional>

namespace
{

constexpr QSize kItemsDesignSize(703, 522);
constexpr int kItemsMinimumWidth = 300;
constexpr int kItemsRowHeight = 24;
constexpr int kStatusHeight = 26;
const QColor kStatusColor(232, 240, 232);

// Width, minimum and maximum of each column, left to right. The second starts at its minimum of
// 300 and has no upper limit, because its maximum is 0; the last has 30 three times and so cannot
// be resized.
const QList<TColumnWidth> kColumns = {{50, 40, 80},    {300, 300, 0},  {80, 80, 100},
                                      {300, 100, 800}, {200, 50, 800}, {130, 100, 300},
                                      {30, 30, 30}};

const QString kUnsavedQuestion =
    QStringLiteral("Data has been modified but not saved, \r\n\r\nSave and Quit?");

// Local files and folders of a drop, in the order the file manager gives them.
QStringList DroppedPaths(const QMimeData *mime)
{
    // Web links and other non-local URLs are skipped: two files and one link dropped together give
    // two paths. An empty result makes the drag handlers leave the event unaccepted.
    QStringList paths;
    for (const QUrl &url : mime->urls()) {
        if (url.isLocalFile())
            paths.append(UrlToFileName(url));
    }
    return paths;
}

} // namespace

// Members are initialised in the order the class declares them, so FileList exists before fModel
// takes a reference to it. The two menu actions are not in this list and are set in the body. The
// store is held by reference and has to outlive the window.
TFilesForm::TFilesForm(DataStore &store, int profileIndex)
    : sbSave(MakeSpeedButton(IconAreaPanel(), QStringLiteral("sbSave"), QStringLiteral("save"),
                             {27, 53})),
      sbAddDir(MakeSpeedButton(IconAreaPanel(), QStringLiteral("sbAddDir"),
                               QStringLiteral("add-folder"), {97, 53},
                               QStringLiteral("Add a folder"))),
      sbAddFile(MakeSpeedButton(IconAreaPanel(), QStringLiteral("sbAddFile"),
                                QStringLiteral("add-file"), {151, 53},
                                QStringLiteral("Add a file"))),
      sbDelete(MakeSpeedButton(IconAreaPanel(), QStringLiteral("sbDelete"),
                               QStringLiteral("remove"), {213, 52})),
      sbOption(MakeSpeedButton(IconAreaPanel(), QStringLiteral("sbOption"),
                               QStringLiteral("options"), {279, 52})),
      lvFiles(new QTableView(ClientMainPanel())), PanelStatus(new QLabel(ClientMainPanel())),
      PopupMenu1(new QMenu(this)), fStore(store), FProfileIndex(profileIndex),
      FileList(MakeItemList()), fModel(new TItemListModel(FileList, this))
{
    setObjectName(QStringLiteral("FilesForm"));
    resize(kItemsDesignSize);
    setMinimumWidth(kItemsMinimumWidth);
    SmallLogo()->hide();
    SetMainAreaColor(kSkinNavy);
    setAcceptDrops(true);

    lvFiles->setObjectName(QStringLiteral("lvFiles"));
    lvFiles->setModel(fModel);
    lvFiles->setFont(TahomaFont(12));
    QPalette listPalette = lvFiles->palette();
    listPalette.setColor(QPalette::Text, kSkinNavy);
    lvFiles->setPalette(listPalette);
    lvFiles->setShowGrid(true);
    lvFiles->setSelectionBehavior(QAbstractItemView::SelectRows);
    lvFiles->setSelectionMode(QAbstractItemView::ExtendedSelection);
    lvFiles->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // The table must not sort by itself: every command uses its row numbers as FileList indices.
    // The order on show comes from FileList alone.
    lvFiles->setSortingEnabled(false);
    lvFiles->setWordWrap(false);
    lvFiles->setFrameShape(QFrame::NoFrame);
    lvFiles->setFocusPolicy(Qt::StrongFocus);
    lvFiles->setToolTip(QStringLiteral("Drop files or folders here."));
    // With this policy the table opens no menu itself but emits customContextMenuRequested, which
    // is connected below to PopupMenu1.
    lvFiles->setContextMenuPolicy(Qt::CustomContextMenu);
    lvFiles->verticalHeader()->hide();
    lvFiles->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    lvFiles->verticalHeader()->setDefaultSectionSize(kItemsRowHeight);
    lvFiles->horizontalHeader()->setHighlightSections(false);
    lvFiles->horizontalHeader()->setStretchLastSection(false);
    SetColumnWidths(lvFiles->horizontalHeader(), kColumns);

    PanelStatus->setObjectName(QStringLiteral("PanelStatus"));
    PanelStatus->setFixedHeight(kStatusHeight);
    PanelStatus->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    // Paths and notes are shown literally; a folder named with "<b>" would otherwise be taken as
    // markup.
    PanelStatus->setTextFormat(Qt::PlainText);
    // A label does not paint its own background by default, so without this the status colour
    // would not appear.
    PanelStatus->setAutoFillBackground(true);
    QPalette statusPalette = PanelStatus->palette();
    statusPalette.setColor(QPalette::Window, kStatusColor);
    PanelStatus->setPalette(statusPalette);

    auto *layout = new QVBoxLayout(ClientMainPanel());
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(lvFiles, 1);
    layout->addWidget(PanelStatus);

    // Both actions must exist before CreateKeyCommands, which passes their pointers on.
    mnEditTargetDir = PopupMenu1->addAction(QStringLiteral("Edit Target Folder"));
    mnEditExclude = PopupMenu1->addAction(QStringLiteral("Edit Excluded Files"));
    mnEditTargetDir->setObjectName(QStringLiteral("mnEditTargetDir"));
    mnEditExclude->setObjectName(QStringLiteral("mnEditExclude"));

    connect(sbSave, &QAbstractButton::clicked, this, &TFilesForm::sbSaveClick);
    connect(sbAddDir, &QAbstractButton::clicked, this, &TFilesForm::sbAddDirClick);
    connect(sbAddFile, &QAbstractButton::clicked, this, &TFilesForm::sbAddFileClick);
    connect(sbDelete, &QAbstractButton::clicked, this, &TFilesForm::sbDeleteClick);
    connect(sbOption, &QAbstractButton::clicked, this, &TFilesForm::sbOptionClick);
    connect(lvFiles, &QAbstractItemView::clicked, this, &TFilesForm::lvFilesClick);
    connect(lvFiles, &QAbstractItemView::doubleClicked, this, &TFilesForm::lvFilesDblClick);
    FirstKeySelectsCurrentRow(lvFiles, std::bind_front(&TFilesForm::lvFilesClick, this));
    // The position arrives in viewport coordinates while popup() wants screen coordinates, hence
    // the mapping through the viewport and not through the table.
    connect(lvFiles, &QWidget::customContextMenuRequested, this,
            [this](QPoint pos) { PopupMenu1->popup(lvFiles->viewport()->mapToGlobal(pos)); });
    connect(mnEditTargetDir, &QAction::triggered, this, &TFilesForm::mnEditTargetDirClick);
    connect(mnEditExclude, &QAction::triggered, this, &TFilesForm::mnEditExcludeClick);
    CreateKeyCommands();

    const TStrList &profiles = store.ProfileList;
    // The description can have several lines, so OneLineText flattens it for the caption.
    SetCaption(QStringLiteral("Profile ( ") + profiles.GetTokenStr(profileIndex, "Name") +
               QStringLiteral(" : ") + OneLineText(profiles.GetTokenStr(profileIndex, "Desc")) +
               QStringLiteral(" )"));
    LoadItems(store.ItemListFileName(profiles.GetTokenStr(profileIndex, "IDKey")));
}

void TFilesForm::CreateKeyCommands()
{
    // Keys run the same methods as the buttons and menu entries, so a change in one of those
    // methods covers both ways in. Return and Enter are listed separately because Qt reports the
    // main key and the keypad key as different keys. Escape goes through close(), so closeEvent
    // still gets to ask and save.
    AddKeyCommands(
        this,
        {{.Name = "acSave",
          .Keys = {QKeySequence::Save},
          .Run = std::bind_front(&TFilesForm::sbSaveClick, this),
          .Button = sbSave,
          .ButtonName = QStringLiteral("Save")},
         {.Name = "acAddDir",
          .Keys = {QKeySequence(Qt::CTRL | Qt::Key_N), QKeySequence(Qt::Key_Insert)},
          .Run = std::bind_front(&TFilesForm::sbAddDirClick, this),
          .Button = sbAddDir,
          .ButtonName = QStringLiteral("Add a folder")},
         {.Name = "acAddFile",
          .Keys = {QKeySequence(Qt::CTRL | Qt::Key_O)},
          .Run = std::bind_front(&TFilesForm::sbAddFileClick, this),
          .Button = sbAddFile,
          .ButtonName = QStringLiteral("Add a file")},
         {.Name = "acDelete",
          .Keys = {QKeySequence(Qt::Key_Delete)},
          .Run = std::bind_front(&TFilesForm::sbDeleteClick, this),
          .Button = sbDelete,
          .ButtonName = QStringLiteral("Remove")},
         {.Name = "acOption",
          .Keys = {QKeySequence(Qt::CTRL | Qt::Key_P)},
          .Run = std::bind_front(&TFilesForm::sbOptionClick, this),
          .Button = sbOption,
          .ButtonName = QStringLiteral("Options")},
         {.Name = "acEditTargetDir",
          .Keys = {QKeySequence(Qt::Key_Return), QKeySequence(Qt::Key_Enter)},
          .Run = std::bind_front(&TFilesForm::mnEditTargetDirClick, this),
          .MenuEntry = mnEditTargetDir},
         {.Name = "acEditExclude",
          .Keys = {QKeySequence(Qt::CTRL | Qt::Key_E)},
          .Run = std::bind_front(&TFilesForm::mnEditExcludeClick, this),
          .MenuEntry = mnEditExclude},
         {.Name = "acClose", .Keys = {QKeySequence(Qt::Key_Escape)}, .Run = [this] { close(); }}});
}

void TFilesForm::FormShow()
{
    lvFiles->setFocus();
}

void TFilesForm::LoadItems(const QString &fileName)
{
    // Kept because SaveItems writes back to the same file.
    FProfileFileName = fileName;
    FileList.LoadFromFile(fileName);
    // Taken out before the sort and the count, so that neither the table nor fSavingCount includes
    // lines that cannot be shown. SaveItems hands them back to the file.
    fUnreadableLines = TakeUnreadableItems(FileList);
    // From here on every new record goes to its sorted place.
    FileList.Sort();
    fSavingCount = FileList.Count();
    UpdateItemCount();
    // A list just loaded has no changes. This comes last because the button's state is what
    // closeEvent reads.
    sbSave->setEnabled(false);
}

void TFilesForm::SaveItems()
{
    // The count and the button change only after this call has returned. If it throws, the button
    // stays enabled and the list still counts as modified.
    SaveItemList(FileList, fUnreadableLines, FProfileFileName);
    fSavingCount = FileList.Count();
    sbSave->setEnabled(false);
}

void TFilesForm::UpdateItemCount()
{
    // The model does not notice changes to FileList by itself. Call this after adding or deleting
    // records and before selecting or repainting rows.
    fModel->SetRowCount(FileList.Count());
}

void TFilesForm::ShowItemStatus(const QString &text)
{
    PanelStatus->setText(u' ' + DisplayFileName(text));
}

void TFilesForm::SetModified()
{
    // Call this after the change is in FileList, since the repaint reads the new values. It does
    // not adjust the number of rows; that is left to UpdateItemCount.
    sbSave->setEnabled(true);
    fModel->Repaint();
}

QList<int> TFilesForm::SelectedRows() const
{
    QList<int> rows;
    for (const QModelIndex &index : lvFiles->selectionModel()->selectedRows())
        rows.append(index.row());
    // The selection model promises no order, and callers depend on one: sbDeleteClick walks the
    // rows backwards, and the commands for a single item take the first as the topmost. Rows
    // picked as 5, 2, 8 come back as 2, 5, 8.
    std::sort(rows.begin(), rows.end());
    return rows;
}

void TFilesForm::AddPath(const QString &path)
{
    // An empty path comes from a file dialog that was accepted without a selection, and is ignored
    // without a message.
    if (path.isEmpty())
        return;
    // Tested before anything is added, so a refused name leaves the list and the modified flag as
    // they were.
    if (!IsStorablePath(path)) {
        ShowMessageDialog(QStringLiteral("Error"),
                          QStringLiteral("This name cannot be stored: ") + DisplayFileName(path));
        return;
    }
    // The leading :: calls the free function; without it the name would resolve to this method. A
    // negative result means that nothing was added, so the list is not marked as modified.
    const int row = ::AddPath(FileList, path);
    if (row < 0)
        return;
    // Sharing a target folder with another item is reported but not refused; the item stays in the
    // list.
    if (const QString note = SharedTargetDirNote(FileList, row); !note.isEmpty())
        ShowItemStatus(note);
    // The model has to know the new row before it can be scrolled to and selected below.
    UpdateItemCount();
    SetModified();
    // Afterwards only the new item is selected, so the next command applies to it. When several
    // paths are dropped, the last one added ends up selected. Selecting from code emits no clicked
    // signal, so lvFilesClick does not replace the note in the status line.
    lvFiles->clearSelection();
    lvFiles->scrollTo(fModel->index(row, 0));
    lvFiles->selectRow(row);
}

void TFilesForm::sbSaveClick()
{
    SaveItems();
}

void TFilesForm::sbAddDirClick()
{
    QFileDialog dialog(this, QStringLiteral("Select a folder"));
    SetDialogWindowFlags(&dialog, true);
    dialog.setFileMode(QFileDialog::Directory);
    // Read-only: the dialog offers no button for making a new folder.
    dialog.setOptions(QFileDialog::ShowDirsOnly | QFileDialog::ReadOnly);
    // value(0) gives an empty string when nothing is selected, where at(0) would be out of range;
    // AddPath ignores the empty string.
    if (dialog.exec() == QDialog::Accepted)
        AddPath(dialog.selectedFiles().value(0));
}

void TFilesForm::sbAddFileClick()
{
    // A fresh dialog each time: no initial folder, default suffix or file name is carried over.
    QFileDialog dialog(this);
    SetDialogWindowFlags(&dialog, true);
    // This mode picks one existing file per dialog; several at once can be dropped on the window.
    dialog.setFileMode(QFileDialog::ExistingFile);
    if (dialog.exec() == QDialog::Accepted)
        AddPath(dialog.selectedFiles().value(0));
}

void TFilesForm::sbDeleteClick()
{
    const QList<int> rows = SelectedRows();
    if (rows.isEmpty())
        return;
    // The question names at most four paths. With six rows selected, the loop adds four, then
    // "..." at i == 4, and stops; with exactly four there is no "...".
    constexpr int kListedPaths = 4;
    QString question;
    for (int i = 0; i < rows.size(); ++i) {
        if (i == kListedPaths) {
            question += QStringLiteral("...\r\n");
            break;
        }
        question += DisplayFileName(FileList.GetTokenStr(rows[i], "File")) + QStringLiteral("\r\n");
    }
    if (!ShowConfirmDialog(QStringLiteral("Remove file(s) from list?"), question, true))
        return;
    // Deleting from the bottom up keeps the remaining indices valid. With rows 2 and 5, deleting 2
    // first would move the other record to 4, and index 5 would then hit the wrong one.
    for (auto row = rows.crbegin(); row != rows.crend(); ++row)
        FileList.Delete(*row);
    // The table can repaint while the result message is open, so the model must drop the deleted
    // rows before that.
    UpdateItemCount();
    ShowMessageDialog(QStringLiteral("Result: "),
                      QString::number(rows.size()) + QStringLiteral(" item(s) have been removed."),
                      true);
    // The records below have moved up, so an old selection would now point at items the user did
    // not choose.
    lvFiles->clearSelection();
    SetModified();
}

void TFilesForm::sbOptionClick()
{
    // These options belong to the profile and not to the item list, so the list is not marked as
    // modified.
    EditBackupOptions(fStore, FProfileIndex);
}

void TFilesForm::lvFilesClick()
{
    // With several rows selected, the status line shows the topmost one.
    const QList<int> rows = SelectedRows();
    if (!rows.isEmpty())
        ShowItemStatus(FileList.GetTokenStr(rows.first(), "File"));
}

void TFilesForm::lvFilesDblClick()
{
    const QList<int> rows = SelectedRows();
    if (rows.isEmpty())
        return;
    // A folder is opened itself, while a file is only shown in its folder and not launched. For a
    // file that no longer exists nothing happens.
    const QString path = FileList.GetTokenStr(rows.first(), "File");
    if (FileList.GetTokenAsBoolean(rows.first(), "IsDir"))
        ShellOpen(path);
    else if (FileExists(path))
        ShowInExplorer(path);
}

void TFilesForm::mnEditTargetDirClick()
{
    // Even when several rows are selected, only the topmost one is edited.
    const QList<int> rows = SelectedRows();
    if (rows.isEmpty())
        return;
    QString target = FileList.GetTokenStr(rows.first(), "TargetDir");
    // The input dialog's check: a returned text is the reason for refusing the entry, and an empty
    // string accepts it.
    const TEntryCheck staysInside = [](const QString &entry) {
        return LeavesBackupTarget(entry) ? ParentFolderRefused : QString();
    };
    if (!InputLine(QStringLiteral("Edit Target Path"), QStringLiteral("Input Path:"), target,
                   TBarRule::Refuse, staysInside))
        return;
    // The record gets the form StoredTargetDir returns, not the text as typed. The note is looked
    // up afterwards because it depends on the new value in FileList.
    FileList.UpdateTokenData(rows.first(), "TargetDir", StoredTargetDir(target));
    if (const QString note = SharedTargetDirNote(FileList, rows.first()); !note.isEmpty())
        ShowItemStatus(note);
    SetModified();
}

void TFilesForm::mnEditExcludeClick()
{
    // As with the target folder, only the topmost selected item is edited.
    const QList<int> rows = SelectedRows();
    if (rows.isEmpty())
        return;
    // One pattern a line while editing.
    QString patterns =
        FileList.GetTokenStr(rows.first(), "Exclude").replace(u';', QStringLiteral("\r\n"));
    // Only the local copy of the patterns is edited, so cancelling leaves the record untouched.
    if (!InputText(QStringLiteral("Edit Excluded files"), QStringLiteral("Input Exclusions: "),
                   QStringLiteral("Examples: test.exe ; *.tmp ; */.svn/* ; *.~* "), patterns,
                   TBarRule::Refuse))
        return;
    // StoredExclusions turns the edited lines back into the stored form. A stored "*.tmp;*.bak" is
    // edited as two lines and has to return to one value in the record.
    FileList.UpdateTokenData(rows.first(), "Exclude", StoredExclusions(patterns));
    SetModified();
}

void TFilesForm::closeEvent(QCloseEvent *event)
{
    // An unmodified list skips the question, because the disabled button ends the test first.
    if (sbSave->isEnabled() &&
        !ShowConfirmDialog(QStringLiteral("Quit Confirm"), kUnsavedQuestion)) {
        event->ignore();
        return;
    }
    // Runs for an unmodified list too, which also leaves SavingCount up to date for
    // EditProfileItems.
    SaveItems();
    event->accept();
}

void TFilesForm::dragEnterEvent(QDragEnterEvent *event)
{
    // Without acceptance here Qt sends this window no move or drop events for the drag, so one
    // that carries no local path is turned away from the start.
    if (!DroppedPaths(event->mimeData()).isEmpty())
        event->acceptProposedAction();
}

void TFilesForm::dragMoveEvent(QDragMoveEvent *event)
{
    if (!DroppedPaths(event->mimeData()).isEmpty())
        event->acceptProposedAction();
}

void TFilesForm::dropEvent(QDropEvent *event)
{
    // Each path goes through the same checks as one from the dialogs; a refused or duplicate path
    // does not stop those after it.
    for (const QString &path : DroppedPaths(event->mimeData()))
        AddPath(path);
    event->acceptProposedAction();
}

int EditProfileItems(DataStore &store, int row)
{
    // Checked before the window is made, since its constructor already reads the profile's name
    // and key at this row.
    if (row < 0 || row >= store.ProfileList.Count()) {
        ShowMessageDialog(QStringLiteral("Error"), QStringLiteral("Data incorrect!"));
        return -1;
    }
    TFilesForm form(store, row);
    PlaceKeptChildWindow(&form, store.WindowPlaces);
    // Blocks until the window is closed. By then closeEvent has saved, so SavingCount below is the
    // number just written.
    form.ShowModal();
    store.SetProfileDirCount(row, form.SavingCount());
    return form.SavingCount();
}
