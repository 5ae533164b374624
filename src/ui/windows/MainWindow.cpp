/*
 * Runs the main window: the profile list, the command buttons, two pop-up menus and a status line.
 * Profile commands find their row through SelectedRow, then change it through DataStore or hand it
 * to the engine, and the list is refreshed or repainted so that it matches the store.
 * SaveProfileChange wraps the changes that create, rename, describe or delete a profile, and
 * reloads the list if saving fails. SetEngine connects the engine and the front end after
 * construction, so commands that call them test for null first. Closing stops running work, and
 * the destructor keeps widths, place and settings.
 */
#include "MainWindow.h"

#include "ExclusionsWindow.h"
#include "HistoryWindow.h"
#include "ItemsWindow.h"
#include "LogsWindow.h"
#include "RemoteTargetChoice.h"
#include "core/DataStore.h"
#include "core/FileError.h"
#include "core/Records.h"
#include "core/TextHelpers.h"
#include "core/platform/RcloneDaemon.h"
#include "core/platform/Shell.h"
#include "core/runloop/RunFlags.h"
#include "core/runloop/Termination.h"
#include "engine/BackupEngine.h"
#include "engine/FrontEnd.h"
#include "ui/dialogs/BackupOptionsDialog.h"
#include "ui/dialogs/CheckConfirm.h"
#include "ui/dialogs/InputLine.h"
#include "ui/dialogs/InputText.h"
#include "ui/dialogs/MessageDialog.h"
#include "ui/dialogs/Placement.h"
#include "ui/dialogs/ScheduleDialog.h"
#include "ui/dialogs/VerifyDialog.h"
#include "ui/models/ProfileListModel.h"
#include "ui/skin/SkinColors.h"
#include "ui/widgets/ColumnLimits.h"
#include "ui/widgets/ControlFactory.h"
#include "ui/widgets/DialogFlags.h"
#include "ui/widgets/FirstKeySelects.h"
#include "ui/widgets/IconPictures.h"
#include "ui/widgets/KeyCommands.h"
#include "ui/widgets/WindowPlaces.h"

#include <QAction>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QGuiApplication>
#include <QHeaderView>
#include <QKeySequence>
#include <QLabel>
#include <QMenu>
#include <QScopeGuard>
#include <QScreen>
#include <QTableView>
#include <QToolButton>
#include <QVBoxLayout>
#include <functional>
#include <optional>

