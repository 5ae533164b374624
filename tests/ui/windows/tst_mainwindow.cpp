// The main window as the user sees and drives it: the profile rows, the selection rules, the
// column widths kept between runs, the "More" menu and its commands.

#include "app/AppStyle.h"
#include "app/DesktopProgram.h"
#include "core/DataStore.h"
#include "core/FileError.h"
#include "core/FormatSettings.h"
#include "core/Schedules.h"
#include "core/TextHelpers.h"
#include "logs/LogBuffer.h"
#include "support/DialogSteps.h"
#include "support/NamedCommands.h"
#include "support/RecordingShell.h"
#include "support/SmallDisk.h"
#include "support/TestFiles.h"
#include "ui/dialogs/BackupOptionsDialog.h"
#include "ui/dialogs/TextViewer.h"
#include "ui/models/ProfileListModel.h"
#include "ui/widgets/ScreenFit.h"
#include "ui/windows/ExclusionsWindow.h"
#include "ui/windows/HistoryWindow.h"
#include "ui/windows/ItemsWindow.h"
#include "ui/windows/LogsWindow.h"
#include "ui/windows/MainWindow.h"

#include <QAction>
#include <QApplication>
#include <QFileDialog>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QSettings>
#include <QTableView>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <memory>

namespace
{

// Fields as the tests read them: name at 1, description at 2, IDKey at 3, item count at 4, last
// backup date at 5, last target at 8, then the file count and three sizes. "$!" stands for a line
// break within a field. The second and third records hold the odd cases: empty fields, extra
// markers, blanks and text where a number belongs.
const QStringList kProfiles = {
    "0|Docs|line1$!line2|1|3|2013-09-20|2|0|/media/backup|1234567|1536|1023|0|",
    "0|a$!b$! c$!d||2|0||2|0||",
    "0|Photos|  |3|12|0|2|0|/media/disk| 12 |x|1099511627776|2199023255552|",
};

// Object names of the tool buttons that are enabled only while a profile is selected.
const QStringList kProfileCommands = {"sbEditProfile", "sbDeleteProfile", "sbBackup", "sbHistory"};

// A desktop program whose one profile "Docs" backs up `source` and last went to `lastTarget`.
std::unique_ptr<TDesktopProgram> ProgramWithOneProfile(TestFolder &folder, const QString &source,
                                                       const QString &lastTarget = QString())
{
    // Both files are written anew at each call, but Config.ini is left alone. A test can therefore
    // start a second program over the same folder and find the settings of the first run with a
    // fresh profile record. The profile's IDKey is 1, hence P-0001.txt.
    folder.write("Data/Profile.txt", utf16File({"0|Docs||1|1||2|0|" + lastTarget + "|"}));
    folder.write("Data/P-0001.txt", utf16File({source + "|0||1||"}));
    auto program = std::make_unique<TDesktopProgram>(folder.path());
    program->Form1().show();
    if (!QTest::qWaitForWindowActive(&program->Form1()))
        qWarning("The main window did not become active.");
    return program;
}

// Opens `window` of `program` from its main window as a user does (the profile chosen), runs
// `step` on it and closes it; "logs left open" stays open until the program ends.
void WithWindowOpen(TDesktopProgram &program, const QString &window,
                    const std::function<void(QWidget *)> &step)
{
    // QVERIFY returns from the function it stands in, so a failure here ends this helper and is
    // recorded, while the calling test runs on to its next check.
    TForm1 &form = program.Form1();
    form.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&form));
    // The commands for items, history and the like need a selected profile; without one they are
    // disabled and trigger() would do nothing.
    form.findChild<QTableView *>("lvProfile")->selectRow(0);
    // The Logs window is not modal: trigger() returns with it open, so the step runs right after
    // and not from an answer set up beforehand.
    if (window.startsWith("logs")) {
        form.findChild<QAction *>("mnLogs")->trigger();
        step(&program.FormLogs());
        if (window == "logs")
            program.FormLogs().close();
        return;
    }
    if (window == "new files") {
        // The check's viewer comes back modally once the check is done, not always active.
        QTimer poll;
        // trigger() below does not return until the viewer is closed, so the step has to run from
        // a timer inside that wait. A viewer that is missing, hidden or not yet modal belongs to a
        // check still going on and is left for the next tick.
        QObject::connect(&poll, &QTimer::timeout, [&] {
            TFormTextBox *viewer = CurrentTextBox();
            if (!viewer || !viewer->isVisible() || !viewer->isModal())
                return;
            // Stopped before the step, which may process events itself and would otherwise be
            // entered a second time.
            poll.stop();
            step(viewer);
            viewer->close();
        });
        poll.start(10);
        form.findChild<QAction *>("mnCheckNewFiles")->trigger();
        // A timer still running means that the viewer never came up modally and the step never
        // ran.
        QVERIFY(!poll.isActive());
        return;
    }
    const QMap<QString, const char *> commands = {{"items", "acEditProfile"},
                                                  {"history", "acHistory"},
                                                  {"exclusions", "mnGlobalexclusion"},
                                                  {"progress", "mnCount"}};
    // These windows are modal and block trigger(), so the step and the closing are handed over
    // before the command starts.
    ModalAnswer answer({[&](QWidget *opened) {
        step(opened);
        opened->close();
    }});
    form.findChild<QAction *>(commands.value(window))->trigger();
    QVERIFY(answer.Done());
}

} // namespace

