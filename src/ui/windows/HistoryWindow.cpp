/*
 * Drives the window over one in-memory view of a profile's history: the controls change fView, and
 * the table model shows what it holds. SetProfile must run before LoadHistory, because it supplies
 * the file name to read. Long scans keep handling events, so user input can re-enter these methods
 * while a scan is still on the call stack. Two things keep that in order: a generation counter
 * that makes an outdated scan end, and fExclusive, which holds back other commands during loading,
 * adding and exporting. Commands reached by key, button and menu share one handler, which checks
 * its own conditions.
 */
#include "HistoryWindow.h"

#include "RestoreCommand.h"
#include "VersionsDialog.h"
#include "core/DataStore.h"
#include "core/FileError.h"
#include "core/Records.h"
#include "core/TextHelpers.h"
#include "core/platform/FileSystem.h"
#include "core/platform/Shell.h"
#include "core/runloop/MessagePump.h"
#include "history/HistoryExport.h"
#include "history/HistoryPreview.h"
#include "logs/LogBuffer.h"
#include "ui/dialogs/MessageDialog.h"
#include "ui/dialogs/Placement.h"
#include "ui/dialogs/VerifyDialog.h"
#include "ui/models/HistoryTableModel.h"
#include "ui/widgets/ColumnLimits.h"
#include "ui/widgets/ControlFactory.h"
#include "ui/widgets/DialogFlags.h"
#include "ui/widgets/FirstKeySelects.h"
#include "ui/widgets/IconPictures.h"
#include "ui/widgets/KeyCommands.h"
#include "ui/widgets/PreviewPanel.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QFileDialog>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QScrollBar>
#include <QTableView>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>
#include <functional>

namespace
{

constexpr QSize kClientSize(720, 522);
constexpr int kMinimumWidth = 300;
// Typing has to pause this long before a find starts, so a fast typist does not trigger one scan
// for each letter.
constexpr int kFindDelayMs = 500;
constexpr int kFindWidth = 280;
constexpr int kRowHeight = 24;
constexpr int kStatusPathLength = 82;

const QString kListHint = QStringLiteral("Ctrl + Click to preview, Right Click to cancel.");

// The list keeps one row selected: Ctrl with a click asks for a preview of that row, it does not
// take the row out of the selection.
class TFileListView : public QTableView
{
public:
    using QTableView::QTableView;

protected:
    // In single selection mode Qt lets Ctrl with a click deselect the row. That would leave
    // lvFilesClick without a row just when Ctrl asks for its preview, so mouse presses and
    // releases are answered here.
    QItemSelectionModel::SelectionFlags selectionCommand(const QModelIndex &index,
                                                         const QEvent *event) const override
    {
        if (event && (event->type() == QEvent::MouseButtonPress ||
                      event->type() == QEvent::MouseButtonRelease)) {
            // A click below the last row keeps the present selection instead of clearing it.
            if (!index.isValid())
                return QItemSelectionModel::NoUpdate;
            // The same answer for press and release, with or without Ctrl, so the clicked row ends
            // up selected either way.
            return QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows;
        }
        // Keys, mouse moves and calls without an event keep Qt's usual behaviour.
        return QTableView::selectionCommand(index, event);
    }
};

// Resets a flag however the scope is left.
class TExclusiveScope
{
public:
    explicit TExclusiveScope(std::function<void(bool)> set) : fSet(std::move(set)) { fSet(true); }
    // Also runs when an exception leaves the scope. It sets false rather than the earlier value,
    // so these scopes must not be nested: the inner one would lift the lock of the outer one too
    // early.
    ~TExclusiveScope() { fSet(false); }

private:
    std::function<void(bool)> fSet;
};

} // namespace

// The model is built on fView, so fView has to stay declared before fModel in the class. The build
// steps are ordered as well: BuildKeyCommands takes the buttons and menu entries made by the two
// before it, and ClearFind needs the find box, its clear action and the timer.
THistForm::THistForm(DataStore &store, LogBuffer &log)
    : fStore(store), fLog(log), fModel(new THistoryTableModel(fView, this))
{
    setObjectName(QStringLiteral("HistForm"));
    SetCaption(QStringLiteral("History"));
    setWindowTitle(QStringLiteral("History"));
    resize(kClientSize);
    setMinimumWidth(kMinimumWidth);
    BuildControls();
    BuildPopupMenu();
    BuildKeyCommands();
    ClearFind();
}