namespace
{

const QString kHomePage = QStringLiteral("https://www.example.org/fernhold/");
const QColor kListTextColor(0, 86, 172);
const QColor kStatusPanelColor(232, 240, 232);
constexpr QSize kDesignSize(800, 606);
constexpr QSize kMinimumSize(640, 480);
constexpr int kButtonTop = 52;
constexpr int kButtonSize = 64;
// The "More" button keeps its distance from the right edge when the window is resized: at the
// design width its left edge is at 715.
constexpr int kMoreButtonRightGap = kDesignSize.width() - 715 - kButtonSize;

// Width, minimum and maximum of each list column; a maximum of 0 is no limit.
const QList<TColumnWidth> kColumnWidths = {
    {45, 30, 80}, {120, 100, 1000}, {409, 100, 1000}, {50, 0, 0},   {100, 80, 120},   {140, 100, 0},
    {100, 80, 0}, {100, 80, 0},     {100, 80, 0},     {100, 80, 0}, {300, 100, 1000}, {30, 30, 30}};

// The two menus: white with a light-blue selection, the icons in a column of their own.
const char kMenuStyle[] = R"(
QMenu { background: #ffffff; border: 1px solid #8fa3b8; padding: 3px 0px; }
QMenu::item { padding: 6px 28px 6px 32px; margin: 0px 3px; border: 1px solid transparent;
              border-radius: 3px; color: #1d2733; }
QMenu::item:selected { background: rgb(166, 202, 240); border-color: #6f9bcf; color: #0b2a4a; }
QMenu::item:disabled { color: #a0abb7; }
QMenu::icon { padding-left: 8px; }
QMenu::separator { height: 1px; background: #d3dde7; margin: 4px 8px 4px 32px; }
)";

// The list shows that it has the keyboard focus by a frame of this colour; without the focus
// the frame takes the main area's colour.
const QColor kListFocusColor(51, 153, 255);

// A stored column width is used when it is plausible: above 50 and below 1000.
bool UsableWidth(int width)
{
    // Both limits are excluded: 51 and 999 are used, 50 and 1000 are not. A stored 0 fails as
    // well, and the column keeps its width from kColumnWidths.
    return width > 50 && width < 1000;
}

// The "More" menu opens 2 pixels below the button: right-aligned with it when the button lies
// 100 pixels or more from the left edge, otherwise left-aligned.
QPoint MoreMenuTopLeft(const QRect &button, int menuWidth)
{
    // QRect::right() and bottom() name the last pixel inside the rectangle, so 1 is added to reach
    // the edge. For a 64-pixel button at 715, 52 and a menu 180 wide, the left side is 778 + 1 -
    // 180 = 599 and the top is 115 + 1 + 2 = 118.
    const int left = button.left() >= 100 ? button.right() + 1 - menuWidth : button.left();
    return QPoint(left, button.bottom() + 1 + 2);
}

} // namespace

TForm1::TForm1(DataStore &store, LogBuffer &log) : m_store(store), m_log(log)
{
    setObjectName(QStringLiteral("Form1"));
    SetCaption(AppCaption);
    setWindowTitle(AppCaption);
    SetIconAreaHeight(78);
    setMinimumSize(kMinimumSize);
    resize(kDesignSize);
    setFont(TahomaFont(15, true));
    SetMainAreaColor(kSkinNavy);

    // The order matters: CreateShortcuts uses the buttons and looks up menu actions by name, so
    // buttons and menus have to exist by then.
    CreateButtons();
    CreateMenus();
    CreateProfileList();
    CreateShortcuts();
    connect(this, &TVistaForm::FormRealign, this, &TForm1::PlaceMoreButton);
    // Called once directly, so that the button is in place before the first FormRealign signal
    // arrives.
    PlaceMoreButton();

    // The store is opened before the widths and the list are applied, because both take their
    // values from it.
    m_store.Open();
    ApplyStoredWidths();
    RefreshProfileList();
    // The profile commands start disabled; the first selection enables them through the
    // selectionChanged connection.
    SwitchButtons(false);

    // Where it was last time on this screen; the first time in the middle of the screen. The
    // showing keeps it inside the screen either way.
    if (!RestoreWindowPlace(this, m_store.WindowPlaces)) {
        // There may be no screen, hence the test. Subtracting the window's own centre turns the
        // screen's centre into a top-left position: on a free area of 1920 x 1040 at the origin,
        // an 800 x 606 window goes to 959 - 399 = 560 and 519 - 302 = 217.
        if (const QScreen *screen = QGuiApplication::primaryScreen())
            move(screen->availableGeometry().center() - rect().center());
    }
}

TForm1::~TForm1()
{
    // The list is a child widget and is deleted only after this body has run, so its widths can
    // still be read. The store has to outlive the window.
    m_store.ProfileNameWidth = lvProfile->columnWidth(TProfileListModel::colName);
    m_store.ProfileDescWidth = lvProfile->columnWidth(TProfileListModel::colDesc);
    // Only a window that was on screen has a place to keep.
    if (windowHandle())
        StoreWindowPlace(this, m_store.WindowPlaces);
    // An exception leaving a destructor would end the program, so a failed write of the settings
    // is only logged.
    try {
        m_store.WriteSettings();
    } catch (const std::exception &error) {
        qWarning("%s", error.what());
    }
}

// --- controls ---

void TForm1::CreateButtons()
{
    // All buttons share one size and one top line and differ only in their left edge. Their parent
    // is the window itself, so their geometry is in window coordinates; PlaceMoreButton and
    // sbAboutClick depend on that.
    const auto makeButton = [this](const char *name, const QString &caption, const char *icon,
                                   int left) {
        QToolButton *button =
            MakeToolButton(this, QString::fromLatin1(name), caption, QString::fromLatin1(icon), 34,
                           Qt::ToolButtonTextUnderIcon);
        button->setGeometry(left, kButtonTop, kButtonSize, kButtonSize);
        return button;
    };
    // The four profile buttons are 70 pixels apart, which leaves 6 between neighbours 64 wide. The
    // wider steps from 16 to 108 and from 318 to 412 set Quit and Backup apart as groups of their
    // own.
    sbQuit = makeButton("sbQuit", QStringLiteral("Quit"), "quit", 16);
    sbCreate = makeButton("sbCreate", QStringLiteral("Create"), "create", 108);
    sbCreate->setToolTip(QStringLiteral("One profile for one backup driver."));
    sbEditProfile = makeButton("sbEditProfile", QStringLiteral("Edit"), "edit", 178);
    sbDeleteProfile = makeButton("sbDeleteProfile", QStringLiteral("Delete"), "delete", 248);
    sbHistory = makeButton("sbHistory", QStringLiteral("History"), "history", 318);
    sbBackup = makeButton("sbBackup", QStringLiteral("Backup"), "backup", 412);
    // 715 is the position at the design width only; PlaceMoreButton moves the button for other
    // widths.
    sbAbout = makeButton("sbAbout", QStringLiteral("More"), "more", 715);

    connect(sbQuit, &QToolButton::clicked, this, &TForm1::sbQuitClick);
    connect(sbCreate, &QToolButton::clicked, this, &TForm1::sbCreateClick);
    connect(sbEditProfile, &QToolButton::clicked, this, &TForm1::sbEditProfileClick);
    connect(sbDeleteProfile, &QToolButton::clicked, this, &TForm1::sbDeleteProfileClick);
    connect(sbHistory, &QToolButton::clicked, this, &TForm1::sbHistoryClick);
    connect(sbBackup, &QToolButton::clicked, this, &TForm1::sbBackupClick);
    connect(sbAbout, &QToolButton::clicked, this, &TForm1::sbAboutClick);
}

void TForm1::CreateShortcuts()
{
    // Finds an action by the object name CreateMenus gave it. The spelling has to match exactly
    // there and here, because an unknown name gives a null pointer and not an error.
    const auto menuEntry = [this](const char *name) {
        return findChild<QAction *>(QString::fromLatin1(name));
    };
    // F1 stays free: the program has no help to show.
    AddKeyCommands(this, {{.Name = "acQuit",
                           .Keys = {QKeySequence(Qt::CTRL | Qt::Key_Q)},
                           .Run = std::bind_front(&TForm1::sbQuitClick, this),
                           .Button = sbQuit},
                          {.Name = "acCreate",
                           .Keys = {QKeySequence(Qt::CTRL | Qt::Key_N)},
                           .Run = std::bind_front(&TForm1::sbCreateClick, this),
                           .Button = sbCreate},
                          {.Name = "acEditProfile",
                           .Keys = {QKeySequence(Qt::Key_Return), QKeySequence(Qt::Key_Enter)},
                           .Run = std::bind_front(&TForm1::sbEditProfileClick, this),
                           .Button = sbEditProfile,
                           .MenuEntry = menuEntry("mnEditProfile")},
                          {.Name = "acRename",
                           .Keys = {QKeySequence(Qt::Key_F2)},
                           .Run = std::bind_front(&TForm1::mnEdiitProfileNameClick, this),
                           .MenuEntry = menuEntry("mnEdiitProfileName")},
                          {.Name = "acDeleteProfile",
                           .Keys = {QKeySequence(Qt::Key_Delete)},
                           .Run = std::bind_front(&TForm1::sbDeleteProfileClick, this),
                           .Button = sbDeleteProfile},
                          {.Name = "acHistory",
                           .Keys = {QKeySequence(Qt::CTRL | Qt::Key_H)},
                           .Run = std::bind_front(&TForm1::sbHistoryClick, this),
                           .Button = sbHistory},
                          {.Name = "acBackup",
                           .Keys = {QKeySequence(Qt::CTRL | Qt::Key_B)},
                           .Run = std::bind_front(&TForm1::sbBackupClick, this),
                           .Button = sbBackup},
                          {.Name = "acLogs",
                           .Keys = {QKeySequence(Qt::CTRL | Qt::Key_L)},
                           .Run = std::bind_front(&TForm1::mnLogsClick, this),
                           .MenuEntry = menuEntry("mnLogs")}});
    // This button has no key command, so it is missing from the table above and is described here
    // with an empty key sequence.
    DescribeButton(sbAbout, QKeySequence());
}

void TForm1::CreateMenus()
{
    // Returns the new action so that it can be connected in the same statement. The object name is
    // what CreateShortcuts searches for; without an icon name the entry stays without a picture.
    const auto addEntry = [](QMenu *menu, const char *name, const QString &caption,
                             const char *icon = nullptr) {
        QAction *action = menu->addAction(caption);
        action->setObjectName(QString::fromLatin1(name));
        if (icon)
            action->setIcon(IconOf(QString::fromLatin1(icon)));
        return action;
    };
    const auto addSeparator = [](QMenu *menu, const char *name) {
        menu->addSeparator()->setObjectName(QString::fromLatin1(name));
    };

    // The context menu for the selected profile. SwitchButtons disables every action in it when no
    // row is selected, so an entry that must work without a selection belongs in PopupMenu2.
    PopupMenu1 = new QMenu(this);
    PopupMenu1->setObjectName(QStringLiteral("PopupMenu1"));
    PopupMenu1->setStyleSheet(QString::fromLatin1(kMenuStyle));
    connect(addEntry(PopupMenu1, "mnEdiitProfileName", QStringLiteral("Ediit Name")),
            &QAction::triggered, this, &TForm1::mnEdiitProfileNameClick);
    connect(addEntry(PopupMenu1, "mnModifyDesc", QStringLiteral("Edit Description")),
            &QAction::triggered, this, &TForm1::mnModifyDescClick);
    // Shares its slot with the Edit button, the Return key and a double-click, so all four do the
    // same.
    connect(addEntry(PopupMenu1, "mnEditProfile", QStringLiteral("Edit Profile"), "edit"),
            &QAction::triggered, this, &TForm1::sbEditProfileClick);
    addSeparator(PopupMenu1, "N1");
    connect(addEntry(PopupMenu1, "mnProfileOptions", QStringLiteral("Edit Options"), "options"),
            &QAction::triggered, this, &TForm1::mnProfileOptionsClick);
    connect(addEntry(PopupMenu1, "mnSchedule", QStringLiteral("Schedule...")), &QAction::triggered,
            this, &TForm1::mnScheduleClick);
    addSeparator(PopupMenu1, "N3");
    connect(addEntry(PopupMenu1, "mnCount", QStringLiteral("Count Files and Sizes")),
            &QAction::triggered, this, &TForm1::mnCountClick);
    connect(addEntry(PopupMenu1, "mnCountforHistories", QStringLiteral("Count Backuped Files")),
            &QAction::triggered, this, &TForm1::mnCountforHistoriesClick);
    connect(addEntry(PopupMenu1, "mnCheckNewFiles", QStringLiteral("Check new files")),
            &QAction::triggered, this, &TForm1::mnCheckNewFilesClick);

    // These commands concern the whole program, and SwitchButtons leaves them enabled without a
    // selection.
    PopupMenu2 = new QMenu(this);
    PopupMenu2->setObjectName(QStringLiteral("PopupMenu2"));
    PopupMenu2->setStyleSheet(QString::fromLatin1(kMenuStyle));
    connect(addEntry(PopupMenu2, "mnAbout", QStringLiteral("About")), &QAction::triggered, this,
            &TForm1::mnAboutClick);
    addSeparator(PopupMenu2, "N2");
    connect(addEntry(PopupMenu2, "mnLogs", QStringLiteral("Logs")), &QAction::triggered, this,
            &TForm1::mnLogsClick);
    connect(addEntry(PopupMenu2, "mnGlobalexclusion", QStringLiteral("Global Exclusion")),
            &QAction::triggered, this, &TForm1::mnGlobalexclusionClick);
    addSeparator(PopupMenu2, "N4");
    connect(addEntry(PopupMenu2, "mnHome", QStringLiteral("Home")), &QAction::triggered, this,
            &TForm1::mnHomeClick);
}

void TForm1::CreateProfileList()
{
    auto *layout = new QVBoxLayout(ClientMainPanel());
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    lvProfile = new QTableView(ClientMainPanel());
    lvProfile->setObjectName(QStringLiteral("lvProfile"));
    // The model is given the store's own profile list. After a change to that list, call
    // RefreshProfileList or RepaintProfileList so that the table shows it.
    m_model = new TProfileListModel(m_store.ProfileList, lvProfile);
    lvProfile->setModel(m_model);
    lvProfile->setFont(TahomaFont(15, false));
    QPalette listPalette = lvProfile->palette();
    listPalette.setColor(QPalette::Text, kListTextColor);
    lvProfile->setPalette(listPalette);
    lvProfile->setShowGrid(true);
    lvProfile->setSelectionBehavior(QAbstractItemView::SelectRows);
    // SelectedRow reads only the first selected row, which is enough because no more than one can
    // be selected.
    lvProfile->setSelectionMode(QAbstractItemView::SingleSelection);
    lvProfile->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // The frame is 2 pixels wide with and without the focus. Only its colour changes, so the rows
    // do not shift when the focus moves.
    lvProfile->setFrameStyle(QFrame::Box | QFrame::Plain);
    lvProfile->setLineWidth(2);
    // The plain frame takes this role's colour; the rows keep theirs.
    lvProfile->setForegroundRole(QPalette::WindowText);
    ShowListFocus(false);
    lvProfile->setFocusPolicy(Qt::StrongFocus);

    lvProfile->setWordWrap(false);
    lvProfile->setCornerButtonEnabled(false);
    lvProfile->setContextMenuPolicy(Qt::CustomContextMenu);
    lvProfile->verticalHeader()->hide();
    lvProfile->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    lvProfile->verticalHeader()->setDefaultSectionSize(64);
    QHeaderView *header = lvProfile->horizontalHeader();
    header->setSectionsClickable(false);
    header->setHighlightSections(false);
    header->setStretchLastSection(false);
    header->setMinimumSectionSize(20);
    header->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    SetColumnWidths(header, kColumnWidths);
    layout->addWidget(lvProfile, 1);

    auto *panelStatus = new QFrame(ClientMainPanel());
    panelStatus->setObjectName(QStringLiteral("PanelStatus"));
    panelStatus->setFixedHeight(38);
    panelStatus->setAutoFillBackground(true);
    QPalette statusPalette = panelStatus->palette();
    statusPalette.setColor(QPalette::Window, kStatusPanelColor);
    panelStatus->setPalette(statusPalette);
    auto *statusLayout = new QVBoxLayout(panelStatus);
    statusLayout->setContentsMargins(3, 3, 3, 3);
    LabelStatus = new QLabel(panelStatus);
    LabelStatus->setObjectName(QStringLiteral("LabelStatus"));
    LabelStatus->setFont(TahomaFont(13, false));
    // Names, descriptions and error texts are shown literally, even when they contain characters
    // that look like markup.
    LabelStatus->setTextFormat(Qt::PlainText);
    LabelStatus->setWordWrap(true);
    LabelStatus->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    // With its size hints ignored, a long status text neither widens the window nor raises its
    // minimum size; the label takes the room the fixed panel gives it.
    LabelStatus->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Ignored);
    QPalette labelPalette = LabelStatus->palette();
    labelPalette.setColor(QPalette::WindowText, kSkinNavy);
    LabelStatus->setPalette(labelPalette);
    statusLayout->addWidget(LabelStatus);
    layout->addWidget(panelStatus);

    connect(lvProfile, &QTableView::clicked, this, &TForm1::lvProfileClick);
    connect(lvProfile, &QTableView::doubleClicked, this, &TForm1::sbEditProfileClick);
    // Covers selection by keyboard as well as by mouse. setModel creates the selection model, so
    // this connection must come after it, and setting another model later would lose it. The
    // signal also comes when the selection becomes empty; lvProfileMouseUp handles that case.
    connect(lvProfile->selectionModel(), &QItemSelectionModel::selectionChanged, this,
            [this] { SwitchButtons(true); });
    connect(lvProfile, &QTableView::customContextMenuRequested, this,
            &TForm1::lvProfileContextPopup);
    // Both objects are needed: mouse events go to the viewport, focus events to the table itself.
    // eventFilter tells them apart by the watched object.
    lvProfile->viewport()->installEventFilter(this);
    lvProfile->installEventFilter(this);
    FirstKeySelectsCurrentRow(lvProfile, std::bind_front(&TForm1::lvProfileClick, this));
}

void TForm1::ApplyStoredWidths()
{
    // The defaults were set in CreateProfileList, so an unusable stored width simply leaves them
    // in force. Each of the two columns is judged separately.
    if (UsableWidth(m_store.ProfileNameWidth))
        lvProfile->setColumnWidth(TProfileListModel::colName, m_store.ProfileNameWidth);
    if (UsableWidth(m_store.ProfileDescWidth))
        lvProfile->setColumnWidth(TProfileListModel::colDesc, m_store.ProfileDescWidth);
}

void TForm1::PlaceMoreButton()
{
    // The right gap is 800 - 715 - 64 = 21. At the design width this gives 800 - 21 - 64 = 715,
    // and at a width of 1000 the button moves to 915.
    sbAbout->move(width() - kMoreButtonRightGap - kButtonSize, kButtonTop);
}

// --- state ---

void TForm1::SetEngine(BackupEngine *engine, FrontEnd *front)
{
    // While the engine is null, the backup, count and check commands return without doing
    // anything; while the front end is null, FormActivate does nothing.
    m_engine = engine;
    m_front = front;
}

void TForm1::SwitchButtons(bool enabled)
{
    // Only commands that need a profile are switched. Quit, Create and More are left alone and
    // work with an empty list too.
    for (QToolButton *button : {sbEditProfile, sbDeleteProfile, sbBackup, sbHistory})
        button->setEnabled(enabled);
    for (QAction *action : PopupMenu1->actions())
        action->setEnabled(enabled);
}

void TForm1::BringToFront()
{
    // Clears only the minimised bit, so a window that was maximised before comes back maximised.
    if (isMinimized())
        setWindowState(windowState() & ~Qt::WindowMinimized);
    show();
    raise();
    activateWindow();
}

void TForm1::echoStatus(const QString &s)
{
    LabelStatus->setText(s);
}

QString TForm1::StatusText() const
{
    return LabelStatus->text();
}

void TForm1::AppException(QObject *sender, const std::exception &error)
{
    // Line breaks are removed so that the message stays on one line of the small status panel.
    const QString message = RemoveChars(QString::fromUtf8(error.what()), u"\r\n");
    // Without a sender, class and object name stay empty and the text begins "Runtime Error ( -> )
    // :".
    const QString className =
        sender ? QString::fromLatin1(sender->metaObject()->className()) : QString();
    const QString name = sender ? sender->objectName() : QString();
    // The three values are filled in by one call, so a "%1" or "%2" inside the error message is
    // kept as text and not replaced in its turn.
    echoStatus(QStringLiteral("Runtime Error (%1 -> %2) : %3").arg(className, name, message));
}

int TForm1::SelectedRow() const
{
    const QModelIndexList rows = lvProfile->selectionModel()->selectedRows();
    // The table may still show a row that the store has already lost, for instance between a
    // change and the refresh. Such a row counts as no selection, so callers have only -1 to test
    // for.
    if (rows.isEmpty() || rows.first().row() >= m_store.ProfileList.Count())
        return -1;
    return rows.first().row();
}

void TForm1::RefreshProfileList()
{
    // For changes to the set of profiles, such as creating, deleting or reloading. The schedules
    // are handed over first so that the refreshed rows are drawn with current ones.
    m_model->SetSchedules(ProfileSchedules(m_store.DataFolder()));
    m_model->Refresh();
    // The selection may not have survived the refresh, so the commands are set from what is
    // selected now.
    SwitchButtons(SelectedRow() >= 0);
    FitNameColumn();
}

void TForm1::RepaintProfileList()
{
    // For changed values in existing rows. Unlike RefreshProfileList, it leaves the state of the
    // buttons alone, since the number of profiles is the same.
    m_model->SetSchedules(ProfileSchedules(m_store.DataFolder()));
    m_model->Repaint();
    FitNameColumn();
}

void TForm1::FitNameColumn()
{
    // The column's width was chosen for one font; the font in use may be wider. It grows to
    // the widest name (never shrinks: a width the user chose stays).
    const int column = TProfileListModel::colName;
    // The table's own measure of its cells (with their fonts) is public through the base class.
    const QAbstractItemView *view = lvProfile;
    // A name that needs 150 pixels widens a column of 120 to 150 and leaves one of 200 as it is;
    // beyond the column's maximum it does not grow. This needs a real maximum for the column: the
    // "no limit" value 0 would make the result 0 and the column would not widen.
    const int needed = std::min(view->sizeHintForColumn(column), kColumnWidths[column].Max);
    if (needed > lvProfile->columnWidth(column))
        lvProfile->setColumnWidth(column, needed);
}

void TForm1::ShowListFocus(bool focused)
{
    // Changes a single role in a copy of the palette, so the text colour set in CreateProfileList
    // stays.
    QPalette palette = lvProfile->palette();
    palette.setColor(QPalette::WindowText, focused ? kListFocusColor : kSkinNavy);
    lvProfile->setPalette(palette);
}

void TForm1::FormShow()
{
    lvProfile->setFocus();
}

// --- list events ---

void TForm1::lvProfileClick()
{
    const int row = SelectedRow();
    if (row < 0)
        return;
    const TStrList &profiles = m_store.ProfileList;
    // OneLineText flattens the combined text, as the description can have several lines. The
    // status reads like "Photos  ==>  Second disk".
    echoStatus(OneLineText(profiles.GetTokenStr(row, "Name") + QStringLiteral("  ==>  ") +
                           profiles.GetTokenStr(row, "Desc")));
}

void TForm1::lvProfileMouseUp()
{
    // selectionChanged enables the commands even when the selection has just become empty. After a
    // mouse release with no row selected, this disables them again.
    if (SelectedRow() < 0)
        SwitchButtons(false);
}

void TForm1::lvProfileContextPopup(const QPoint &pos)
{
    // Checked before the menu opens, so that a right-click with no row selected shows its entries
    // disabled.
    lvProfileMouseUp();
    PopupMenu1->popup(lvProfile->viewport()->mapToGlobal(pos));
}

bool TForm1::eventFilter(QObject *watched, QEvent *event)
{
    // The base window filters its own surfaces from its creation on, before the list exists.
    if (lvProfile && watched == lvProfile->viewport() &&
        event->type() == QEvent::MouseButtonRelease)
        lvProfileMouseUp();
    if (lvProfile && watched == lvProfile &&
        (event->type() == QEvent::FocusIn || event->type() == QEvent::FocusOut))
        ShowListFocus(event->type() == QEvent::FocusIn);
    // Both branches above only observe. The event always goes on to the base class, whose answer
    // decides whether it is filtered out.
    return TVistaForm::eventFilter(watched, event);
}

// --- window events ---

void TForm1::FormActivate()
{
    // Activating the main window brings a progress display forward, so that it does not stay
    // hidden behind.
    if (m_front)
        m_front->ProgressToFront();
}

void TForm1::changeEvent(QEvent *event)
{
    TVistaForm::changeEvent(event);
    // ActivationChange comes both when the window gains and when it loses activation; the second
    // test keeps only the gain.
    if (event->type() == QEvent::ActivationChange && isActiveWindow())
        FormActivate();
}

void TForm1::closeEvent(QCloseEvent *event)
{
    TVistaForm::closeEvent(event);
    // Running loops see both and unwind; the message loop then ends. A run under way winds up
    // first (its history, statistics and log are written), and the summaries and messages it
    // would show return at once. exit() rather than quit(): it ends every event loop without
    // asking any window to close first, so a window that refuses (the progress window of a
    // running phase, whose close box means Stop) cannot keep a process without a main window
    // holding the Data folder.
    StopFlag = RunFlagOn;
    RequestApplicationTermination();
    QCoreApplication::exit(0);
}

// --- commands ---

void TForm1::sbQuitClick()
{
    // Set ahead of close() so that running loops see the request at once. closeEvent sets it again
    // for a close that does not come through this command.
    StopFlag = RunFlagOn;
    close();
}

void TForm1::sbCreateClick()
{
    const QString title = QStringLiteral("Create New Profile");
    QString name;
    // Row -1 stands for a profile that does not exist yet, so the name is compared with all stored
    // ones. Cancelling this question or the next creates nothing.
    if (!InputLine(title, QStringLiteral("Please input the profile name:"),
                   QStringLiteral(
                       "Note: You should create different profiles for different backup disks."),
                   name, TBarRule::Refuse, std::bind_front(&TForm1::TakenNameNote, this, -1)))
        return;
    QString desc;
    if (!InputText(title, QStringLiteral("Please input the description for the profile:"),
                   QStringLiteral("Max 3 lines"), desc, TBarRule::Refuse))
        return;
    // Line breaks are encoded before the text goes into the record, and EditProfileText decodes
    // those of a description for editing.
    SaveProfileChange([&] { m_store.AddProfile(EncodeLineBreaks(name), EncodeLineBreaks(desc)); });
    // Reached only when the profile was saved; after a failure SaveProfileChange has refreshed the
    // list itself and thrown the error on.
    RefreshProfileList();
}

void TForm1::SaveProfileChange(const std::function<void()> &change)
{
    // Only a FileError causes a reload. Any other exception passes straight through to the caller.
    try {
        change();
    } catch (const FileError &) {
        // A change that is not on disk would be gone at the next start: the list shows what is
        // stored, and the save's error goes on to the error trap. A stored list that cannot be
        // read either shows as empty; its own error would only hide the first one.
        try {
            m_store.LoadProfiles();
        } catch (const FileError &) {
        }
        RefreshProfileList();
        // Throws the first error again, not one from the reload, because the inner handler has
        // already finished with its own.
        throw;
    }
}

void TForm1::mnEdiitProfileNameClick()
{
    const int row = SelectedRow();
    // The row goes into the name check so that a profile does not collide with its own name, and
    // confirming the unchanged name is accepted. With no selection EditProfileText returns before
    // it calls this function.
    EditProfileText("Name", false, [this, row](QString &name) {
        return InputLine(QStringLiteral("Edit Profile Name"),
                         QStringLiteral("Input new profile name:"), name, TBarRule::Refuse,
                         std::bind_front(&TForm1::TakenNameNote, this, row));
    });
}

QString TForm1::TakenNameNote(int row, const QString &entry) const
{
    // The entry is encoded first because names are stored in that form. The given row is left out
    // of the search, and an empty note means the name is free.
    const int other = m_store.ProfileNamed(EncodeLineBreaks(entry), row);
    if (other < 0)
        return QString();
    // Rows count from 0 and the message from 1, so a clash with row 0 is reported as "Profile 1".
    return QStringLiteral("Profile %1 is named \"%2\" already: choose another name (letter case "
                          "does not tell names apart).")
        .arg(other + 1)
        .arg(OneLineText(m_store.ProfileList.GetTokenStr(other, "Name")));
}

void TForm1::mnModifyDescClick()
{
    EditProfileText("Desc", true, [](QString &desc) {
        return InputText(QStringLiteral("Edit Description"),
                         QStringLiteral("Input new description:"), QStringLiteral("Max 3 lines"),
                         desc, TBarRule::Refuse);
    });
}

void TForm1::EditProfileText(const char *token, bool showLineBreaks,
                             const std::function<bool(QString &)> &ask)
{
    // Common path for the name and the description: the caller supplies the token and the
    // question, and reading, encoding, saving and repainting happen here.
    const int row = SelectedRow();
    if (row < 0)
        return;
    const QString stored = m_store.ProfileList.GetTokenStr(row, token);
    // A description is edited with real line breaks; a name is shown just as it is stored.
    QString text = showLineBreaks ? DecodeLineBreaks(stored) : stored;
    if (!ask(text))
        return;
    // Trimmed after encoding, so an answer of blanks only becomes empty and is treated like no
    // change below.
    text = EncodeLineBreaks(text).trimmed();
    // An empty answer keeps what is stored.
    if (text.isEmpty())
        return;
    // Throws when the save fails, so the repaint below is reached only after a success. Repainting
    // is enough because no row is added or removed.
    SaveProfileChange([&] { m_store.UpdateProfileToken(row, token, text); });
    RepaintProfileList();
}

void TForm1::sbEditProfileClick()
{
    const int row = SelectedRow();
    if (row < 0)
        return;
    // The items window stores the profile's new item count itself.
    const auto repaint = qScopeGuard([this] { RepaintProfileList(); });
    // The guard above repaints however this call ends, also when it throws.
    EditProfileItems(m_store, row);
}

void TForm1::mnProfileOptionsClick()
{
    const int row = SelectedRow();
    if (row >= 0)
        EditBackupOptions(m_store, row);
}

void TForm1::mnScheduleClick()
{
    const int row = SelectedRow();
    if (row >= 0)
        EditSchedule(m_store, row, QCoreApplication::applicationDirPath());
    // Repainting reads the schedules from the data folder again, which brings an edited schedule
    // into the list.
    RepaintProfileList();
}

void TForm1::sbDeleteProfileClick()
{
    const int row = SelectedRow();
    if (row < 0)
        return;
    const TStrList &profiles = m_store.ProfileList;
    const QString name = profiles.GetTokenStr(row, "Name");
    const QString desc = OneLineText(profiles.GetTokenStr(row, "Desc"));
    // The first of two questions. Refusing either one returns before the store is touched.
    if (!ShowConfirmDialog(QStringLiteral("Delete Profile?"),
                           name + QStringLiteral("\r\n\r\n\r\n") + desc +
                               QStringLiteral("\r\n\r\n")))
        return;
    if (!ShowVerify(
            QStringLiteral("Delete Confirm"),
            QStringLiteral("All datas (Settings / Histories / Logs) under the profile will be "
                           "deleted!")))
        return;
    // If the deletion cannot be saved, the list is reloaded from what is stored and the error goes
    // on, so the refresh below belongs to the success case.
    SaveProfileChange([&] { m_store.DeleteProfile(row); });
    RefreshProfileList();
}

void TForm1::sbHistoryClick()
{
    const int row = SelectedRow();
    // The engine is passed on as it is and can be null here, unlike in the backup and count
    // commands, which test it first.
    if (row >= 0)
        ShowHistory(m_store, m_log, row, m_engine);
}

void TForm1::sbBackupClick()
{
    if (!m_engine)
        return;
    // The run stores the target folder and the statistics in the profile.
    const auto repaint = qScopeGuard([this] { RepaintProfileList(); });
    const int row = SelectedRow();
    // The row is passed without a test of its own; the engine's answer decides what happens next.
    const BackupEngine::TBackupStatus readiness = m_engine->BackupReadiness(row);
    // A profile that still needs items opens the items window instead. The readiness is not asked
    // again afterwards, so this click starts no backup and the user presses Backup once more.
    if (readiness == BackupEngine::TBackupStatus::AddItems)
        sbEditProfileClick();
    QString folder;
    // The starting value for the history choice, which PickBackupTarget hands on to the
    // confirmation.
    bool useHistory = true;
    // The picker opens only for a ready profile, because the second condition is not evaluated
    // otherwise.
    if (readiness == BackupEngine::TBackupStatus::Ready &&
        PickBackupTarget(row, folder, useHistory))
        m_engine->Backup(row, folder, useHistory);
}

bool TForm1::PickBackupTarget(int row, QString &folder, bool &useHistory)
{
    // The profile's last target, else the last target of any profile, else the home folder: a
    // folder that is gone (a disk not plugged in) is passed over.
    QString start = QDir::homePath();
    // The order of the two candidates is their priority, and the loop stops at the first that is
    // an existing folder. If neither is, the home folder set above remains.
    for (const QString &candidate :
         {m_store.ProfileList.GetTokenStr(row, "LastBackupDir"), m_store.LastTargetDir}) {
        if (!candidate.isEmpty() && QFileInfo(candidate).isDir()) {
            start = candidate;
            break;
        }
    }
    QFileDialog picker(ActiveForm(), QStringLiteral("Select a folder"), start);
    picker.setObjectName(QStringLiteral("FolderPicker"));
    SetDialogWindowFlags(&picker, true);
    picker.setFileMode(QFileDialog::Directory);
    // The remotes rclone knows are offered beside the folders; the row needs Qt's own dialog.
    QStringList remotes;
    QString noRemotes;
    // Remotes are offered only when the listing succeeded and is not empty. Otherwise the
    // platform's own dialog may be used, and the reason for a failed listing is not shown.
    const bool offerRemotes = ListRcloneRemotes(remotes, noRemotes) && !remotes.isEmpty();
    // Not read-only: a new target folder can be made in the picker.
    picker.setOptions(offerRemotes ? QFileDialog::ShowDirsOnly | QFileDialog::DontUseNativeDialog
                                   : QFileDialog::ShowDirsOnly);
    // Declared outside the if because Target() is read after the dialog has closed. Being declared
    // after the picker, it is also destroyed before it, so its reference does not outlive the
    // dialog.
    std::optional<TRemoteTargetChoice> remoteChoice;
    if (offerRemotes)
        remoteChoice.emplace(picker, remotes,
                             m_store.ProfileList.GetTokenStr(row, "LastBackupDir"));
    // The dialog can end in three ways: with a remote, with an accepted folder, or with neither.
    // Only the last leaves `folder` untouched and returns false. remoteChoice is read only on the
    // first, a result that belongs to the remote row.
    const int picked = picker.exec();
    if (picked == TRemoteTargetChoice::RemoteChosen)
        folder = remoteChoice->Target();
    else if (picked == QDialog::Accepted && !picker.selectedFiles().isEmpty())
        folder = picker.selectedFiles().constFirst();
    else
        return false;
    // Remembered before the confirmation, so a target that is picked but then declined is still
    // offered as the starting folder next time.
    m_store.LastTargetDir = folder;
    // The user's answer is the method's result; only a yes lets sbBackupClick start the run.
    return ShowCheckConfirm(QStringLiteral("Backup Confirm"),
                            QStringLiteral("Backup profile (") +
                                m_store.ProfileList.GetTokenStr(row, "Name") +
                                QStringLiteral(") to ") + folder + QStringLiteral(" ?"),
                            QStringLiteral("Using Backup-History to speed up checking for new "
                                           "files."),
                            useHistory);
}

void TForm1::mnCountClick()
{
    // The row is not tested here or in the next two commands. Their menu entries are disabled by
    // SwitchButtons while nothing is selected.
    if (m_engine)
        m_engine->Count(SelectedRow());
}

void TForm1::mnCountforHistoriesClick()
{
    if (m_engine)
        m_engine->CountBackedUp(SelectedRow());
}

void TForm1::mnCheckNewFilesClick()
{
    if (m_engine)
        m_engine->CheckNewFiles(SelectedRow());
}

void TForm1::sbAboutClick()
{
    // The style sheet sets the menu's width once it is polished.
    PopupMenu2->ensurePolished();
    // The button's geometry is relative to the window, so the corner is worked out in window
    // coordinates and mapped to the screen from the window, not from the button.
    const QPoint topLeft = MoreMenuTopLeft(sbAbout->geometry(), PopupMenu2->sizeHint().width());
    PopupMenu2->popup(mapToGlobal(topLeft));
}

void TForm1::mnAboutClick()
{
    const QStringList lines = {QStringLiteral("The Fernhold developers"),
                               QString(),
                               QStringLiteral("Written in September 2013. All rights reserved."),
                               QStringLiteral("Last update: ") + ReleaseDate,
                               QString(),
                               QStringLiteral("Contact: fernhold@example.org"),
                               QStringLiteral("Web site: ") + kHomePage};
    ShowMessageDialog(AppCaption, lines.join(u'\n') + u'\n', true);
}

void TForm1::mnLogsClick()
{
    // The log window is created after this one, so the pointer can still be null.
    if (!m_formLogs)
        return;
    m_formLogs->ShowLogs(this);
}

void TForm1::mnGlobalexclusionClick()
{
    // Works on the store as a whole, so no profile has to be selected.
    ShowGlobalExclusions(m_store);
}

void TForm1::mnHomeClick()
{
    OpenURL(kHomePage);
}
