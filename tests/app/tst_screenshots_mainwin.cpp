// Renders the main window, the progress window and the Logs window to PNG files for review of
// the program's look.

#include "app/AppStyle.h"
#include "app/DesktopProgram.h"
#include "core/FormatSettings.h"
#include "core/ItemPaths.h"
#include "core/Records.h"
#include "support/DialogSteps.h"
#include "support/Screenshots.h"
#include "support/TestFiles.h"
#include "ui/windows/LogsWindow.h"
#include "ui/windows/MainWindow.h"
#include "ui/windows/ProgressWindow.h"

#include <QApplication>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTableView>
#include <QTest>
#include <QToolButton>

namespace
{

// A clock the test moves on by hand: the copy phase's labels change once a second of it.
quint32 gTicks = 1000;
// A plain function, because it is handed to the progress window as its clock. The counter behind
// it is shared by the progress cases and is not set back between them, so a case may rely on
// differences in ticks but not on their absolute value.
quint32 TestTicks()
{
    return gTicks;
}

// A profile whose one item is `source`.
void AddProfile(TDesktopProgram &program, const QString &name, const QString &desc,
                const QString &source)
{
    // Works on the store directly, without the window. The row comes first because its IDKey gives
    // the name of the item list file; the count is stored last, from the list just saved. A form
    // that is already built must be refreshed afterwards.
    DataStore &store = program.Store();
    const int row = store.AddProfile(name, desc);
    TStrList items = MakeItemList();
    AddPath(items, source);
    items.SaveToFile(store.ItemListFileName(store.ProfileList.GetTokenStr(row, "IDKey")));
    store.SetProfileDirCount(row, items.Count());
}

void SelectRow(TForm1 &form, int row)
{
    // The list is found by its object name. The click lands in the middle of the row's cell in
    // column 1, so the row has to be visible in the viewport.
    auto *list = form.findChild<QTableView *>("lvProfile");
    const QRect rect = list->visualRect(list->model()->index(row, 1));
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, rect.center());
}

} // namespace