THistForm::~THistForm() = default;

// Creates the controls, lays them out and connects them last, so that setting them up triggers no
// handler.
void THistForm::BuildControls()
{
    sbQuit = MakeToolButton(IconAreaPanel(), QStringLiteral("sbQuit"), QStringLiteral("Close"),
                            QStringLiteral("close"), 28, Qt::ToolButtonTextBesideIcon);
    sbQuit->setToolTip(QStringLiteral("Close the history"));
    sbClear = MakeToolButton(IconAreaPanel(), QStringLiteral("sbClear"), QStringLiteral("Clear"),
                             QStringLiteral("clear"), 28, Qt::ToolButtonTextBesideIcon);
    sbClear->setToolTip(QStringLiteral("Clear the whole history"));
    CheckBox1 = new QCheckBox(QStringLiteral("Show Folders"), IconAreaPanel());
    CheckBox1->setObjectName(QStringLiteral("CheckBox1"));
    // Reached by Tab, not taken by a click: a click leaves the focus in the list.
    CheckBox1->setFocusPolicy(Qt::TabFocus);
    edFind = new QLineEdit(IconAreaPanel());
    edFind->setObjectName(QStringLiteral("edFind"));
    edFind->setFixedWidth(kFindWidth);
    edFind->setMinimumHeight(28);
    edFind->setPlaceholderText(QStringLiteral("Find files"));
    ImgFind = edFind->addAction(IconOf(QStringLiteral("find")), QLineEdit::LeadingPosition);
    ImgFind->setObjectName(QStringLiteral("ImgFind"));
    imgClear = edFind->addAction(IconOf(QStringLiteral("find-clear")), QLineEdit::TrailingPosition);
    imgClear->setObjectName(QStringLiteral("imgClear"));
    imgClear->setToolTip(QStringLiteral("Show all entries"));
    // Lets eventFilter see Enter before the find box does.
    edFind->installEventFilter(this);
    auto *tools = new QHBoxLayout(IconAreaPanel());
    tools->setContentsMargins(8, 2, 12, 2);
    tools->setSpacing(6);
    tools->addWidget(sbQuit);
    tools->addWidget(sbClear);
    tools->addStretch();
    tools->addWidget(CheckBox1);
    tools->addSpacing(12);
    tools->addWidget(edFind);

    lvFiles = new TFileListView(ClientMainPanel());
    lvFiles->setObjectName(QStringLiteral("lvFiles"));
    // The model is attached before the header is set up below, because the header takes its
    // sections from the model and a single section can be configured only once it exists.
    lvFiles->setModel(fModel);
    lvFiles->setFont(TahomaFont(12));
    lvFiles->setShowGrid(true);
    lvFiles->setGridStyle(Qt::SolidLine);
    lvFiles->setSelectionBehavior(QAbstractItemView::SelectRows);
    lvFiles->setSelectionMode(QAbstractItemView::SingleSelection);
    lvFiles->setEditTriggers(QAbstractItemView::NoEditTriggers);
    lvFiles->setWordWrap(false);
    lvFiles->setTextElideMode(Qt::ElideRight);
    lvFiles->setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
    lvFiles->setContextMenuPolicy(Qt::CustomContextMenu);
    lvFiles->setToolTip(kListHint);
    lvFiles->setFrameShape(QFrame::NoFrame);
    QHeaderView *rows = lvFiles->verticalHeader();
    rows->hide();
    // One fixed height for the rows spares the view from measuring their contents, which matters
    // with a long history.
    rows->setSectionResizeMode(QHeaderView::Fixed);
    rows->setMinimumSectionSize(kRowHeight);
    rows->setDefaultSectionSize(kRowHeight);
    QHeaderView *columns = lvFiles->horizontalHeader();
    columns->setSectionsClickable(false);
    columns->setHighlightSections(false);
    // Without this the style's own minimum could widen narrow columns beyond the widths set below.
    columns->setMinimumSectionSize(0);
    columns->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    columns->setStretchLastSection(false);
    SetColumnWidths(columns, kHistoryColumnWidths);
    columns->setSectionResizeMode(hcEnd, QHeaderView::Fixed);

    PanelStatus = new QLabel(ClientMainPanel());
    PanelStatus->setObjectName(QStringLiteral("PanelStatus"));
    PanelStatus->setFixedHeight(24);
    PanelStatus->setFrameShape(QFrame::StyledPanel);
    PanelStatus->setFrameShadow(QFrame::Sunken);
    PanelStatus->setStyleSheet(
        QStringLiteral("#PanelStatus { color: #1d2733; background: #e8edf2; padding: 0 2px; }"));

    auto *layout = new QVBoxLayout(ClientMainPanel());
    layout->setContentsMargins(2, 2, 2, 2);
    layout->setSpacing(2);
    layout->addWidget(lvFiles, 1);
    layout->addWidget(PanelStatus);

    // Left out of the layout so that it floats over the list. It shares its parent with lvFiles,
    // which is why PlacePreview can use the list's geometry as it is.
    PanelPic = new TPreviewPanel(ClientMainPanel());

    Timer1 = new QTimer(this);
    Timer1->setObjectName(QStringLiteral("Timer1"));
    Timer1->setInterval(kFindDelayMs);
    // Fires once after each start; edFindChange starts it again with each edit that should wait.
    Timer1->setSingleShot(true);

    connect(sbQuit, &QToolButton::clicked, this, &THistForm::sbQuitClick);
    connect(sbClear, &QToolButton::clicked, this, &THistForm::sbClearClick);
    // Uses clicked, not toggled: the handler runs for a user's click and for click() in the key
    // command, but not if code merely calls setChecked.
    connect(CheckBox1, &QCheckBox::clicked, this, &THistForm::CheckBox1Click);
    connect(edFind, &QLineEdit::textChanged, this, &THistForm::edFindChange);
    connect(imgClear, &QAction::triggered, this, &THistForm::imgClearClick);
    connect(ImgFind, &QAction::triggered, edFind, [this] { edFind->setFocus(); });
    connect(Timer1, &QTimer::timeout, this, &THistForm::Timer1Timer);
    connect(lvFiles, &QTableView::clicked, this, &THistForm::lvFilesClick);
    connect(lvFiles, &QTableView::doubleClicked, this, &THistForm::lvFilesDblClick);
    // The keyboard route to the same handler, so that a row reached by key is also named in the
    // status line.
    FirstKeySelectsCurrentRow(lvFiles, std::bind_front(&THistForm::lvFilesClick, this));
    connect(lvFiles, &QTableView::customContextMenuRequested, this,
            &THistForm::lvFilesContextPopup);
}