// Two ways to start: open() builds store, log and window separately for tests of the window alone,
// and ProgramWithOneProfile() builds the whole program for tests that need its other windows or
// several runs. Both work in m_folder, which is new for each test or data row, while m_dataHome
// and m_shell last for the whole class.
class TestMainWindow : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void rowsShowTheStoredProfiles_data();
    void rowsShowTheStoredProfiles();
    void aScheduledProfileShowsItsNextRun();
    void onlyTheNameColumnIsBold();
    void anEmptyListLeavesTheProfileCommandsDisabled();
    void selectingAProfileEnablesItsCommandsAndShowsItsSummary();
    void storedColumnWidthsWithinLimitsAreApplied_data();
    void storedColumnWidthsWithinLimitsAreApplied();
    void columnsKeepTheirLimits_data();
    void columnsKeepTheirLimits();
    void closingWritesTheColumnWidths();
    void moreMenuLinesUpWithItsButton_data();
    void moreMenuLinesUpWithItsButton();
    void homeOpensTheWebSite();
    void createAddsAProfileAtTheBottom_data();
    void createAddsAProfileAtTheBottom();
    void renamingAndDescribingChangeTheSelectedProfile();
    void aNameAnotherProfileHasIsRefused_data();
    void aNameAnotherProfileHasIsRefused();
    void commandsOpenTheirWindows_data();
    void commandsOpenTheirWindows();
    void deletingAfterConfirmAndCodeMovesTheFilesToTheTrash_data();
    void deletingAfterConfirmAndCodeMovesTheFilesToTheTrash();
    void keysRunTheCommands_data();
    void keysRunTheCommands();
    void theMoreButtonKeepsItsPlaceAtTheRightEnd();
    void toolButtonsAndMenuEntriesNameTheirKeys_data();
    void toolButtonsAndMenuEntriesNameTheirKeys();
    void aRenameThatCannotBeSavedShowsTheStoredName();
    void theNameColumnFitsTheNamesInTheFontInUse();
    void theTargetPickerStartsAtTheLastTarget_data();
    void theTargetPickerStartsAtTheLastTarget();
    void theMainWindowOpensWhereItWasClosed();
    void everyWindowOpensWhereItWasClosed_data();
    void everyWindowOpensWhereItWasClosed();

private:
    // A main window over a program folder holding `profiles` and `config` lines.
    TForm1 &open(const QStringList &profiles, const QByteArray &config = QByteArray());
    // Null when no tool button has that name; commandsOpenTheirWindows uses this to tell buttons
    // from menu actions.
    QToolButton *button(const QString &name) const;
    QTableView *list() const;
    // The display text the model gives, not what is painted, so a text cut short by a narrow
    // column still compares whole.
    QString cell(int row, int column) const;
    void clickRow(int row);

    // Reads the file from disk at each call, so it shows what has been saved and not what the
    // store holds in memory.
    QString profileFile() const;

    std::unique_ptr<TestFolder> m_folder;
    TestFolder m_dataHome;
    std::unique_ptr<DataStore> m_store;
    std::unique_ptr<LogBuffer> m_log;
    std::unique_ptr<TForm1> m_form;
    TRecordingShell m_shell;
};

void TestMainWindow::initTestCase()
{
    // Style and format settings are set once, before any window exists. The expected texts, such
    // as "1,234,567" and "1.5 KB", are written for default-constructed format settings.
    ApplyAppStyle(*qApp);
    SetFormatSettings(TFormatSettings());
    // Deleted profiles go to this trash, not the user's.
    qputenv("XDG_DATA_HOME", QFile::encodeName(m_dataHome.path()));
}

void TestMainWindow::init()
{
    m_folder = std::make_unique<TestFolder>();
    // Assigning a new recorder drops the calls of the test before; the address handed over stays
    // the same.
    m_shell = TRecordingShell();
    SetShellHandOff(&m_shell);
}

void TestMainWindow::cleanup()
{
    // The window goes first, as it was built on the store and the log. The shell hand-off is
    // withdrawn only after the window is gone, so nothing the window does while closing gets past
    // the recorder.
    m_form.reset();
    m_log.reset();
    m_store.reset();
    m_folder.reset();
    SetShellHandOff(nullptr);
}

TForm1 &TestMainWindow::open(const QStringList &profiles, const QByteArray &config)
{
    // An empty list or an empty config writes no file at all, so open({}) is a first start in a
    // folder without data. What is written has to be there before the store and the window are
    // made.
    if (!profiles.isEmpty())
        m_folder->write("Data/Profile.txt", utf16File(profiles));
    if (!config.isEmpty())
        m_folder->write("Data/Config.ini", config);
    m_store = std::make_unique<DataStore>(m_folder->path());
    m_log = std::make_unique<LogBuffer>(m_store->LogsFileName);
    m_form = std::make_unique<TForm1>(*m_store, *m_log);
    m_form->show();
    if (!QTest::qWaitForWindowExposed(m_form.get()))
        qWarning("The main window was not exposed.");
    return *m_form;
}

QString TestMainWindow::profileFile() const
{
    return BytesToText(readBytes(m_folder->file("Data/Profile.txt")));
}

QToolButton *TestMainWindow::button(const QString &name) const
{
    return m_form->findChild<QToolButton *>(name);
}

QTableView *TestMainWindow::list() const
{
    return m_form->findChild<QTableView *>("lvProfile");
}

QString TestMainWindow::cell(int row, int column) const
{
    return list()->model()->index(row, column).data().toString();
}

void TestMainWindow::clickRow(int row)
{
    // visualRect() gives viewport coordinates, so the click goes to the viewport and not to the
    // view, whose origin lies outside the headers. Column 1 is the name.
    const QRect rect = list()->visualRect(list()->model()->index(row, 1));
    QTest::mouseClick(list()->viewport(), Qt::LeftButton, {}, rect.center());
}

void TestMainWindow::rowsShowTheStoredProfiles_data()
{
    QTest::addColumn<int>("row");
    QTest::addColumn<QStringList>("cells");
    // 1536 is 1.5 times 1024, hence "1.5 KB", while 1023 stays in bytes. The sixth cell, the next
    // backup, is blank because no schedule exists, and the twelfth column has no text.
    QTest::newRow("backed up") << 0
                               << QStringList{" 1",          "Docs",    "line1\nline2",  "3",
                                              "2013-09-20",  "",        "1,234,567",     "1.5 KB",
                                              "1,023 Bytes", "0 Bytes", "/media/backup", ""};
    // An item count of 0 and empty date, count and size fields all give blank cells and not zeros.
    // The blank that follows the second marker is not shown, and the third marker stays as it is
    // typed.
    QTest::newRow("first two markers shown as line breaks")
        << 1 << QStringList{" 2", "a\nb\nc$!d", "", "", "", "", "", "", "", "", "", ""};
    // " 12 " is read as 12 and "x" as 0, while the description keeps its two blanks. 1099511627776
    // is 1024 to the fourth power, hence "1 TB". A date stored as "0" shows as blank.
    QTest::newRow("blanks around numbers, text that is no number")
        << 2 << QStringList{" 3",      "Photos", "  ",   "12",          "", "", "12",
                            "0 Bytes", "1 TB",   "2 TB", "/media/disk", ""};
}

