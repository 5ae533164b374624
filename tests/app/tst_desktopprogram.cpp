// The desktop program as a whole: start-up over a program folder, the error trap, and what is
// written on the way out.

#include "app/AppStyle.h"
#include "app/DesktopProgram.h"
#include "app/FernholdApplication.h"
#include "core/platform/SingleInstance.h"
#include "core/runloop/Termination.h"
#include "support/DialogSteps.h"
#include "support/TestFiles.h"
#include "ui/windows/LogsWindow.h"
#include "ui/windows/MainWindow.h"

#include <QAction>
#include <QProcess>
#include <QSettings>
#include <QSignalSpy>
#include <QTableView>
#include <QTest>
#include <QToolButton>
#include <stdexcept>

// Most tests build a TDesktopProgram over a TestFolder of their own, drive its real windows by
// clicks and actions, and then compare the status line, the profile store or the files under Data.
// Two tests start a copy of the executable as a separate process and judge it by its exit status
// and by the files in its folder. All of them share the one application object that main creates,
// so an error thrown while an event is handled ends up as text in the main window's status line.
class TestDesktopProgram : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test calls this once before the first test; the style sits on the application, so windows
    // made later all get it.
    void initTestCase() { ApplyAppStyle(*qApp); }
    void aFreshStartMakesTheDataFolder();
    void theEndWritesSettingsAndLog();
    void anErrorInAClickHandlerShowsOneStatusLine_data();
    void anErrorInAClickHandlerShowsOneStatusLine();
    void aFailedSaveShowsInTheStatusLineAndTheProgramGoesOn();
    void anErrorOfTheApplicationObjectNamesTheApplication();
    void logsCommandShowsTheLogsWindowWithoutBlocking();
    void aSecondStartHandsOverAndEnds();
    void aStopSignalEndsTheProgramTheWayQuitDoes();
    // Last: ending the program cannot be undone within the test process.
    void closingTheMainWindowEndsTheProgram();
};

void TestDesktopProgram::aFreshStartMakesTheDataFolder()
{
    // Declared before the program so that it is destroyed after it: the program still has a folder
    // to write its settings and log into when it ends.
    TestFolder folder;
    TDesktopProgram program(folder.path());
    QVERIFY(QFileInfo(folder.file("Data")).isDir());
    QVERIFY(!program.FormLogs().isVisible());
    QCOMPARE(program.Store().ProfileList.Count(), 0);
}

void TestDesktopProgram::theEndWritesSettingsAndLog()
{
    TestFolder folder;
    {
        // The inner block ends the program's life at its closing brace, so the files are read only
        // after the destructor has written them.
        TDesktopProgram program(folder.path());
        // A fixed clock makes the expected bytes constant: 4 May 2013, 9:05 appears in the log as
        // "2013-05-04 09:05".
        program.Log().SetClock([] { return QDateTime(QDate(2013, 5, 4), QTime(9, 5)); });
        program.Log().AddLog("Add Backuped Folders to List: /home/");
    }
    // The whole file is compared, so an extra entry written at start-up or at the end would fail
    // here too.
    QCOMPARE(readBytes(folder.file("Data/Logs.txt")),
             utf16File({"2013-05-04 09:05 Add Backuped Folders to List: /home/"}));
    QSettings config(folder.file("Data/Config.ini"), QSettings::IniFormat);
    // A missing key would read as 0, so these comparisons also prove that the keys were written.
    QCOMPARE(config.value("Config/ProfileNameWidth").toInt(), 120);
    QCOMPARE(config.value("Config/ProfileDescWidth").toInt(), 409);
}

void TestDesktopProgram::anErrorInAClickHandlerShowsOneStatusLine_data()
{
    QTest::addColumn<QString>("message");
    QTest::addColumn<QString>("status");
    QTest::newRow("one line") << "Disk full."
                              << "Runtime Error (TForm1 -> Form1) : Disk full.";
    // Both line breaks are dropped and nothing takes their place, so "First part." and "Second
    // part." meet without a space.
    QTest::newRow("two lines joined directly")
        << "First part.\r\nSecond part.\n"
        << "Runtime Error (TForm1 -> Form1) : First part.Second part.";
}

void TestDesktopProgram::anErrorInAClickHandlerShowsOneStatusLine()
{
    QFETCH(QString, message);
    QFETCH(QString, status);
    TestFolder folder;
    TDesktopProgram program(folder.path());
    program.Form1().show();
    auto *about = program.Form1().findChild<QToolButton *>("sbAbout");
    connect(about, &QToolButton::clicked, this,
            [message] { throw std::runtime_error(message.toStdString()); });
    // The click is delivered within this call, so the error has been thrown and caught when it
    // returns and the status can be compared at once. The button got the event, yet the text names
    // the window around it.
    QTest::mouseClick(about, Qt::LeftButton);
    QCOMPARE(program.Form1().StatusText(), status);
}