// Only creates and connects the entries. Which of them are enabled is decided in
// lvFilesContextPopup each time the menu opens.
void THistForm::BuildPopupMenu()
{
    PopupMenu = new QMenu(this);
    PopupMenu->setObjectName(QStringLiteral("PopupMenu"));
    mnDeleteItem = PopupMenu->addAction(QStringLiteral("Delete from List"));
    mnDeleteItem->setObjectName(QStringLiteral("mnDeleteItem"));
    mnAddFoldertoList = PopupMenu->addAction(QStringLiteral("Add Backuped Folder to List"));
    mnAddFoldertoList->setObjectName(QStringLiteral("mnAddFoldertoList"));
    mnRestore = PopupMenu->addAction(QStringLiteral("Restore..."));
    mnRestore->setObjectName(QStringLiteral("mnRestore"));
    mnVersions = PopupMenu->addAction(QStringLiteral("Versions..."));
    mnVersions->setObjectName(QStringLiteral("mnVersions"));
    PopupMenu->addSeparator();
    QMenu *export1 = PopupMenu->addMenu(QStringLiteral("Export"));
    export1->setObjectName(QStringLiteral("Export1"));
    mnHtml = export1->addAction(QStringLiteral("Export to Html (.html)"));
    mnHtml->setObjectName(QStringLiteral("mnHtml"));
    mnText = export1->addAction(QStringLiteral("Export to Text (.txt)"));
    mnText->setObjectName(QStringLiteral("mnText"));
    connect(mnDeleteItem, &QAction::triggered, this, &THistForm::mnDeleteItemClick);
    connect(mnAddFoldertoList, &QAction::triggered, this, &THistForm::mnAddFoldertoListClick);
    connect(mnHtml, &QAction::triggered, this, &THistForm::mnHtmlClick);
    connect(mnText, &QAction::triggered, this, &THistForm::mnTextClick);
    connect(mnRestore, &QAction::triggered, this, &THistForm::mnRestoreClick);
    connect(mnVersions, &QAction::triggered, this, &THistForm::mnVersionsClick);
}