void TestMainWindow::rowsShowTheStoredProfiles()
{
    QFETCH(int, row);
    QFETCH(QStringList, cells);
    open(kProfiles);
    QStringList shown;
    for (int column = 0; column < list()->model()->columnCount(); ++column)
        shown << cell(row, column);
    QCOMPARE(shown, cells);
}

void TestMainWindow::aScheduledProfileShowsItsNextRun()
{
    TestFolder config;
    // The schedule units are written below a folder of the test, not into the user's own
    // configuration.
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(config.path()));
    // A failing QCOMPARE returns at once, so the variable is unset by a guard. The guard is
    // declared after the folder and therefore runs before the folder is removed.
    const auto restore = qScopeGuard([] { qunsetenv("XDG_CONFIG_HOME"); });
    open(kProfiles);
    const QString idKey = m_store->ProfileList.GetTokenStr(2, "IDKey");
    // Day 3 is Wednesday, counted as QDate::dayOfWeek() does, with Monday as 1.
    const TSchedule weekly{TSchedule::TPeriod::Weekly, 3, QTime(21, 45)};
    WriteScheduleUnits(idKey, "Photos", weekly,
                       ScheduledBackupCommand("/usr/bin/fernhold-cli", m_store->DataFolder(), idKey,
                                              "/media/disk"));

    // As after the schedule dialog, or a run.
    m_form->RepaintProfileList();

    QCOMPARE(list()->model()->headerData(TProfileListModel::colNextBackup, Qt::Horizontal),
             "Next Backup");
    const QString shown = cell(2, TProfileListModel::colNextBackup);
    // Parsing with the exact format checks the layout of the text as well: anything else gives an
    // invalid date.
    const QDateTime next = QDateTime::fromString(shown, "yyyy-MM-dd HH:mm");
    QVERIFY2(next.isValid(), qPrintable(shown));
    QCOMPARE(next.date().dayOfWeek(), 3);
    QCOMPARE(next.time(), QTime(21, 45));
    QVERIFY(next > QDateTime::currentDateTime());
    // A weekly run is at most seven days off. On a Wednesday at 22:00 the next one is a week later
    // at 21:45, which is 6 days, 23 hours and 45 minutes away.
    QVERIFY(next <= QDateTime::currentDateTime().addDays(7));
    // The first profile has no schedule, so its cell must stay blank though another row has one.
    QCOMPARE(cell(0, TProfileListModel::colNextBackup), QString());
}

void TestMainWindow::onlyTheNameColumnIsBold()
{
    open(kProfiles);
    for (int column = 0; column < list()->model()->columnCount(); ++column) {
        const QVariant font = list()->model()->index(0, column).data(Qt::FontRole);
        // A column may give no font at all; the invalid value counts as not bold.
        QCOMPARE(font.isValid() && font.value<QFont>().bold(), column == 1);
    }
}

void TestMainWindow::anEmptyListLeavesTheProfileCommandsDisabled()
{
    open({});
    QCOMPARE(list()->model()->rowCount(), 0);
    // open({}) wrote nothing, so the data folder is expected to come from the start-up itself.
    QVERIFY(QFileInfo(m_folder->file("Data")).isDir());
    for (const QString &name : kProfileCommands)
        QVERIFY2(!button(name)->isEnabled(), qPrintable(name));
    for (const char *name : {"sbQuit", "sbCreate", "sbAbout"})
        QVERIFY2(button(name)->isEnabled(), name);
    for (QAction *entry : m_form->findChild<QMenu *>("PopupMenu1")->actions())
        QVERIFY(!entry->isEnabled());
}

void TestMainWindow::selectingAProfileEnablesItsCommandsAndShowsItsSummary()
{
    open(kProfiles);
    clickRow(0);
    QCOMPARE(m_form->SelectedRow(), 0);
    for (const QString &name : kProfileCommands)
        QVERIFY2(button(name)->isEnabled(), qPrintable(name));
    QCOMPARE(m_form->StatusText(), "Docs  ==>  line1, line2");

    // A press below the last row selects nothing, and the release then disables the commands.
    list()->clearSelection();
    // Near the lower edge of the viewport, which the three rows do not reach.
    const QPoint empty(10, list()->viewport()->height() - 5);
    QTest::mouseClick(list()->viewport(), Qt::LeftButton, {}, empty);
    QCOMPARE(m_form->SelectedRow(), -1);
    for (const QString &name : kProfileCommands)
        QVERIFY2(!button(name)->isEnabled(), qPrintable(name));
    // Losing the selection disables the commands but does not clear the status line, which keeps
    // the profile chosen last.
    QCOMPARE(m_form->StatusText(), "Docs  ==>  line1, line2");
}

void TestMainWindow::storedColumnWidthsWithinLimitsAreApplied_data()
{
    QTest::addColumn<int>("stored");
    QTest::addColumn<int>("nameWidth");
    QTest::addColumn<int>("descWidth");
    // A stored width counts only above 50 and below 1000. 51 is accepted, but the column's own
    // minimum then raises it to 100; 50 and 1000 are refused and give the defaults 120 and 409.
    QTest::newRow("51") << 51 << 100 << 100;
    QTest::newRow("50") << 50 << 120 << 409;
    QTest::newRow("999") << 999 << 999 << 999;
    QTest::newRow("1000") << 1000 << 120 << 409;
    // The -1 is written to the file like the other values and is refused as out of range.
    QTest::newRow("none stored") << -1 << 120 << 409;
}

void TestMainWindow::storedColumnWidthsWithinLimitsAreApplied()
{
    QFETCH(int, stored);
    QFETCH(int, nameWidth);
    QFETCH(int, descWidth);
    // Both keys get the same number, as arg() replaces every %1.
    open(kProfiles, QStringLiteral("[Config]\nProfileNameWidth=%1\nProfileDescWidth=%1\n")
                        .arg(stored)
                        .toUtf8());
    QCOMPARE(list()->columnWidth(1), nameWidth);
    QCOMPARE(list()->columnWidth(2), descWidth);
}

