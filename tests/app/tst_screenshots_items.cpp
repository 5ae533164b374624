// Renders the items window, the backup options and schedule dialogs and the global exclusions
// window with the content a user would have in them, to PNG files for review of the program's look.

#include "app/AppStyle.h"
#include "core/DataStore.h"
#include "core/FormatSettings.h"
#include "support/Screenshots.h"
#include "support/TestFiles.h"
#include "ui/dialogs/BackupOptionsDialog.h"
#include "ui/dialogs/ScheduleDialog.h"
#include "ui/widgets/RadioGroup.h"
#include "ui/windows/ExclusionsWindow.h"
#include "ui/windows/ItemsWindow.h"

#include <QApplication>
#include <QLabel>
#include <QMenu>
#include <QPlainTextEdit>
#include <QTableView>
#include <QTest>
#include <QToolButton>

// Each window case has its own folder, store and form. The two dialogs need no store at all. Only
// the style and the format settings from initTestCase are shared.
class TestScreenshotsItems : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase()
    {
        ApplyAppStyle(*qApp);
        // Default settings replace those in force, so that numbers and dates are written alike in
        // the pictures of every run.
        SetFormatSettings(TFormatSettings());
    }

    void itemsWindow()
    {
        TestFolder folder;
        DataStore store(folder.path());
        store.Open();
        const int row =
            store.AddProfile("Documents", "Work files and photos$!weekly to the USB disk");
        folder.write(
            "Data/P-0001.txt",
            utf16File(
                {"/home/ann/Documents/||2013-09-18 09:12:40|1|/Documents|",
                 "/home/ann/Pictures/2013/||2013-09-20 17:45:03|1|/2013|*.tmp;Thumbs.db",
                 "/home/ann/Projects/fernhold/||2013-09-21 08:03:11|1|/fernhold|*/build/*;*.o",
                 "/home/ann/.config/mail/accounts.conf|1536|2013-09-02 11:30:00|0|/mail|",
                 "/home/ann/Notes/todo.txt|1500|2013-09-22 19:05:54|0|/Notes|",
                 "/srv/shared/Invoices/||2013-08-30 14:20:00|1|/Invoices|*.bak",
                 "/home/ann/Music/playlist.m3u|48213|2013-07-14 22:41:09|0|/Music|"}));
        TFilesForm form(store, row);
        form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        const QRect rowRect = form.lvFiles->visualRect(form.lvFiles->model()->index(2, 1));
        // One point serves twice: it selects the row here and, mapped to screen coordinates,
        // places the menu below, since popup takes a global position.
        QTest::mouseClick(form.lvFiles->viewport(), Qt::LeftButton, {}, rowRect.center());
        QVERIFY(!SaveScreenshot(&form, "items-window").isNull());
        // The menu names its keys.
        form.PopupMenu1->popup(form.lvFiles->viewport()->mapToGlobal(rowRect.center()));
        QVERIFY(QTest::qWaitForWindowExposed(form.PopupMenu1));
        QVERIFY(!SaveScreenshot(form.PopupMenu1, "items-window-menu").isNull());
        form.PopupMenu1->hide();
    }

    void backupOptionsDialog()
    {
        TFormSettingBackup dialog;
        // Both choices are set by index, so the picture does not depend on what the dialog starts
        // with.
        dialog.radioConflict->SetItemIndex(2);
        dialog.RadioDir->SetItemIndex(0);
        dialog.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dialog));
        QVERIFY(!SaveScreenshot(&dialog, "backup-options-dialog").isNull());
    }

    void scheduleDialog()
    {
        TFormSchedule dialog;
        dialog.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dialog));
        QVERIFY(!SaveScreenshot(&dialog, "schedule-dialog").isNull());
    }

    void globalExclusionsWindow()
    {
        TestFolder folder;
        DataStore store(folder.path());
        store.Open();
        // The patterns go into the store before the window is built, so they count as saved
        // content. The line appended afterwards is the unsaved change. One pattern is empty on
        // purpose, to have a blank line between the others.
        for (const char *pattern : {"*.bak", "*/node_modules/*", "*.~*", "", "*/.cache/*"})
            store.GlobalExcludeList.Add(pattern);
        TFormExclude form(store);
        // Just typed, not yet saved: the save button is lit.
        form.MemoExclude->appendPlainText("*.iso");
        form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        QVERIFY(!SaveScreenshot(&form, "global-exclusions-window").isNull());
    }
};

// Widgets need the QApplication that this macro creates.
QTEST_MAIN(TestScreenshotsItems)
#include "tst_screenshots_items.moc"