// Binds the keys to the same handlers the buttons and the menu use. The handlers test their
// conditions again, since a key can arrive without the menu having been opened and its entries
// updated. The folder key goes through click(), which does nothing while the check box is
// disabled.
void THistForm::BuildKeyCommands()
{
    // Enter stays the find box's own key: it finds at once.
    AddKeyCommands(this, {{.Name = "acQuit",
                           .Keys = {QKeySequence(Qt::Key_Escape)},
                           .Run = std::bind_front(&THistForm::sbQuitClick, this),
                           .Button = sbQuit},
                          {.Name = "acClear",
                           .Keys = {QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Delete)},
                           .Run = std::bind_front(&THistForm::sbClearClick, this),
                           .Button = sbClear},
                          {.Name = "acFind",
                           .Keys = {QKeySequence::Find},
                           .Run =
                               [this] {
                                   edFind->setFocus(Qt::ShortcutFocusReason);
                                   edFind->selectAll();
                               }},
                          {.Name = "acShowFolders",
                           .Keys = {QKeySequence(Qt::CTRL | Qt::Key_D)},
                           .Run = [this] { CheckBox1->click(); },
                           .Button = CheckBox1},
                          {.Name = "acDeleteItem",
                           .Keys = {QKeySequence(Qt::Key_Delete)},
                           .Run = std::bind_front(&THistForm::mnDeleteItemClick, this),
                           .MenuEntry = mnDeleteItem},
                          {.Name = "acRestore",
                           .Keys = {QKeySequence(Qt::CTRL | Qt::Key_R)},
                           .Run = std::bind_front(&THistForm::mnRestoreClick, this),
                           .MenuEntry = mnRestore},
                          {.Name = "acHtml",
                           .Keys = {QKeySequence(Qt::CTRL | Qt::Key_E)},
                           .Run = std::bind_front(&THistForm::mnHtmlClick, this),
                           .MenuEntry = mnHtml},
                          {.Name = "acText",
                           .Keys = {QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_E)},
                           .Run = std::bind_front(&THistForm::mnTextClick, this),
                           .MenuEntry = mnText}});
}

// Copies what the later steps need from the profile row: the title, the history file name and the
// hidden-files option. The row number itself is also kept, because the restore commands pass it
// on, so it must go on meaning the same profile while the window is open.
void THistForm::SetProfile(int row)
{
    const QString name = fStore.ProfileList.GetTokenStr(row, QStringLiteral("Name"));
    const QString desc = fStore.ProfileList.GetTokenStr(row, QStringLiteral("Desc"));
    // Name and description are reduced to one line for the title bar. "Docs" with "Nightly" gives
    // "Docs : Nightly"; an empty description leaves the separator in place. mnHtmlClick hands the
    // caption to the exported page too.
    const QString title = OneLineText(name) + QStringLiteral(" : ") + OneLineText(desc);
    SetCaption(title);
    setWindowTitle(title);
    fModel->SetProfileBackupDate(fStore.ProfileList.GetTokenStr(row, QStringLiteral("BackupDate")));
    fHistFileName =
        fStore.HistFileName(fStore.ProfileList.GetTokenStr(row, QStringLiteral("IDKey")));
    fSkipHidden = fStore.ProfileList.GetTokenAsBoolean(row, QStringLiteral("SkipHidden"));
    fProfileRow = row;
}

void THistForm::LoadHistory()
{
    // Reading handles events as it goes, so the commands are locked until it ends, however it
    // ends.
    const TExclusiveScope exclusive([this](bool on) { SetExclusive(on); });
    ClearFind();
    PanelPic->hide();
    ShowStatus(QStringLiteral("Loading ..."));
    // ScanKeepGoing raises the generation first, which ends any earlier scan, and closing the
    // window raises it again, which ends this one.
    fView.LoadList(fHistFileName, ScanKeepGoing());
    ShowStatus(QString());
}