void TestMainWindow::columnsKeepTheirLimits_data()
{
    QTest::addColumn<int>("column");
    QTest::addColumn<int>("asked");
    QTest::addColumn<int>("width");
    // The number column goes up to 80, the name from 100 to 1000, and the empty last column comes
    // back to 30 when 100 is asked. Columns 3 and 6 take what they are given.
    QTest::newRow("number, too wide") << 0 << 200 << 80;
    QTest::newRow("name, too narrow") << 1 << 10 << 100;
    QTest::newRow("name, too wide") << 1 << 2000 << 1000;
    QTest::newRow("items, no limit") << 3 << 500 << 500;
    QTest::newRow("last backup, too wide") << 4 << 300 << 120;
    QTest::newRow("next backup, too narrow") << 5 << 50 << 100;
    QTest::newRow("backuped file, no maximum") << 6 << 700 << 700;
    QTest::newRow("empty last column") << 11 << 100 << 30;
}

void TestMainWindow::columnsKeepTheirLimits()
{
    QFETCH(int, column);
    QFETCH(int, asked);
    QFETCH(int, width);
    open(kProfiles);
    // Resized through the header, as a drag with the mouse does, so the limits have to act on the
    // header's own resizing.
    list()->horizontalHeader()->resizeSection(column, asked);
    QCOMPARE(list()->columnWidth(column), width);
}

void TestMainWindow::closingWritesTheColumnWidths()
{
    open(kProfiles);
    list()->horizontalHeader()->resizeSection(1, 230);
    // Destroying the window is what writes the widths here, so the file is read only afterwards.
    // The description column was not touched and is stored with its default of 409.
    m_form.reset();
    QSettings config(m_folder->file("Data/Config.ini"), QSettings::IniFormat);
    QCOMPARE(config.value("Config/ProfileNameWidth").toInt(), 230);
    QCOMPARE(config.value("Config/ProfileDescWidth").toInt(), 409);
}

void TestMainWindow::moreMenuLinesUpWithItsButton_data()
{
    QTest::addColumn<int>("buttonLeft");
    QTest::addColumn<bool>("rightAligned");
    // The rule turns at 100: from there on the menu ends flush with the button's right edge, and
    // at 99 it begins flush with the left edge, where a wide menu would otherwise run off the
    // window.
    QTest::newRow("designed place") << 715 << true;
    QTest::newRow("at 100") << 100 << true;
    QTest::newRow("near the left edge") << 99 << false;
}

void TestMainWindow::moreMenuLinesUpWithItsButton()
{
    QFETCH(int, buttonLeft);
    QFETCH(bool, rightAligned);
    open(kProfiles);
    QToolButton *more = button("sbAbout");
    more->move(buttonLeft, more->y());
    // The button in the middle of the screen: room for the menu on either side of it.
    m_form->move(400 - buttonLeft, m_form->y());
    QTest::mouseClick(more, Qt::LeftButton);
    auto *menu = m_form->findChild<QMenu *>("PopupMenu2");
    // The click returns without waiting for the menu, so its appearing is polled for.
    QTRY_VERIFY(menu->isVisible());
    const QRect buttonRect(more->mapToGlobal(QPoint(0, 0)), more->size());
    if (rightAligned)
        QCOMPARE(menu->geometry().right(), buttonRect.right());
    else
        QCOMPARE(menu->geometry().left(), buttonRect.left());
    // QRect::bottom() is the last row inside the rectangle, so + 3 leaves two free pixel rows
    // between button and menu.
    QCOMPARE(menu->geometry().top(), buttonRect.bottom() + 3);
    menu->hide();
}

void TestMainWindow::homeOpensTheWebSite()
{
    open({});
    m_form->findChild<QAction *>("mnHome")->trigger();
    // The recorder notes the request in place of a browser being started.
    QCOMPARE(m_shell.calls, QStringList{"open https://www.example.org/fernhold/"});
}

void TestMainWindow::createAddsAProfileAtTheBottom_data()
{
    QTest::addColumn<QList<ModalAnswer::Step>>("answers");
    QTest::addColumn<QStringList>("profiles");
    QTest::addColumn<int>("profileId");
    // The new IDKey is the stored ProfileID plus one: 3 gives 4, though the only profile there has
    // IDKey 1. Blanks around the typed name go, and a line break in the description is stored as
    // "$!".
    QTest::newRow("empty description") << QList<ModalAnswer::Step>{Enter("  Work  "), Enter("")}
                                       << QStringList{kProfiles[0], "0|Work||4|0||2|0|"} << 4;
    QTest::newRow("two-line description")
        << QList<ModalAnswer::Step>{Enter("Home"), Enter("Letters\nPhotos")}
        << QStringList{kProfiles[0], "0|Home|Letters$!Photos|4|0||2|0|"} << 4;
    // Cancelling either dialog must leave both the list and the counter alone, so no number is
    // used up.
    QTest::newRow("name cancelled")
        << QList<ModalAnswer::Step>{PressButton("btCancel")} << QStringList{kProfiles[0]} << 3;
    QTest::newRow("description cancelled")
        << QList<ModalAnswer::Step>{Enter("Work"), PressButton("btCancel")}
        << QStringList{kProfiles[0]} << 3;
}

void TestMainWindow::createAddsAProfileAtTheBottom()
{
    QFETCH(QList<ModalAnswer::Step>, answers);
    QFETCH(QStringList, profiles);
    QFETCH(int, profileId);
    open({kProfiles[0]}, "[Config]\nProfileID=3\n");
    // One step for each dialog, in the order they open: the name, then the description.
    ModalAnswer answer(answers);
    QTest::mouseClick(button("sbCreate"), Qt::LeftButton);
    QVERIFY(answer.Done());
    QCOMPARE(m_store->ProfileList.Lines(), profiles);
    QCOMPARE(list()->model()->rowCount(), profiles.size());
    QCOMPARE(m_form->SelectedRow(), -1);
    // The window is still open here, so the counter has to be in the file as soon as the profile
    // is made and not only after closing.
    QSettings config(m_folder->file("Data/Config.ini"), QSettings::IniFormat);
    QCOMPARE(config.value("Config/ProfileID").toInt(), profileId);
}

