// Renders the main window, the Logs window and the progress window to PNG files for review of
// the program's look.

#include "core/FormatSettings.h"
#include "logs/LogsWindow.h"
#include "support/Screenshots.h"
#include "support/TestFiles.h"
#include "ui/AppStyle.h"
#include "ui/DesktopProgram.h"
#include "ui/MainWindow.h"

#include <QApplication>
#include <QTest>

// Each test fills a temporary program folder, starts a TDesktopProgram over it, shows one window
// and saves its picture. The data files are written before the program object is built, so that it
// finds them when it starts.
class TestScreenshotsMainWin : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase()
    {
        ApplyAppStyle(*qApp);
        // Pins the number and size formats, so that the pictures do not vary with other settings.
        SetFormatSettings(TFormatSettings());
    }

    void emptyMainWindow()
    {
        // Declared before the program, so it is destroyed after it and the program's files outlast
        // its windows.
        TestFolder folder;
        TDesktopProgram program(folder.path());
        program.Form1().show();
        QVERIFY(QTest::qWaitForWindowExposed(&program.Form1()));
        QVERIFY(!SaveScreenshot(&program.Form1(), "main-window-empty").isNull());
    }

    void mainWindowWithProfiles()
    {
        TestFolder folder;
        // One profile with a two-line description, one with larger sizes, and one without
        // description, date or sizes, so that the picture shows filled and empty cells. 52428800
        // is 50 MB and 85899345920 is 80 GB, counted in steps of 1024.
        folder.write("Data/Profile.txt", utf16File({
            "0|Documents|Letters, invoices$!and the tax papers|1|3|2013-09-20|2|0|/media/backup|1234|52428800|107374182400|500107862016|",
            "0|Photos|Camera pictures since 2009|2|1|2013-09-18|2|0|/media/photo-disk|23456|85899345920|64424509440|1000204886016|",
            "0|Projects|||0||2|0||"}));
        TDesktopProgram program(folder.path());
        program.Form1().show();
        QVERIFY(QTest::qWaitForWindowExposed(&program.Form1()));
        QVERIFY(!SaveScreenshot(&program.Form1(), "main-window-profiles").isNull());
    }

    void logsWindow()
    {
        TestFolder folder;
        // A short backup run as the log stores it, including the empty lines between and after the
        // entries.
        folder.write("Data/Logs.txt",
                     utf16File({"2013-09-20 10:15 ***** Backup Start (Profile: Documents) *****",
                                "2013-09-20 10:15 ***** Backup to: /media/backup/    *****",
                                "2013-09-20 10:15 (New Files = 42)  /home/ann/Documents/*   --->  "
                                " /media/backup/Documents/",
                                "", "2013-09-20 10:16 Copied = 42,  Error = 0",
                                "2013-09-20 10:16 ***** Backup End *****", "", "", ""}));
        TDesktopProgram program(folder.path());
        // Opened through ShowLogs() rather than a bare show(), unlike the main window above.
        program.FormLogs().ShowLogs();
        QVERIFY(QTest::qWaitForWindowExposed(&program.FormLogs()));
        QVERIFY(!SaveScreenshot(&program.FormLogs(), "logs-window").isNull());
    }
};

QTEST_MAIN(TestScreenshotsMainWin)
#include "tst_screenshots_mainwin.moc"