// --- the list ---

int THistForm::SelectedRow() const
{
    const QModelIndexList rows = lvFiles->selectionModel()->selectedRows();
    return rows.isEmpty() ? -1 : rows.first().row();
}

// Runs for a click and for the first key in the list. The -1 that SelectedRow gives for no
// selection is passed on to RowToIndex, whose negative result means there is no row to read.
void THistForm::lvFilesClick()
{
    const int row = SelectedRow();
    const int index = fView.RowToIndex(row);
    if (index < 0)
        return;
    const QString path = fView.Row(row).File;
    ShowPathStatus(path);
    // Ctrl is read at this moment, not from the click event. Rows of the folder list are never
    // previewed here.
    if (!fView.ShowFolder() && ShiftStateNow().testFlag(ssCtrl))
        ShowPreview(path);
}

// In the folder list the folder itself is opened; otherwise the file is shown in its folder and
// not opened.
void THistForm::lvFilesDblClick()
{
    const int row = SelectedRow();
    if (fView.RowToIndex(row) < 0)
        return;
    const QString file = fView.Row(row).File;
    if (fView.ShowFolder())
        ShellOpen(file);
    else
        ShowInExplorer(file);
}

// Hides the preview, which is what the list's hint means by right click to cancel, then sets the
// entries for the current state. Deleting and versions need a file row; restoring also accepts a
// folder row.
void THistForm::lvFilesContextPopup(const QPoint &pos)
{
    PanelPic->hide();
    const bool entries = fView.EntryCount() > 0;
    mnDeleteItem->setEnabled(!fExclusive && !fView.ShowFolder() &&
                             fView.RowToIndex(SelectedRow()) >= 0);
    mnAddFoldertoList->setEnabled(!fExclusive);
    mnHtml->setEnabled(!fExclusive && entries);
    mnText->setEnabled(!fExclusive && entries);
    const bool selected = fView.RowToIndex(SelectedRow()) >= 0;
    mnRestore->setEnabled(fEngine && !fExclusive && selected);
    mnVersions->setEnabled(fEngine && !fExclusive && selected && !fView.ShowFolder());
    // The position arrives in viewport coordinates, which leave out the header, so it is mapped
    // through the viewport and not through the view.
    PopupMenu->popup(lvFiles->viewport()->mapToGlobal(pos));
}

void THistForm::ShowPathStatus(const QString &path)
{
    ShowStatus(ShortenPath(path, kStatusPathLength));
}

void THistForm::ShowStatus(const QString &text)
{
    PanelStatus->setText(u' ' + text);
}

// --- preview ---

void THistForm::ShowPreview(const QString &file)
{
    // Hidden first, so that a file of another kind, a vanished file or a failed read does not
    // leave the previous file's preview standing.
    PanelPic->hide();
    const TPreviewKind kind = PreviewKindOf(file);
    if (kind == TPreviewKind::None || !FileExists(file))
        return;
    if (kind == TPreviewKind::Picture) {
        PanelPic->StartPicture();
        // Loading a picture blocks, so pending events are handled first to let the panel's new
        // state be painted.
        QCoreApplication::processEvents();
        if (!PanelPic->LoadPicture(file))
            return;
        QCoreApplication::processEvents();
    } else {
        const std::optional<QString> text = TextPreview(file);
        if (!text)
            return;
        PanelPic->ShowText(*text);
    }
    // Placed only now, because the position depends on the width the panel has with its content.
    PlacePreview();
    PanelPic->show();
    PanelPic->raise();
}

void THistForm::PlacePreview()
{
    // Near the top right corner of the list, clear of its header and scroll bar.
    const QRect list = lvFiles->geometry();
    // A hidden scroll bar still reports a width, so it counts only when visible. With the list's
    // right edge at 715, a bar of 17 and a preview 200 wide, the left edge becomes 715 - 17 - 200
    // - 6 = 492.
    const int scrollBar =
        lvFiles->verticalScrollBar()->isVisible() ? lvFiles->verticalScrollBar()->width() : 0;
    PanelPic->move(list.right() - scrollBar - PanelPic->width() - 6,
                   list.top() + lvFiles->horizontalHeader()->height() + 6);
}