void TestMainWindow::renamingAndDescribingChangeTheSelectedProfile()
{
    open(kProfiles);
    clickRow(1);
    // The two commands share one list of answers: renaming takes the first, describing the second.
    ModalAnswer answer({Enter("Letters"), Enter("a\nb")});
    m_form->findChild<QAction *>("mnEdiitProfileName")->trigger();
    m_form->findChild<QAction *>("mnModifyDesc")->trigger();
    QVERIFY(answer.Done());
    QCOMPARE(m_store->ProfileList[1], "0|Letters|a$!b|2|0||2|0||");
    // The changed line must be on disk already, while the window is open, with its CR LF ending
    // and the other fields as they were.
    QVERIFY(profileFile().contains("0|Letters|a$!b|2|0||2|0||\r\n"));
    QCOMPARE(cell(1, 1), "Letters");
    QCOMPARE(cell(1, 2), "a\nb");
    // The row is clicked again before the status line is read, so that the text is made from the
    // changed profile.
    clickRow(1);
    QCOMPARE(m_form->StatusText(), "Letters  ==>  a, b");
}

void TestMainWindow::aNameAnotherProfileHasIsRefused_data()
{
    QTest::addColumn<int>("row"); // the profile renamed; -1: a new profile
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("refusal"); // empty: the name is taken
    // The note counts profiles from 1, so row 0 is "Profile 1" and row 2 is "Profile 3".
    const QString docsTaken = "Profile 1 is named \"Docs\" already: choose another name (letter "
                              "case does not tell names apart).";
    QTest::newRow("create: another's name") << -1 << "Docs" << docsTaken;
    QTest::newRow("create: in other letter case") << -1 << "  dOCS " << docsTaken;
    QTest::newRow("create: a name of its own") << -1 << "Docs 2"
                                               << "";
    QTest::newRow("rename: another's name")
        << 0 << "PHOTOS"
        << "Profile 3 is named \"Photos\" already: choose another name (letter case does not "
           "tell names apart).";
    // A profile's own name does not count against it, or changing only the letter case would be
    // refused.
    QTest::newRow("rename: its own name in other letter case") << 0 << "DOCS"
                                                               << "";
    QTest::newRow("rename: beyond a to z, case tells apart") << 2 << "PHOTOS\u00C9"
                                                             << "";
}

void TestMainWindow::aNameAnotherProfileHasIsRefused()
{
    QFETCH(int, row);
    QFETCH(QString, typed);
    QFETCH(QString, refusal);
    QStringList profiles = kProfiles;
    profiles[1] = "0|Photos\u00E9||2|0||2|0||";
    open(profiles);
    const QByteArray stored = readBytes(m_folder->file("Data/Profile.txt"));
    QString note;
    QList<ModalAnswer::Step> answers{[&](QWidget *dialog) {
        // One step serves both outcomes. An accepted name closes the dialog on OK and leaves the
        // note empty; a refused one leaves it visible, and it has to be cancelled here or the key
        // press below would never return.
        dialog->findChild<QLineEdit *>("Edit1")->setText(typed);
        QTest::mouseClick(dialog->findChild<QPushButton *>("btOK"), Qt::LeftButton);
        // Refused, the dialog stays open and says why.
        if (dialog->isVisible()) {
            note = dialog->findChild<QLabel *>("LabelNote")->text();
            QTest::mouseClick(dialog->findChild<QPushButton *>("btCancel"), Qt::LeftButton);
        }
    }};
    // Only a new profile whose name was accepted goes on to ask for a description.
    if (row < 0 && refusal.isEmpty())
        answers << Enter("");
    ModalAnswer answer(answers);
    if (row < 0) {
        QTest::keyClick(list(), Qt::Key_N, Qt::ControlModifier);
    } else {
        list()->selectRow(row);
        QTest::keyClick(list(), Qt::Key_F2);
    }
    QVERIFY(answer.Done());
    QCOMPARE(note, refusal);
    if (refusal.isEmpty()) {
        // A new profile is appended, so its row is the old count, 3; a renamed one stays in its
        // row. The stored name has lost its outer blanks.
        QCOMPARE(cell(row < 0 ? profiles.size() : row, 1), typed.trimmed());
    } else {
        // A refusal must leave no trace: the list, the bytes of the file and the number of rows
        // are as before.
        QCOMPARE(m_store->ProfileList.Lines(), profiles);
        QCOMPARE(readBytes(m_folder->file("Data/Profile.txt")), stored);
        QCOMPARE(list()->model()->rowCount(), profiles.size());
    }
}

void TestMainWindow::commandsOpenTheirWindows_data()
{
    QTest::addColumn<QString>("command");
    QTest::addColumn<QString>("window");
    // The text of the items column after the window has closed. The profile record says 3, and
    // only the items window changes that.
    QTest::addColumn<QString>("itemsCell");
    QTest::newRow("Edit button") << "sbEditProfile"
                                 << "items"
                                 << "";
    QTest::newRow("double click") << "double click"
                                  << "items"
                                  << "";
    QTest::newRow("Edit Profile") << "mnEditProfile"
                                  << "items"
                                  << "";
    QTest::newRow("Edit Options") << "mnProfileOptions"
                                  << "options"
                                  << "3";
    QTest::newRow("Global Exclusion") << "mnGlobalexclusion"
                                      << "exclusions"
                                      << "3";
    QTest::newRow("History") << "sbHistory"
                             << "history"
                             << "3";
}

void TestMainWindow::commandsOpenTheirWindows()
{
    QFETCH(QString, command);
    QFETCH(QString, window);
    QFETCH(QString, itemsCell);
    open(kProfiles);
    clickRow(0);
    QString opened;
    ModalAnswer answer({[&](QWidget *modal) {
        // Each cast is null for any other class. An unexpected window yields its class name, so
        // the failed comparison tells what opened instead.
        opened = dynamic_cast<TFilesForm *>(modal)           ? "items"
                 : dynamic_cast<TFormSettingBackup *>(modal) ? "options"
                 : dynamic_cast<TFormExclude *>(modal)       ? "exclusions"
                 : dynamic_cast<THistForm *>(modal)          ? "history"
                                                             : modal->metaObject()->className();
        modal->close();
    }});
    // The command is first tried as the double click, then as a tool button and last as an action,
    // since the data names all three kinds in one column.
    if (command == "double click") {
        const QRect rect = list()->visualRect(list()->model()->index(0, 1));
        QTest::mouseDClick(list()->viewport(), Qt::LeftButton, {}, rect.center());
    } else if (QToolButton *pressed = button(command)) {
        QTest::mouseClick(pressed, Qt::LeftButton);
    } else {
        m_form->findChild<QAction *>(command)->trigger();
    }
    QVERIFY(answer.Done());
    QCOMPARE(opened, window);
    // The profile has no item file: the items window leaves it with none.
    QCOMPARE(cell(0, 3), itemsCell);
}

