// The main window as the user sees and drives it: the profile rows, the selection rules, the
// column widths kept between runs, the "More" menu and its commands.

#include "core/DataStore.h"
#include "core/FormatSettings.h"
#include "support/RecordingShell.h"
#include "support/TestFiles.h"
#include "ui/AppStyle.h"
#include "ui/MainWindow.h"

#include <QAction>
#include <QApplication>
#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <QSettings>
#include <QTableView>
#include <QTest>
#include <QToolButton>
#include <memory>

namespace
{

// Stored profile lines with fields split by "|": a full row, a nearly empty one, and one with
// blanks around " 12 " and an "x" where a size belongs. The stored order is not the column order:
// "/media/backup" comes before the numbers here but shows in column 9, after the sizes. A change
// here also changes the cells, status text and row positions that the tests expect.
const QStringList kProfiles = {
    "0|Docs|line1$!line2|1|3|2013-09-20|2|0|/media/backup|1234567|1536|1023|0|",
    "0|a$!b$! c$!d||2|0||2|0||",
    "0|Photos|  |3|12|0|2|0|/media/disk| 12 |x|1099511627776|2199023255552|",
};

// Object names of the buttons that need a selected profile. Two tests walk this list, one
// expecting the buttons disabled with an empty store, the other expecting them to follow the
// selection.
const QStringList kProfileCommands = {"sbEditProfile", "sbDeleteProfile", "sbBackup", "sbHistory"};

} // namespace

// init() supplies an empty program folder and a recorder in place of the desktop shell. Each test
// then calls open(), which writes the wanted files and builds a store and a window over them, and
// drives the window through its real widgets, found by object name. cleanup() takes the window
// down before the things it works on.
class TestMainWindow : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void rowsShowTheStoredProfiles_data();
    void rowsShowTheStoredProfiles();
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

private:
    // A main window over a program folder holding `profiles` and `config` lines.
    TForm1 &open(const QStringList &profiles, const QByteArray &config = QByteArray());
    // The name must be one the window has: findChild() gives null for an unknown one, and the
    // callers use the result at once.
    QToolButton *button(const QString &name) const;
    QTableView *list() const;
    QString cell(int row, int column) const;
    void clickRow(int row);

    // The folder, store and window are declared in the order they depend on each other, so even
    // plain destruction would take the window down first and the folder last.
    std::unique_ptr<TestFolder> m_folder;
    std::unique_ptr<DataStore> m_store;
    std::unique_ptr<TForm1> m_form;
    TRecordingShell m_shell;
};

void TestMainWindow::initTestCase()
{
    ApplyAppStyle(*qApp);
    // Default format settings are installed before any window exists, because the expected cells,
    // such as "1,234,567" and "1.5 KB", are written in that format.
    SetFormatSettings(TFormatSettings());
}

void TestMainWindow::init()
{
    m_folder = std::make_unique<TestFolder>();
    // Assigning a new recorder drops the calls of the previous test, while the member keeps the
    // address handed to SetShellHandOff().
    m_shell = TRecordingShell();
    SetShellHandOff(&m_shell);
}

void TestMainWindow::cleanup()
{
    // The window goes first. It writes the column widths to Data/Config.ini as it is destroyed, as
    // closingWritesTheColumnWidths() shows, so the store and the folder must still be there.
    m_form.reset();
    m_store.reset();
    m_folder.reset();
    SetShellHandOff(nullptr);
}

TForm1 &TestMainWindow::open(const QStringList &profiles, const QByteArray &config)
{
    // With an empty list no Profile.txt is written at all, so the window meets a folder without
    // the file rather than with an empty one. The files must be in place before the store and
    // window are built.
    if (!profiles.isEmpty())
        m_folder->write("Data/Profile.txt", utf16File(profiles));
    if (!config.isEmpty())
        m_folder->write("Data/Config.ini", config);
    m_store = std::make_unique<DataStore>(m_folder->path());
    m_form = std::make_unique<TForm1>(*m_store);
    m_form->show();
    // Only a warning: QVERIFY expands to a plain return, which would not compile in a function
    // that returns a reference.
    if (!QTest::qWaitForWindowExposed(m_form.get()))
        qWarning("The main window was not exposed.");
    return *m_form;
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
    // visualRect() answers in viewport coordinates, so the click has to go to the viewport and not
    // to the table itself. The point is the middle of the name cell.
    const QRect rect = list()->visualRect(list()->model()->index(row, 1));
    QTest::mouseClick(list()->viewport(), Qt::LeftButton, {}, rect.center());
}