// Keeps the preview in its corner as the list changes size. Qt holds back the resize event of a
// window not yet shown, so the resize in the constructor does not get here before the controls
// exist.
void THistForm::resizeEvent(QResizeEvent *event)
{
    TVistaForm::resizeEvent(event);
    PlacePreview();
}

// --- find box ---

bool THistForm::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == edFind && event->type() == QEvent::KeyPress) {
        const auto *key = static_cast<QKeyEvent *>(event);
        if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
            // Ctrl with Enter empties the box first, so the DoFind below finds no text and shows
            // the whole list.
            if (ShiftStateNow().testFlag(ssCtrl))
                ClearFind();
            DoFind();
            // Reports the key as handled, so it goes no further to the find box.
            return true;
        }
    }
    return TVistaForm::eventFilter(watched, event);
}

// Chooses between three answers to an edit: blank text shows everything at once, a trailing space
// finds at once because a word is complete, and anything else waits for the timer. Typing "rep"
// restarts the wait at each letter, while "rep " searches immediately.
void THistForm::edFindChange()
{
    // Drops the wait begun by the previous edit; otherwise it could run a second find after this
    // one has been answered.
    Timer1->stop();
    const QString text = edFind->text();
    if (TrimBlanks(text).isEmpty()) {
        imgClear->setVisible(false);
        ShowAll();
        return;
    }
    imgClear->setVisible(true);
    if (EndsWithChar(text, u' '))
        DoFind();
    else
        Timer1->start();
}

void THistForm::Timer1Timer()
{
    Timer1->stop();
    DoFind();
}

void THistForm::imgClearClick()
{
    ClearFind();
    ShowAll();
}

// Empties the box without touching the list, so each caller decides what is shown next.
void THistForm::ClearFind()
{
    Timer1->stop();
    {
        // With signals on, clearing would run edFindChange and so ShowAll, which would show the
        // full list before, for example, the folder list. As that handler is skipped, the clear
        // action is hidden by hand below.
        const QSignalBlocker blocker(edFind);
        edFind->clear();
    }
    imgClear->setVisible(false);
}

void THistForm::DoFind()
{
    // The timer can fire while an export is handling events, and filtering then would change the
    // rows being written.
    if (fExclusive)
        return;
    const QString text = TrimBlanks(edFind->text()).toString();
    if (text.isEmpty())
        ShowAll();
    else
        ApplyFind(text);
}

void THistForm::ApplyFind(const QString &text)
{
    // A newer find, or any other change of the view, ends this one; its result is then dropped.
    fView.ApplyFind(text, ScanKeepGoing());
}

// If a scan is running, this call comes from inside its event handling. Raising the generation
// first makes that scan end when control returns to it, so it does not go on over the restored
// view.
void THistForm::ShowAll()
{
    StopLoops();
    PanelPic->hide();
    fView.ShowAll();
}

void THistForm::CheckBox1Click()
{
    // The find text goes first, together with any waiting timer, so that a late find does not
    // replace the list chosen here.
    ClearFind();
    if (CheckBox1->isChecked())
        ShowFolderList();
    else
        ShowAll();
}

void THistForm::ShowFolderList()
{
    fView.ShowFolderList(ScanKeepGoing());
}

// Stops nothing by itself: a running scan notices the new number the next time it asks whether to
// go on, and then unwinds.
void THistForm::StopLoops()
{
    ++fRunGeneration;
}

// Each scan remembers the generation it began with. If the counter stands at 4, this raises it to
// 5 and the scan keeps 5; the next find raises it to 6, and the first scan sees 5 against 6 and
// ends. Calling this therefore cancels the earlier scan even before the new one begins.
THistoryView::TKeepGoing THistForm::ScanKeepGoing()
{
    StopLoops();
    const quint64 generation = fRunGeneration;
    // Shared, so that copies of the returned function use one pump, which lives as long as the
    // last copy. The condition given to it is the one for stopping, not for going on.
    auto pump =
        std::make_shared<TMessagePump>([this, generation] { return generation != fRunGeneration; });
    return [pump] { return pump->KeepGoing(); };
}

// --- commands ---