void TestMainWindow::deletingAfterConfirmAndCodeMovesTheFilesToTheTrash_data()
{
    QTest::addColumn<QString>("question");
    QTest::addColumn<bool>("typeCode");
    QTest::addColumn<bool>("deleted");
    // Only a confirmed question leads on to the code, so the second row has no second dialog to
    // answer.
    QTest::newRow("confirmed") << "btOK" << true << true;
    QTest::newRow("question cancelled") << "btCancel" << false << false;
    QTest::newRow("code cancelled") << "btOK" << false << false;
}

void TestMainWindow::deletingAfterConfirmAndCodeMovesTheFilesToTheTrash()
{
    QFETCH(QString, question);
    QFETCH(bool, typeCode);
    QFETCH(bool, deleted);
    // The trash folder lives as long as the test class, so the files of the "confirmed" row would
    // still be there when a cancelled row checks that nothing arrived.
    QDir(m_dataHome.file("Trash")).removeRecursively();
    // The profile's IDKey is 1, which gives both files their number 0001. They are written before
    // the window opens, as files an earlier run left.
    const QString items = m_folder->write("Data/P-0001.txt", utf16File({"/home/|0||1||"}));
    const QString history = m_folder->write("Data/Hist-0001.txt", utf16File({}));
    open({kProfiles[0]});
    clickRow(0);
    TDialogSeen seen;
    QList<ModalAnswer::Step> answers{PressButton(question, &seen)};
    if (question == "btOK")
        answers << (typeCode ? TypeShownCode() : PressButton("btCancel"));
    ModalAnswer answer(answers);
    QTest::mouseClick(button("sbDeleteProfile"), Qt::LeftButton);
    QVERIFY(answer.Done());
    QCOMPARE(seen.Title, "Delete Profile?");
    QCOMPARE(seen.Text, "Docs\r\n\r\n\r\nline1, line2\r\n\r\n");
    QCOMPARE(m_store->ProfileList.Count(), deleted ? 0 : 1);
    QCOMPARE(list()->model()->rowCount(), deleted ? 0 : 1);
    QCOMPARE(QFile::exists(items), !deleted);
    QCOMPARE(QFile::exists(history), !deleted);
    // Trash/files below XDG_DATA_HOME is where the desktop trash keeps the files themselves, here
    // under their old names.
    QCOMPARE(QFile::exists(m_dataHome.file("Trash/files/P-0001.txt")), deleted);
    QCOMPARE(QFile::exists(m_dataHome.file("Trash/files/Hist-0001.txt")), deleted);
    QCOMPARE(profileFile().contains("Docs"), !deleted);
}

void TestMainWindow::keysRunTheCommands_data()
{
    QTest::addColumn<QKeyCombination>("key");
    // How the title of the opened window begins; empty when the key must open nothing.
    QTest::addColumn<QString>("opens");
    QTest::newRow("Enter opens the items") << QKeyCombination(Qt::Key_Return) << "Profile ( Docs";
    QTest::newRow("keypad Enter too") << QKeyCombination(Qt::Key_Enter) << "Profile ( Docs";
    QTest::newRow("F2 renames") << QKeyCombination(Qt::Key_F2) << "Edit Profile Name";
    QTest::newRow("Delete asks first") << QKeyCombination(Qt::Key_Delete) << "Delete Profile?";
    QTest::newRow("Ctrl+N creates") << (Qt::CTRL | Qt::Key_N) << "Create New Profile";
    QTest::newRow("Ctrl+B backs up") << (Qt::CTRL | Qt::Key_B) << "Select a folder";
    QTest::newRow("Ctrl+H shows the history") << (Qt::CTRL | Qt::Key_H) << "Docs : ";
    QTest::newRow("Ctrl+L shows the logs") << (Qt::CTRL | Qt::Key_L) << "Logs";
    QTest::newRow("F1: no help, nothing") << QKeyCombination(Qt::Key_F1) << "";
}

void TestMainWindow::keysRunTheCommands()
{
    QFETCH(QKeyCombination, key);
    QFETCH(QString, opens);
    // The whole program is needed, as the Logs window belongs to it and not to the main window.
    auto program = ProgramWithOneProfile(*m_folder, m_folder->makeFolder("source"));
    TForm1 &form = program->Form1();
    // The list has the focus from the start, and the arrow keys choose the profile.
    QCOMPARE(QApplication::focusWidget(), form.findChild<QTableView *>("lvProfile"));
    // Nothing is selected at the start, so the first press of Down chooses the top row. Without it
    // the keys that need a profile would do nothing.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Down);
    QCOMPARE(form.SelectedRow(), 0);

    QString seen;
    // The Logs window is not modal, and F1 opens nothing, so for these two the answer must stay
    // unused.
    const bool modal = !opens.isEmpty() && opens != "Logs";
    ModalAnswer answer({[&](QWidget *window) {
                           seen = TitleOf(window);
                           window->close();
                       }},
                       modal ? 10000 : 300);
    QTest::keyClick(QApplication::focusWidget(), key.key(), key.keyboardModifiers());
    if (modal) {
        QVERIFY(answer.Done());
    } else {
        // Longer than the 300 given to the answer above, so its time is over when Done() is
        // checked and no modal window can still be taken for a late one.
        QTest::qWait(400);
        QVERIFY(!answer.Done());
        if (program->FormLogs().isVisible())
            seen = program->FormLogs().Caption();
    }
    // Every text starts with the empty string, so the case where nothing may open needs a check of
    // its own.
    QVERIFY2(opens.isEmpty() ? seen.isEmpty() : seen.startsWith(opens), qPrintable(seen));
}