void TestDesktopProgram::aFailedSaveShowsInTheStatusLineAndTheProgramGoesOn()
{
    TestFolder folder;
    TDesktopProgram program(folder.path());
    // A folder where the profile list should be: no save can replace it.
    folder.makeFolder("Data/Profile.txt");
    program.Form1().show();
    QVERIFY(QTest::qWaitForWindowExposed(&program.Form1()));
    // The answers are set up before the click, because the click does not return until the dialogs
    // it opens are closed.
    ModalAnswer answer({Enter("Work"), Enter("")});
    QTest::mouseClick(program.Form1().findChild<QToolButton *>("sbCreate"), Qt::LeftButton);
    QVERIFY(answer.Done());
    QVERIFY2(program.Form1().StatusText().startsWith("Runtime Error (TForm1 -> Form1) : "),
             qPrintable(program.Form1().StatusText()));
    QVERIFY(program.Form1().StatusText().contains("Profile.txt"));
    // The list shows what is stored: nothing can be read where the profile list should be.
    QCOMPARE(program.Store().ProfileList.Count(), 0);
    QCOMPARE(program.Form1().findChild<QTableView *>("lvProfile")->model()->rowCount(), 0);
    // With the folder gone the same program object can save again, without a restart.
    QDir(folder.file("Data/Profile.txt")).removeRecursively();
    ModalAnswer second({Enter("Home"), Enter("")});
    QTest::mouseClick(program.Form1().findChild<QToolButton *>("sbCreate"), Qt::LeftButton);
    QVERIFY(second.Done());
    // Home is the only record: the "Work" of the failed save must not come back with the next one.
    QCOMPARE(readBytes(folder.file("Data/Profile.txt")), utf16File({"0|Home||2|0||2|0|"}));
}

void TestDesktopProgram::anErrorOfTheApplicationObjectNamesTheApplication()
{
    TestFolder folder;
    TDesktopProgram program(folder.path());
    // Queued, the call arrives as an event whose receiver is the application itself; a direct call
    // would throw straight into this test. The application has no object name, so nothing follows
    // the arrow in the status text.
    QMetaObject::invokeMethod(
        qApp, [] { throw std::runtime_error("Out of resources."); }, Qt::QueuedConnection);
    QTRY_COMPARE(program.Form1().StatusText(),
                 "Runtime Error (TFernholdApplication -> ) : Out of resources.");
}

void TestDesktopProgram::logsCommandShowsTheLogsWindowWithoutBlocking()
{
    TestFolder folder;
    TDesktopProgram program(folder.path());
    program.Form1().show();
    // trigger() runs the command at once, so a logs window that ran its own modal loop would keep
    // the next line from being reached.
    program.Form1().findChild<QAction *>("mnLogs")->trigger();
    QVERIFY(program.FormLogs().isVisible());
    QVERIFY(!program.FormLogs().isModal());
}

void TestDesktopProgram::aSecondStartHandsOverAndEnds()
{
    TestFolder folder;
    // The program keeps its Data folder beside itself: a copy of it runs on this folder's.
    const QString program = folder.file("fernhold");
    QVERIFY(QFile::copy(FERNHOLD_EXECUTABLE, program));
    folder.makeFolder("Data");
    TDesktopProgram first(folder.path());
    TSingleInstance instance(first.Store().DataFolder());
    // This process must hold the folder first; otherwise the second start would find no one to
    // hand over to and would stay open.
    QCOMPARE(instance.CheckPreviousInstance(), TSingleInstance::TStart::Running);
    first.AcceptHandOvers(instance);
    first.Form1().showMinimized();
    QSignalSpy handOvers(&instance, &TSingleInstance::HandOverReceived);

    QProcess second;
    second.start(program, {});
    // The macro keeps this process's event loop turning while it waits, which the first program
    // needs in order to answer the second.
    QTRY_COMPARE_WITH_TIMEOUT(second.state(), QProcess::NotRunning, 30000);
    QCOMPARE(second.exitStatus(), QProcess::NormalExit);
    QCOMPARE(second.exitCode(), 0);
    QCOMPARE(handOvers.size(), 1);
    QCOMPARE(handOvers.first().first().toBool(), true);
    QVERIFY(first.Form1().isVisible());
    QVERIFY(!first.Form1().isMinimized());
    // The second start wrote nothing into the first one's data.
    QVERIFY(!QFile::exists(folder.file("Data/Config.ini")));
}

void TestDesktopProgram::aStopSignalEndsTheProgramTheWayQuitDoes()
{
    TestFolder folder;
    const QString program = folder.file("fernhold");
    QVERIFY(QFile::copy(FERNHOLD_EXECUTABLE, program));
    QProcess running;
    running.start(program, {});
    // The Data folder is made after the signal handlers are in place.
    QTRY_VERIFY_WITH_TIMEOUT(QFileInfo(folder.file("Data")).isDir(), 30000);
    // On Unix this sends SIGTERM, whose default action would be reported as a crash exit; a normal
    // exit with code 0 shows that the program handled it.
    running.terminate();
    QTRY_COMPARE_WITH_TIMEOUT(running.state(), QProcess::NotRunning, 30000);
    QCOMPARE(running.exitStatus(), QProcess::NormalExit);
    QCOMPARE(running.exitCode(), 0);
    QSettings config(folder.file("Data/Config.ini"), QSettings::IniFormat);
    QCOMPARE(config.value("Config/ProfileNameWidth").toInt(), 120);
}

void TestDesktopProgram::closingTheMainWindowEndsTheProgram()
{
    TestFolder folder;
    TDesktopProgram program(folder.path());
    program.Form1().show();
    QTest::mouseClick(program.Form1().findChild<QToolButton *>("sbQuit"), Qt::LeftButton);
    QVERIFY(!program.Form1().isVisible());
    QVERIFY(IsApplicationTerminating());
}

int main(int argc, char **argv)
{
    // QTEST_MAIN would create a plain QApplication, which does not turn an escaping exception into
    // a status line, so main is written out here.
    TFernholdApplication app(argc, argv);
    TestDesktopProgram test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}

#include "tst_desktopprogram.moc"