void THistForm::mnDeleteItemClick()
{
    if (fExclusive || fView.ShowFolder())
        return;
    // The entry's index is taken before the question is asked. Rows shift when a filter changes
    // the view, but this index names the entry itself.
    const int index = fView.RowToIndex(SelectedRow());
    if (index < 0)
        return;
    const QString file = fView.Row(SelectedRow()).File;
    if (!ShowConfirmDialog(QStringLiteral("Delete this line?"),
                           QStringLiteral("This just remove the entry from list, will not delete "
                                          "the file on disk.\r\n\r\n\r\n") +
                               file,
                           true))
        return;
    StopLoops();
    fView.DeleteEntry(index);
    // Applies the text still in the find box again, or shows all when it is blank, so deleting one
    // line does not lose the filter.
    DoFind();
}

// Asks twice, and either refusal leaves the history as it is. After that the find text, the scans
// and the preview are dropped before the entries go, so nothing keeps working on the removed list.
void THistForm::sbClearClick()
{
    if (fExclusive)
        return;
    if (!ShowConfirmDialog(QStringLiteral("Clear Histories"),
                           QStringLiteral("It is not recommend to clear histories list?\r\n\r\n"
                                          "Do you want to continue?")))
        return;
    if (!ShowVerify(QStringLiteral("Clear Confirm"),
                    QStringLiteral("Clear histories list?\r\n\r\nIf you clear the histories list, "
                                   "you can not check out what files that you have been "
                                   "backuped.")))
        return;
    ClearFind();
    StopLoops();
    PanelPic->hide();
    fView.ClearEntries();
}

void THistForm::mnAddFoldertoListClick()
{
    if (fExclusive)
        return;
    QFileDialog dialog(this, QStringLiteral("Select a folder"));
    SetDialogWindowFlags(&dialog, true);
    dialog.setFileMode(QFileDialog::Directory);
    dialog.setOption(QFileDialog::ShowDirsOnly);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return;
    const QString folder = dialog.selectedFiles().first();
    fLog.AddLog(QStringLiteral("Add Backuped Folders to List: ") + folder);
    int added = 0;
    {
        // This block ends before the closing message, so the commands are available again when it
        // appears.
        const TExclusiveScope exclusive([this](bool on) { SetExclusive(on); });
        ClearFind();
        // Ends a filter or folder scan that may be running underneath, before entries are added to
        // the view it reads.
        StopLoops();
        PanelPic->hide();
        // Adding is not cut short by closing the window: the files found so far are added, and
        // the window closes when the command is done.
        TMessagePump pump;
        QStringList unrecordable;
        added = fView.AddBackupedFolder(
            folder, fStore.GlobalExcludeList, fSkipHidden, Today(),
            [&] { return pump.KeepGoing(); }, unrecordable);
        // Paths that could not be recorded are named in the log; the closing message gives only
        // the number added.
        for (const QString &path : std::as_const(unrecordable))
            fLog.AddLog(QStringLiteral("Not recorded in history (name not supported): ") + path);
    }
    fLog.AddLog(QStringLiteral("Added Count: ") + QString::number(added));
    ShowMessageDialog(QStringLiteral("Done"),
                      QString::number(added) + QStringLiteral(" Files has been added to list."));
}

// Asks for the name, then runs the writer under the lock. A returned name means the writer ran,
// not that it succeeded, so a caller that cares must carry the result out itself, as mnHtmlClick
// does.
QString THistForm::Export(const QString &filter, const TExportWriter &write)
{
    if (fExclusive || fView.EntryCount() == 0)
        return QString();
    QFileDialog dialog(this);
    SetDialogWindowFlags(&dialog, true);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setNameFilter(filter);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return QString();
    const QString file = dialog.selectedFiles().first();
    const TExclusiveScope exclusive([this](bool on) { SetExclusive(on); });
    // Given no stop condition, so StopLoops does not cut an export short; the pump is there to
    // keep the window responsive.
    TMessagePump pump;
    ShowStatus(QStringLiteral("Exporting ..."));
    write(file, [&] { return pump.KeepGoing(); });
    return file;
}