void TestMainWindow::theMoreButtonKeepsItsPlaceAtTheRightEnd()
{
    open({});
    m_form->resize(800, 606);
    // 800 - 715 leaves 85 from the button's left edge to the window's right edge; at a width of
    // 1000 the same 85 give 915.
    QCOMPARE(button("sbAbout")->geometry(), QRect(715, 52, 64, 64));
    m_form->resize(1000, 606);
    QCOMPARE(button("sbAbout")->x(), 915);
}

void TestMainWindow::toolButtonsAndMenuEntriesNameTheirKeys_data()
{
    // For a tool button the tip is the name, the key in brackets and, on a second line, a further
    // hint if there is one; "More" has no key and shows only its name. For a menu entry the name
    // stays empty and the tip column holds just the key.
    QTest::addColumn<QString>("button");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("tip");
    QTest::newRow("Quit") << "sbQuit"
                          << "Quit"
                          << "Quit (Ctrl+Q)";
    QTest::newRow("Create") << "sbCreate"
                            << "Create"
                            << "Create (Ctrl+N)\nOne profile for one backup driver.";
    QTest::newRow("Edit") << "sbEditProfile"
                          << "Edit"
                          << "Edit (Return)";
    QTest::newRow("Delete") << "sbDeleteProfile"
                            << "Delete"
                            << "Delete (Del)";
    QTest::newRow("History") << "sbHistory"
                             << "History"
                             << "History (Ctrl+H)";
    QTest::newRow("Backup") << "sbBackup"
                            << "Backup"
                            << "Backup (Ctrl+B)";
    QTest::newRow("Ediit Name") << "mnEdiitProfileName"
                                << ""
                                << "F2";
    QTest::newRow("Edit Profile") << "mnEditProfile"
                                  << ""
                                  << "Return";
    QTest::newRow("Logs") << "mnLogs"
                          << ""
                          << "Ctrl+L";
    QTest::newRow("More") << "sbAbout"
                          << "More"
                          << "More";
}

void TestMainWindow::toolButtonsAndMenuEntriesNameTheirKeys()
{
    QFETCH(QString, button);
    QFETCH(QString, name);
    QFETCH(QString, tip);
    // The fetched variable hides the member function button() here, so this is the object name.
    const TNamedCommand named = NamedCommand(&open({}), button);
    QCOMPARE(named.Name, name);
    QCOMPARE(named.Tip, tip);
}

void TestMainWindow::aRenameThatCannotBeSavedShowsTheStoredName()
{
    // Mounted over the data folder before open(), so that the profile file itself lies on the
    // small disk.
    SmallDisk disk(256, m_folder->makeFolder("Data"));
    // Without a mounted disk there is nothing to fill, so the test is skipped with the reason and
    // does not fail.
    if (!disk.Mounted())
        QSKIP(qPrintable(disk.Reason()));
    open(kProfiles);
    // Filled only once the window is up: start-up needs room for its files, and it is the rename
    // that has to run out of it.
    QVERIFY(disk.Fill(0));
    clickRow(0);
    ModalAnswer answer({Enter("Letters")});
    // The error goes on to the program's error trap, which shows it in the status line.
    QString error;
    try {
        // The dialog and the saving both run inside keyClick, so an exception from the failed save
        // comes out here.
        QTest::keyClick(list(), Qt::Key_F2);
    } catch (const FileError &failure) {
        error = QString::fromUtf8(failure.what());
    }
    QVERIFY(answer.Done());
    QVERIFY2(error.contains("Profile.txt") && error.contains("No space left on device"),
             qPrintable(error));
    // The name must be the old one in both places: neither the row nor the store may keep a change
    // that is not on disk.
    QCOMPARE(cell(0, 1), "Docs");
    QCOMPARE(m_store->ProfileList.GetTokenStr(0, "Name"), "Docs");
}

void TestMainWindow::theNameColumnFitsTheNamesInTheFontInUse()
{
    const QString longName = "Photographs of the whole family";
    open({"0|" + longName + "||1|0||2|0||"});
    // Measured with the font the model gives for the name cell, which is bold and so wider than
    // the font of the other columns. No width is stored, so the column has to be widened beyond
    // its default wherever this name needs it.
    const QFont font = list()->model()->index(0, 1).data(Qt::FontRole).value<QFont>();
    QVERIFY(list()->columnWidth(1) > QFontMetrics(font).horizontalAdvance(longName));
}

void TestMainWindow::theTargetPickerStartsAtTheLastTarget_data()
{
    QTest::addColumn<bool>("profileTarget");
    QTest::addColumn<bool>("lastChoice");
    // The folder below m_folder where the picker must start. The three rows go down the order of
    // choice, each taking away the source above it.
    QTest::addColumn<QString>("start");
    QTest::newRow("the profile's last target") << true << true << "profile-target";
    QTest::newRow("else the last one chosen") << false << true << "chosen";
    QTest::newRow("else the home folder") << false << false << "home";
}

void TestMainWindow::theTargetPickerStartsAtTheLastTarget()
{
    QFETCH(bool, profileTarget);
    QFETCH(bool, lastChoice);
    QFETCH(QString, start);
    const QString home = m_folder->makeFolder("home");
    // Qt takes the home folder from HOME, so the last row does not depend on the user's own.
    qputenv("HOME", QFile::encodeName(home));
    const QString chosen = m_folder->makeFolder("chosen");
    const QString source = m_folder->makeFolder("source");
    if (lastChoice) {
        // Chosen for the profile the last time, and the profile's record lost it since.
        auto first = ProgramWithOneProfile(*m_folder, source);
        // The first answer picks the folder, and the second cancels the dialog that follows, so no
        // backup runs; the choice has to be remembered all the same.
        ModalAnswer answer({ChooseFolder(chosen), PressButton("btCancel")});
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Down);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_B, Qt::ControlModifier);
        QVERIFY(answer.Done());
    }
    // The folder "unplugged-disk" is named but never made, so a last target that no longer exists
    // has to be passed over and not offered.
    const QString target =
        profileTarget ? m_folder->makeFolder("profile-target") : m_folder->file("unplugged-disk");
    // Writes the profile record anew, with this target in place of the folder chosen in the first
    // run.
    auto program = ProgramWithOneProfile(*m_folder, source, target);
    TDialogSeen seen;
    bool canMakeFolders = false;
    ModalAnswer answer(
        {[&](QWidget *picker) {
             // Qt's own file dialog gives its button this object name; finding it also shows that
             // the picker is that dialog and not one of the desktop.
             auto *newFolder = picker->findChild<QToolButton *>("newFolderButton");
             canMakeFolders = newFolder && newFolder->isVisible() && newFolder->isEnabled();
             const Qt::WindowFlags flags = picker->windowFlags();
             QVERIFY(!(flags & (Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint)));
             // Reads where the picker started into seen and then chooses home just to get on; what
             // is chosen makes no difference to the checks.
             ChooseFolder(home, &seen)(picker);
         },
         PressButton("btCancel")});
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Down);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_B, Qt::ControlModifier);
    QVERIFY(answer.Done());
    QCOMPARE(seen.Title, "Select a folder");
    // Compared in canonical form, as the temporary folder may be reached through a symbolic link.
    QCOMPARE(QFileInfo(seen.Text).canonicalFilePath(),
             QFileInfo(m_folder->file(start)).canonicalFilePath());
    QVERIFY(canMakeFolders);
    qunsetenv("HOME");
}