// The cases are independent apart from the style, the format settings and the hand-moved clock.
// Those with a store or a log use a temporary folder of their own.
class TestScreenshotsMainWin : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase()
    {
        ApplyAppStyle(*qApp);
        SetFormatSettings(TFormatSettings());
    }

    void emptyMainWindow()
    {
        TestFolder folder;
        TDesktopProgram program(folder.path());
        program.Form1().show();
        QVERIFY(QTest::qWaitForWindowExposed(&program.Form1()));
        QVERIFY(!SaveScreenshot(&program.Form1(), "main-window-empty").isNull());
    }

    void mainWindowWithThreeProfilesAfterABackup()
    {
        TestFolder folder;
        // The sizes differ widely so that the columns do too: the documents add up to 262,000
        // bytes, the photo has 1,800,000.
        folder.write("documents/letter.txt", QByteArray(12000, 'a'));
        folder.write("documents/taxes/2013.pdf", QByteArray(250000, 'b'));
        folder.write("photos/holiday/beach.jpg", QByteArray(1800000, 'c'));
        folder.write("projects/notes.txt", QByteArray(900, 'd'));
        const QString target = folder.makeFolder("backup-disk");
        // The program gets a subfolder, which keeps its own data apart from the sources and the
        // target beside it.
        TDesktopProgram program(folder.file("program"));
        AddProfile(program, "Documents", "Letters and invoices$!and the tax papers",
                   folder.folder("documents"));
        AddProfile(program, "Photos", "Camera pictures since 2009", folder.folder("photos"));
        AddProfile(program, "Projects", "Work in progress", folder.folder("projects"));
        TForm1 &form = program.Form1();
        // The profiles were added behind the form's back, so its list has to be read again.
        form.RefreshProfileList();
        // Wide enough for every column.
        form.resize(1390, 520);
        form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        // Row 2, "Projects", is left out, so the picture shows a profile without a backup beside
        // two that have one.
        for (int row : {0, 1}) {
            SelectRow(form, row);
            // Prepared before the click, because the click does not return until the dialogs it
            // opens are closed. The steps answer them in turn: choose the target, confirm, and
            // close the summary by its button.
            ModalAnswer answer({ChooseFolder(target), PressButton("btOK"), [](QWidget *summary) {
                                    QTest::mouseClick(summary->findChild<QToolButton *>("sbStop"),
                                                      Qt::LeftButton);
                                }});
            QTest::mouseClick(form.findChild<QToolButton *>("sbBackup"), Qt::LeftButton);
            QVERIFY(answer.Done());
        }
        QVERIFY(!SaveScreenshot(&form, "main-window-profiles").isNull());
        // A name another profile has is refused, and the dialog says why.
        bool refusedShown = false;
        // "PHOTOS" differs from the existing "Photos" only in letter case and is still refused.
        // The dialog stays open after OK, so the same step can take the picture and then cancel.
        ModalAnswer answer({[&](QWidget *dialog) {
            dialog->findChild<QLineEdit *>("Edit1")->setText("PHOTOS");
            dialog->findChild<QPushButton *>("btOK")->click();
            // The note's new lines are laid out before the window is painted again.
            QCoreApplication::sendPostedEvents();
            refusedShown = !SaveScreenshot(dialog, "create-profile-name-taken").isNull();
            dialog->findChild<QPushButton *>("btCancel")->click();
        }});
        QTest::mouseClick(form.findChild<QToolButton *>("sbCreate"), Qt::LeftButton);
        // Both parts are needed: the first says that the dialog came and was answered, the second
        // that its picture was saved.
        QVERIFY(answer.Done() && refusedShown);
        auto *menu = form.findChild<QMenu *>("PopupMenu1");
        menu->popup(form.mapToGlobal(QPoint(300, 250)));
        QVERIFY(QTest::qWaitForWindowExposed(menu));
        QVERIFY(!SaveScreenshot(menu, "main-window-profile-menu").isNull());
        menu->hide();
    }

    void progressWindowSearching()
    {
        // The form reads the time from TestTicks, so its picture does not depend on how fast the
        // test runs.
        TProgressForm form(TestTicks);
        form.Model().SearchStart("Searching files ...", 3);
        form.Model().SearchUpdate("Searching files ... ", 2, 1460);
        form.ShowView();
        form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        QVERIFY(!SaveScreenshot(&form, "progress-searching").isNull());
    }

    void progressWindowCopying()
    {
        TProgressForm form(TestTicks);
        // 734,003,200 bytes are 700 MiB, and the single file of the updates below has 100 MiB.
        form.Model().CopyStart("Copying files ... ", 734003200, 1460);
        for (int file = 1; file <= 3; ++file) {
            gTicks += 700;
            form.Model().FileUpdate(104857600, 52428800 * file);
        }
        form.Model().SetError("Permission denied");
        // A step of 1100 ticks is longer than the second between two label changes, so the update
        // that follows is due to be shown. The same holds for the next step.
        gTicks += 1100;
        form.Model().CopyUpdate(611, 312475648, 2);
        gTicks += 1100;
        form.Model().FileUpdate(104857600, 73400320);
        form.ShowView();
        form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        QVERIFY(!SaveScreenshot(&form, "progress-copying").isNull());
        // The button toggles: this click pauses the run for the second picture, and the one after
        // the picture resumes it before the form is destroyed.
        QTest::mouseClick(form.findChild<QToolButton *>("btPause"), Qt::LeftButton);
        QVERIFY(!SaveScreenshot(&form, "progress-paused").isNull());
        QTest::mouseClick(form.findChild<QToolButton *>("btPause"), Qt::LeftButton);
    }

    void progressWindowSummary()
    {
        TProgressForm form(TestTicks);
        form.Model().CopyStart("Copying files ... ", 734003200, 1460);
        gTicks += 500;
        form.Model().FileUpdate(734003200, 734003200);
        // With the 500 ticks above, 83,500 ticks lie between CopyStart and CopyDone, which is the
        // duration the summary has to work with.
        gTicks += 83000;
        form.Model().CopyDone("Copy Done.", 1460, 734003200, 0);
        QImage shot;
        // The step only stores the picture, and it is checked after ShowSummary has returned. A
        // failed check in here would leave the step before close() and keep the modal summary
        // open.
        ModalAnswer answer({[&](QWidget *summary) {
            shot = SaveScreenshot(summary, "progress-summary");
            summary->close();
        }});
        form.ShowSummary();
        QVERIFY(answer.Done());
        QVERIFY(!shot.isNull());
    }

    void logsWindow()
    {
        TestFolder folder;
        // Written before the program is built on the folder, so the log is in place when the
        // window asks for it. The lines follow one backup from its start to its end.
        folder.write("Data/Logs.txt",
                     utf16File({"2013-09-20 10:15 ***** Backup Start (Profile: Documents) *****",
                                "2013-09-20 10:15 ***** Backup to: /media/backup/    *****",
                                "2013-09-20 10:15 (New Files = 42)  /home/ann/Documents/*   --->  "
                                " /media/backup/Documents",
                                "", "2013-09-20 10:15 New files : 42",
                                "2013-09-20 10:15 New files size: 12.5 MB",
                                "2013-09-20 10:15 Target disk free space: 118.25 GB",
                                "2013-09-20 10:15 New files need space: 12.53 MB", "",
                                "2013-09-20 10:16 Copied = 42,  Error = 0",
                                "2013-09-20 10:16 ***** Backup End *****", "", "", ""}));
        TDesktopProgram program(folder.path());
        program.FormLogs().ShowLogs(&program.Form1());
        QVERIFY(QTest::qWaitForWindowExposed(&program.FormLogs()));
        QVERIFY(!SaveScreenshot(&program.FormLogs(), "logs-window").isNull());
    }
};

// Creates the QApplication for the windows; the moc include below it supplies the meta-object code
// of the class declared in this source file.
QTEST_MAIN(TestScreenshotsMainWin)
#include "tst_screenshots_mainwin.moc"