// Failure arrives in two ways. A FileError clears the status line and passes on through Export,
// whose lock is released on the way. An error text returned by the writer is kept and thrown once
// Export has finished.
void THistForm::mnHtmlClick()
{
    QString writeError;
    const QString file =
        Export(QStringLiteral("*.html *.htm"), [&](const QString &name, const auto &keepGoing) {
            try {
                writeError = WriteHtmlExport(name, fView, Caption(), Today(), keepGoing);
            } catch (const FileError &) {
                ShowStatus(QString());
                throw;
            }
        });
    if (file.isEmpty())
        return;
    if (!writeError.isEmpty()) {
        ShowStatus(QStringLiteral("Done!"));
        throw FileError(QStringLiteral("Cannot write file \"%1\". %2").arg(file, writeError));
    }
    ShowExported(file);
}

void THistForm::ShowExported(const QString &file)
{
    // Where the file went stays in the status line: no file manager may answer the request to
    // show it.
    ShowStatus(QStringLiteral("Done! Saved as ") + ShortenPath(file, kStatusPathLength));
    ShowInExplorer(file);
}

void THistForm::mnTextClick()
{
    // A file that cannot be written is not reported: the file manager shows what is there.
    const QString file =
        Export(QStringLiteral("*.txt"), [this](const QString &name, const auto &keepGoing) {
            WriteTextExport(name, fView, keepGoing);
        });
    if (!file.isEmpty())
        ShowExported(file);
}

// The lock has two parts: the flag, which the handlers test, and the disabled controls, which keep
// typing and clicks from reaching the find box and the check box. The Close button stays enabled
// so the window can be left.
void THistForm::SetExclusive(bool exclusive)
{
    fExclusive = exclusive;
    for (QWidget *control : {static_cast<QWidget *>(sbClear), static_cast<QWidget *>(CheckBox1),
                             static_cast<QWidget *>(edFind)})
        control->setEnabled(!exclusive);
}

// The current date is read at each call, so a window left open past midnight uses the new day.
QDate THistForm::Today() const
{
    return fToday.isValid() ? fToday : QDate::currentDate();
}

void THistForm::sbQuitClick()
{
    // A scan may be running below this call, and the modal loop can return only after it has
    // unwound.
    StopLoops();
    SetModalResult(mrOk);
}

void THistForm::FormShow()
{
    lvFiles->setFocus();
}

void THistForm::closeEvent(QCloseEvent *event)
{
    // The same stop for a window closed by its frame instead of the Close button.
    StopLoops();
    TVistaForm::closeEvent(event);
}

void THistForm::mnRestoreClick()
{
    if (!fEngine || fExclusive || fView.RowToIndex(SelectedRow()) < 0)
        return;
    // Passes a list with a single path, which is a folder when the folder list is showing.
    RunRestoreCommand(*fEngine, fProfileRow, {fView.Row(SelectedRow()).File});
}

void THistForm::mnVersionsClick()
{
    if (!fEngine || fExclusive || fView.ShowFolder() || fView.RowToIndex(SelectedRow()) < 0)
        return;
    // An own copy of the row, declared before the dialog because the dialog's callback refers to
    // it for as long as the dialog is open.
    const THistoryRow entry = fView.Row(SelectedRow());
    // Joins the target folder and the bare file name: "D:/bak/" and "C:/docs/a.txt" give
    // "D:/bak/a.txt". No separator is added, so TargetDir has to end with one. A name without a
    // slash is used whole, as -1 + 1 is 0.
    const QString copy = entry.TargetDir + entry.File.sliced(entry.File.lastIndexOf(u'/') + 1);
    TVersionsDialog dialog(entry.File, copy, [this, &entry](const QDateTime &at) {
        RunRestoreCommand(*fEngine, fProfileRow, {entry.File}, at);
    });
    dialog.exec();
}

bool ShowHistory(DataStore &store, LogBuffer &log, int row, BackupEngine *engine)
{
    // Tested here because SetProfile reads the row without checking it. The result says only
    // whether the window was shown, not what was done in it.
    if (row < 0 || row >= store.ProfileList.Count()) {
        ShowMessageDialog(QStringLiteral("Error"), QStringLiteral("Data incorrect!"));
        return false;
    }
    THistForm form(store, log);
    form.SetProfile(row);
    form.SetEngine(engine);
    PlaceKeptChildWindow(&form, store.WindowPlaces);
    // The window shows at once; a large history fills it while it stays responsive.
    QTimer::singleShot(0, &form, &THistForm::LoadHistory);
    form.ShowModal();
    return true;
}