void TestMainWindow::theMainWindowOpensWhereItWasClosed()
{
    const QRect place(50, 60, 700, 500);
    {
        auto program = ProgramWithOneProfile(*m_folder, m_folder->makeFolder("source"));
        program->Form1().setGeometry(place);
        // The window system may apply a new geometry later, so it is waited for; the program ends
        // with this block and must store the final place.
        QTRY_COMPARE(program->Form1().geometry(), place);
    }
    // Kept for the screen it was on, after the settings older programs know.
    const QString config = QString::fromUtf8(readBytes(m_folder->file("Data/Config.ini")));
    // Checks the order as well as the values: [Config] with ProfileID first, then the places, once
    // under the plain window name and once with the name of the screen.
    QVERIFY2(config.startsWith("[Config]\nProfileID=") &&
                 config.contains("\n[WindowPlaces]\nForm1=") &&
                 config.contains("\nForm1@" + QGuiApplication::primaryScreen()->name() +
                                 "=50,60,700,500\n"),
             qPrintable(config));
    // Only the profile files are rewritten, so the place comes from the Config.ini that the first
    // program left.
    auto program = ProgramWithOneProfile(*m_folder, m_folder->file("source"));
    QCOMPARE(program->Form1().geometry(), place);
}

void TestMainWindow::everyWindowOpensWhereItWasClosed_data()
{
    QTest::addColumn<QString>("window");
    // The window's name as it stands before the @ in its line of Config.ini.
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("centred"); // the first time: centred over the main window, not beside
    QTest::newRow("items") << "items"
                           << "FilesForm" << false;
    QTest::newRow("history") << "history"
                             << "HistForm" << false;
    QTest::newRow("global exclusions") << "exclusions"
                                       << "FormExclude" << false;
    QTest::newRow("logs") << "logs"
                          << "FormLogs" << false;
    QTest::newRow("logs, left open as the program ends") << "logs left open"
                                                         << "FormLogs" << false;
    QTest::newRow("progress") << "progress"
                              << "ProgressForm" << true;
    QTest::newRow("new files (the check's text viewer)") << "new files"
                                                         << "FormTextBox" << true;
}

void TestMainWindow::everyWindowOpensWhereItWasClosed()
{
    QFETCH(QString, window);
    QFETCH(QString, name);
    QFETCH(bool, centred);
    const QString source = m_folder->makeFolder("source");
    const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
    // Taken during the first run and kept outside its block, as both later runs must open the
    // window at this size.
    QSize size;
    {
        auto program = ProgramWithOneProfile(*m_folder, source);
        const QRect main(0, 0, 640, 480);
        program->Form1().setGeometry(main);
        WithWindowOpen(*program, window, [&](QWidget *opened) {
            const QRect frame = opened->frameGeometry();
            // Where the window should stand the first time. Centred, a frame of 400 by 300 over
            // the 640 by 480 main window gives (119, 89); the other windows stand 50 to the right
            // and 50 down.
            const QPoint first =
                centred ? main.topLeft() + QPoint((main.width() - frame.width()) / 2 - 1,
                                                  (main.height() - frame.height()) / 2 - 1)
                        : main.topLeft() + QPoint(50, 50);
            // The wanted place is first fitted into the screen, so the check also holds for a
            // window too large to stand there whole.
            QCOMPARE(frame, FitIntoArea(QRect(first, frame.size()), area));
            size = opened->size();
            opened->move(20, 30);
        });
    }
    // Kept for the next run, for the screen it was on.
    const QString config = m_folder->file("Data/Config.ini");
    const QString screen = QGuiApplication::primaryScreen()->name();
    // The name and the screen go in with a single arg() call, so a percent sign in the screen's
    // name is not taken for a place marker.
    const QString kept =
        QString("%1@%2=20,30,%3,%4\n").arg(name, screen).arg(size.width()).arg(size.height());
    // The line break in front makes sure that a whole line matches, not the end of a longer key.
    QVERIFY2(QString::fromUtf8(readBytes(config)).contains("\n" + kept), qPrintable(kept));
    {
        auto program = ProgramWithOneProfile(*m_folder, source);
        WithWindowOpen(*program, window, [&](QWidget *opened) {
            QCOMPARE(opened->geometry(), QRect(QPoint(20, 30), size));
        });
    }
    // A place off the screen (another screen's, another scale factor's) is brought inside.
    QString text = QString::fromUtf8(readBytes(config));
    // Starts 100 pixels short of the right edge and 400 above the top. The second run must have
    // left the line as it was, or nothing would be replaced; its program has ended by now and
    // cannot write over the edited file.
    text.replace(kept, QString("%1@%2=%3,-400,%4,%5\n")
                           .arg(name, screen)
                           .arg(area.right() - 100)
                           .arg(size.width())
                           .arg(size.height()));
    m_folder->write("Data/Config.ini", text.toUtf8());
    auto program = ProgramWithOneProfile(*m_folder, source);
    WithWindowOpen(*program, window, [&](QWidget *opened) {
        // The whole frame has to be inside the screen, and the window is moved for that, not
        // shrunk.
        QVERIFY(area.contains(opened->frameGeometry()));
        QCOMPARE(opened->size(), size);
    });
}

QTEST_MAIN(TestMainWindow)
#include "tst_mainwindow.moc"