void TestMainWindow::rowsShowTheStoredProfiles_data()
{
    QTest::addColumn<int>("row");
    QTest::addColumn<QStringList>("cells");
    // Stored 1536 shows as "1.5 KB" (1536 / 1024), while 1023 is still below one KB and stays in
    // bytes.
    QTest::newRow("backed up")
        << 0 << QStringList{" 1",        "Docs",   "line1\nline2", "3",       "2013-09-20",
                            "1,234,567", "1.5 KB", "1,023 Bytes",  "0 Bytes", "/media/backup",
                            ""};
    // The blank after the second "$!" is gone, and the third "$!" stays as plain text. The stored
    // item count 0 shows as an empty cell, and so do the size fields that the line lacks.
    QTest::newRow("first two markers shown as line breaks")
        << 1 << QStringList{" 2", "a\nb\nc$!d", "", "", "", "", "", "", "", "", ""};
    // " 12 " is read as 12 and "x" counts as 0, hence "0 Bytes". A stored date of "0" shows as
    // empty. 1099511627776 is 1024 to the fourth power, so "1 TB".
    QTest::newRow("blanks around numbers, text that is no number")
        << 2 << QStringList{" 3",      "Photos", "  ",   "12",          "", "12",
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
    // The whole row is compared as one list, so a column added or lost fails here as well as a
    // wrong text.
    QCOMPARE(shown, cells);
}

void TestMainWindow::onlyTheNameColumnIsBold()
{
    open(kProfiles);
    for (int column = 0; column < list()->model()->columnCount(); ++column) {
        const QVariant font = list()->model()->index(0, column).data(Qt::FontRole);
        // A column that gives no font at all counts as not bold; asking an invalid variant for its
        // font alone would not tell the two cases apart.
        QCOMPARE(font.isValid() && font.value<QFont>().bold(), column == 1);
    }
}

void TestMainWindow::anEmptyListLeavesTheProfileCommandsDisabled()
{
    open({});
    QCOMPARE(list()->model()->rowCount(), 0);
    // The Data folder exists after opening even though this test wrote nothing into it.
    QVERIFY(QFileInfo(m_folder->file("Data")).isDir());
    for (const QString &name : kProfileCommands)
        QVERIFY2(!button(name)->isEnabled(), qPrintable(name));
    // These commands make sense without a profile, so they stay enabled.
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
    // The summary is the name, an arrow and the description, with the stored line break shown as
    // ", ".
    QCOMPARE(m_form->StatusText(), "Docs  ==>  line1, line2");

    // A press below the last row selects nothing, and the release then disables the commands.
    list()->clearSelection();
    // Five pixels above the bottom edge of the viewport. This lies below the third row only as
    // long as the list is taller than its rows.
    const QPoint empty(10, list()->viewport()->height() - 5);
    QTest::mouseClick(list()->viewport(), Qt::LeftButton, {}, empty);
    QCOMPARE(m_form->SelectedRow(), -1);
    for (const QString &name : kProfileCommands)
        QVERIFY2(!button(name)->isEnabled(), qPrintable(name));
    // Losing the selection does not clear the status text; the last summary stays.
    QCOMPARE(m_form->StatusText(), "Docs  ==>  line1, line2");
}

void TestMainWindow::storedColumnWidthsWithinLimitsAreApplied_data()
{
    QTest::addColumn<int>("stored");
    QTest::addColumn<int>("nameWidth");
    QTest::addColumn<int>("descWidth");
    // The accepted range is open at both ends: 51 and 999 are taken, 50 and 1000 are not. A taken
    // 51 still shows as 100, because the column's own minimum raises it. A refused value gives the
    // default widths, 120 and 409. The last row writes -1 to the file, which is below the range.
    QTest::newRow("51") << 51 << 100 << 100;
    QTest::newRow("50") << 50 << 120 << 409;
    QTest::newRow("999") << 999 << 999 << 999;
    QTest::newRow("1000") << 1000 << 120 << 409;
    QTest::newRow("none stored") << -1 << 120 << 409;
}

void TestMainWindow::storedColumnWidthsWithinLimitsAreApplied()
{
    QFETCH(int, stored);
    QFETCH(int, nameWidth);
    QFETCH(int, descWidth);
    // A single arg() call fills both %1 marks, so the two columns get the same stored width.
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
    // A request outside a column's limits ends at the nearest limit: 200 becomes 80 for the number
    // column, and for the name column 10 becomes 100 and 2000 becomes 1000. The last column stays
    // at 30 when asked for 100.
    QTest::newRow("number, too wide") << 0 << 200 << 80;
    QTest::newRow("name, too narrow") << 1 << 10 << 100;
    QTest::newRow("name, too wide") << 1 << 2000 << 1000;
    QTest::newRow("items, no limit") << 3 << 500 << 500;
    QTest::newRow("last backup, too wide") << 4 << 300 << 120;
    QTest::newRow("backuped file, no maximum") << 5 << 700 << 700;
    QTest::newRow("empty last column") << 10 << 100 << 30;
}

void TestMainWindow::columnsKeepTheirLimits()
{
    QFETCH(int, column);
    QFETCH(int, asked);
    QFETCH(int, width);
    open(kProfiles);
    // Resized through the header, as a drag of the divider would do; the limit has to be applied
    // by the time this call returns.
    list()->horizontalHeader()->resizeSection(column, asked);
    QCOMPARE(list()->columnWidth(column), width);
}

void TestMainWindow::closingWritesTheColumnWidths()
{
    open(kProfiles);
    list()->horizontalHeader()->resizeSection(1, 230);
    // Destroying the window is what writes the widths. The file is then read with a separate
    // QSettings, so the values come from disk. The description column was not touched and is
    // written with its default, 409.
    m_form.reset();
    QSettings config(m_folder->file("Data/Config.ini"), QSettings::IniFormat);
    QCOMPARE(config.value("Config/ProfileNameWidth").toInt(), 230);
    QCOMPARE(config.value("Config/ProfileDescWidth").toInt(), 409);
}

void TestMainWindow::moreMenuLinesUpWithItsButton_data()
{
    QTest::addColumn<int>("buttonLeft");
    QTest::addColumn<bool>("rightAligned");
    QTest::newRow("designed place") << 715 << true;
    // 100 is the smallest left position at which the menu still lines up with the right edge of
    // the button; at 99 it lines up on the left instead.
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
    QTest::mouseClick(more, Qt::LeftButton);
    auto *menu = m_form->findChild<QMenu *>("PopupMenu2");
    QTRY_VERIFY(menu->isVisible());
    // The menu is a window of its own with geometry in screen coordinates, so the button's
    // rectangle is mapped to the screen before the two are compared.
    const QRect buttonRect(more->mapToGlobal(QPoint(0, 0)), more->size());
    if (rightAligned)
        QCOMPARE(menu->geometry().right(), buttonRect.right());
    else
        QCOMPARE(menu->geometry().left(), buttonRect.left());
    // QRect::bottom() is the last row inside the rectangle, so +3 leaves two free rows. With a
    // button from 10 to 29, the menu starts at 32 and rows 30 and 31 stay free.
    QCOMPARE(menu->geometry().top(), buttonRect.bottom() + 3);
    menu->hide();
}

void TestMainWindow::homeOpensTheWebSite()
{
    open({});
    m_form->findChild<QAction *>("mnHome")->trigger();
    // The whole list is compared, so a second call to the shell would fail too.
    QCOMPARE(m_shell.calls, QStringList{"open https://www.example.org/fernhold/"});
}

// The test class with its Q_OBJECT lives in this .cpp, so the moc output has to be included after
// it; without it the link fails.
QTEST_MAIN(TestMainWindow)
#include "tst_mainwindow.moc"
