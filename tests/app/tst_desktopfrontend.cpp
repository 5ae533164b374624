// Backups, counts and checks driven through the desktop program's windows as a user drives
// them: the folder picker and the confirmation, the progress window, its summary, the main
// window's list and status line, and what the run leaves on disk.

#include "app/AppStyle.h"
#include "app/DesktopFrontEnd.h"
#include "app/DesktopProgram.h"
#include "core/DataStore.h"
#include "core/DateText.h"
#include "core/FormatSettings.h"
#include "core/ItemPaths.h"
#include "core/NumberText.h"
#include "core/Records.h"
#include "core/TextHelpers.h"
#include "core/runloop/RunFlags.h"
#include "engine/BackupEngine.h"
#include "engine/RunNotice.h"
#include "logs/LogBuffer.h"
#include "support/DialogSteps.h"
#include "support/FakeNotifications.h"
#include "support/TestFiles.h"
#include "ui/dialogs/TextViewer.h"
#include "ui/models/ProfileListModel.h"
#include "ui/windows/LogsWindow.h"
#include "ui/windows/MainWindow.h"
#include "ui/windows/ProgressWindow.h"

#include <QAction>
#include <QDirIterator>
#include <QLabel>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QRegularExpression>
#include <QTableView>
#include <QTest>
#include <QToolButton>
#include <functional>
#include <memory>

namespace
{

// What a progress window showed at one moment.
struct TProgressSeen {
    QString Title, Label1, Label2, LabelCopied, Error, Stop;
    // A value the bar can't show in its range up to 100, so a record that was never filled in
    // fails the comparison.
    int Bar2 = -1;
};

// Finds the controls by their object names, so the names set in the progress window are part of
// what these tests depend on. The title stays empty for a window of another class.
TProgressSeen SeeProgress(QWidget *window)
{
    const auto text = [window](const char *name) {
        return window->findChild<QLabel *>(name)->text();
    };
    auto *form = qobject_cast<TProgressForm *>(window);
    // The values follow the order of the struct's fields. Six of them are strings, so a swapped
    // pair would still compile.
    return {form ? form->Caption() : QString(),
            text("Label1"),
            text("Label2"),
            text("LabelCopied"),
            text("lbError"),
            window->findChild<QToolButton *>("sbStop")->text(),
            window->findChild<QProgressBar *>("ProgressBar2")->value()};
}

// Notes what the summary shows and closes it with its Close button.
ModalAnswer::Step CloseSummary(TProgressSeen &seen)
{
    return [&seen](QWidget *modal) {
        // A failed check returns from this step at once, before anything is noted or clicked.
        QVERIFY(qobject_cast<TProgressForm *>(modal));
        seen = SeeProgress(modal);
        // The Stop button carries the caption Close by now, and a press on it ends the modal
        // summary.
        QTest::mouseClick(modal->findChild<QToolButton *>("sbStop"), Qt::LeftButton);
    };
}

// Acts once, from the event loop, as soon as the progress window of a copy phase shows.
class TCopyWindowWatcher : public QObject
{
public:
    explicit TCopyWindowWatcher(std::function<void(TProgressForm *)> action)
        : m_action(std::move(action))
    {
        // The filter sits on the application because the progress window doesn't exist yet when
        // the watcher is made.
        qApp->installEventFilter(this);
    }
    ~TCopyWindowWatcher() override { qApp->removeEventFilter(this); }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        auto *form = qobject_cast<TProgressForm *>(watched);
        // An empty m_action means that the action was already handed over, so later Show events
        // pass by.
        if (m_action && form && event->type() == QEvent::Show &&
            form->Model().View().Clip == TProgressClip::Copy && form->Model().Step() < 5) {
            // The Show event is still being delivered here, so the action is queued and runs once
            // control is back in the event loop. With the watcher as its context, the call is
            // dropped if the watcher is destroyed first.
            QMetaObject::invokeMethod(
                this, [action = std::move(m_action), form] { action(form); }, Qt::QueuedConnection);
            // A moved-from std::function has no specified content, so it is emptied explicitly for
            // the test above to hold.
            m_action = nullptr;
        }
        // The event goes on to the window: the watcher only looks.
        return false;
    }

private:
    std::function<void(TProgressForm *)> m_action;
};

} // namespace

// Each test starts from its own folders and its own program, made by init() and dropped by
// cleanup(). Only the session bus, the style and the format settings are shared by all tests.
class TestDesktopFrontEnd : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();
    void backupCopiesRecordsAndShowsTheRun();
    void stopDuringTheCopyAbandonsTheFileAndEndsTheRun();
    void countShowsItsSummary();
    void checkListsTheNewFilesInTheViewer();
    void backedUpTotalsShowTheHistory();
    void theEndOfARunIsNotifiedWhenNoWindowIsActive_data();
    void theEndOfARunIsNotifiedWhenNoWindowIsActive();

private:
    // A profile "Docs" whose one item is the source folder.
    void addProfile();
    void selectProfile();
    // The shown text of a column in the list's first row, which is the "Docs" profile.
    QString cell(int column) const;
    QStringList logMessages() const;
    QStringList targetFiles() const;

    std::unique_ptr<TestFolder> m_root;
    QString m_source;
    QString m_target;
    std::unique_ptr<TDesktopProgram> m_program;
    PrivateSessionBus m_bus;
    // The reason why the bus could not be started, shown when the notification test is skipped.
    QString m_whyNoBus;
};

// The bus address must be in the environment before init() makes the first program. Without a bus
// the variable is left as it was, and the other tests still run.
void TestDesktopFrontEnd::initTestCase()
{
    ApplyAppStyle(*qApp);
    SetFormatSettings(TFormatSettings());
    // The program's notifications go to a bus of this test's own.
    if (m_bus.Start(m_whyNoBus))
        qputenv("DBUS_SESSION_BUS_ADDRESS", m_bus.Address().toUtf8());
}

void TestDesktopFrontEnd::init()
{
    m_root = std::make_unique<TestFolder>();
    m_source = m_root->makeFolder("source");
    m_target = m_root->makeFolder("target");
    // Five files with 1000 + 3000 + 5000 + 700 + 300 = 10000 bytes: the counts and sizes expected
    // in the tests come from here.
    m_root->write("source/letter.txt", QByteArray(1000, 'a'));
    m_root->write("source/photos/one.jpg", QByteArray(3000, 'b'));
    m_root->write("source/photos/two.jpg", QByteArray(5000, 'c'));
    m_root->write("source/notes/a.txt", QByteArray(700, 'd'));
    m_root->write("source/notes/b.txt", QByteArray(300, 'e'));
    // The program keeps its data below the test's folder, next to the source and the target.
    m_program = std::make_unique<TDesktopProgram>(m_root->file("program"));
    addProfile();
    m_program->Form1().show();
    // The profile is selected with a click at a position, so the window must be on screen first.
    QVERIFY(QTest::qWaitForWindowExposed(&m_program->Form1()));
    selectProfile();
}

void TestDesktopFrontEnd::cleanup()
{
    // The program goes before the folder that holds its data.
    m_program.reset();
    m_root.reset();
}

// Writes the profile straight into the store instead of using the windows. The item list is saved
// under the file name that belongs to the profile's key, and the main window is refreshed last so
// that it shows the new row.
void TestDesktopFrontEnd::addProfile()
{
    DataStore &store = m_program->Store();
    const int row = store.AddProfile("Docs", "Letters$!Photos");
    TStrList items = MakeItemList();
    AddPath(items, m_source);
    items.SaveToFile(store.ItemListFileName(store.ProfileList.GetTokenStr(row, "IDKey")));
    store.SetProfileDirCount(row, items.Count());
    m_program->Form1().RefreshProfileList();
}

void TestDesktopFrontEnd::selectProfile()
{
    auto *list = m_program->Form1().findChild<QTableView *>("lvProfile");
    // visualRect() counts in the viewport's coordinates, and the viewport is also the widget that
    // takes the mouse events of an item view.
    const QRect rect = list->visualRect(list->model()->index(0, 1));
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, rect.center());
}

QString TestDesktopFrontEnd::cell(int column) const
{
    auto *list = m_program->Form1().findChild<QTableView *>("lvProfile");
    return list->model()->index(0, column).data().toString();
}

QStringList TestDesktopFrontEnd::logMessages() const
{
    QStringList messages;
    // Drops the 17 characters in front of each message, so that tests can compare whole messages
    // and anchor a pattern at their start.
    for (const QString &line : m_program->Log().Lines())
        messages << line.mid(line.isEmpty() ? 0 : 17);
    return messages;
}

QStringList TestDesktopFrontEnd::targetFiles() const
{
    QStringList files;
    // Hidden files are included for the sake of the marker, whose name starts with a dot.
    QDirIterator it(m_target, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    // m_target ends with a slash, so cutting its length leaves "source/letter.txt" without a
    // leading one.
    while (it.hasNext())
        files << it.next().mid(m_target.size());
    // The iterator promises no order, and the expected lists are written in sorted order.
    files.sort();
    return files;
}

// Follows one full backup from the button press to the files on disk, the history, the log and the
// profile's row.
void TestDesktopFrontEnd::backupCopiesRecordsAndShowsTheRun()
{
    TDialogSeen picker, confirm;
    TProgressSeen summary;
    // The answers are prepared before the click, since the click doesn't return until the run and
    // its modal windows are over. That is why Done() can be checked right after it.
    ModalAnswer answer(
        {ChooseFolder(m_target, &picker), PressButton("btOK", &confirm), CloseSummary(summary)});
    QTest::mouseClick(m_program->Form1().findChild<QToolButton *>("sbBackup"), Qt::LeftButton);
    QVERIFY(answer.Done());

    QCOMPARE(picker.Title, "Select a folder");
    // cleanPath() removes the trailing slash, which the confirmation and the target column don't
    // show.
    const QString folder = QDir::cleanPath(m_target);
    QCOMPARE(confirm.Title, "Backup Confirm");
    QCOMPARE(confirm.Text, "Backup profile (Docs) to " + folder + " ?");
    QCOMPARE(summary.Title, "Copy Done.");
    QCOMPARE(summary.LabelCopied, "( Total Copied = 5, Failed = 0 )");
    QCOMPARE(summary.Label2, "(5 / 5) ");
    // Only the beginning is compared, as the measured speed differs from run to run.
    QVERIFY2(summary.Label1.startsWith("(Speed: "), qPrintable(summary.Label1));
    QCOMPARE(summary.Error, "Error: 0");
    QCOMPARE(summary.Stop, "Close");
    QCOMPARE(summary.Bar2, 100);

    // The target's marker, written by its first run, and the copies.
    QCOMPARE(targetFiles(),
             QStringList({".fernhold-target", "source/letter.txt", "source/notes/a.txt",
                          "source/notes/b.txt", "source/photos/one.jpg", "source/photos/two.jpg"}));
    QCOMPARE(readBytes(m_target + "source/photos/two.jpg"), QByteArray(5000, 'c'));
    // The first profile of a new store has the key 1.
    const QString history = BytesToText(readBytes(m_program->Store().HistFileName("1")));
    // One file from each of the three source folders; an entry holds the full source path, a bar
    // and the date of the run.
    for (const char *file : {"letter.txt", "photos/one.jpg", "notes/b.txt"})
        QVERIFY2(history.contains(m_source + file + "|" + DateText(QDateTime::currentDateTime())),
                 file);
    QVERIFY(logMessages().contains("Copied = 5,  Error = 0"));
    QVERIFY(
        BytesToText(readBytes(m_program->Store().LogsFileName)).contains("***** Backup End *****"));

    const QString today = DateText(QDateTime::currentDateTime());
    QCOMPARE(cell(TProfileListModel::colLastBackup), today);
    QCOMPARE(cell(TProfileListModel::colBackupedFile), "5");
    // The sum of the five file sizes set up in init().
    QCOMPARE(cell(TProfileListModel::colBackupedSize), SizeText(10000));
    QVERIFY(!cell(TProfileListModel::colDiskFree).isEmpty());
    QVERIFY(!cell(TProfileListModel::colDiskSize).isEmpty());
    QCOMPARE(cell(TProfileListModel::colTargetDisk), folder);
    QVERIFY2(m_program->Form1().StatusText().startsWith(
                 "Total Files: 5 , New Files: 5 , Copied Files: 5, AVG Speed: "),
             qPrintable(m_program->Form1().StatusText()));
    // The Logs window stays closed when no copy failed, in contrast to the stopped run below.
    QVERIFY(!m_program->FormLogs().isVisible());
    // The front end has let go of the progress window once its summary is closed.
    QVERIFY(!m_program->Front().ProgressForm());
}

void TestDesktopFrontEnd::stopDuringTheCopyAbandonsTheFileAndEndsTheRun()
{
    // Both flags start at the value that fails the test, so a watcher that didn't act can't pass
    // unnoticed.
    bool secondPressAsked = true;
    bool progressInFront = false;
    TProgressSeen paused;
    // The pause holds the copy of the first file while the user looks, presses Backup once more
    // and stops: that file is abandoned and nothing else is copied.
    TCopyWindowWatcher watcher([&](TProgressForm *form) {
        QTest::mouseClick(form->findChild<QToolButton *>("btPause"), Qt::LeftButton);
        // The delay lets the event loop run between the pause and the look at the window. The form
        // is captured by value because the outer parameter is gone when the timer fires, and as
        // the timer's context it cancels the call if it is destroyed.
        QTimer::singleShot(50, form, [&, form] {
            paused = SeeProgress(form);
            QTest::mouseClick(m_program->Form1().findChild<QToolButton *>("sbBackup"),
                              Qt::LeftButton);
            // A second backup would open the folder picker, which is modal; with a run under way
            // no modal window may appear.
            secondPressAsked = QApplication::activeModalWidget() != nullptr;
            progressInFront = form->isVisible() && QApplication::activeWindow() == form;
            QTest::mouseClick(form->findChild<QToolButton *>("sbStop"), Qt::LeftButton);
        });
    });
    TProgressSeen summary;
    // These answer the picker, the confirmation and the summary; the watcher acts between the
    // second and the third.
    ModalAnswer answer({ChooseFolder(m_target), PressButton("btOK"), CloseSummary(summary)});
    QTest::mouseClick(m_program->Form1().findChild<QToolButton *>("sbBackup"), Qt::LeftButton);
    QVERIFY(answer.Done());

    QCOMPARE(paused.Title, "Copying files ... ");
    QCOMPARE(paused.Stop, "Stop");
    QVERIFY(!secondPressAsked);
    QVERIFY(progressInFront);
    // The abandoned file counts as failed, while the other four count as neither copied nor
    // failed, so the progress stays at 0 of 5.
    QCOMPARE(summary.LabelCopied, "( Total Copied = 0, Failed = 1 )");
    QCOMPARE(summary.Label2, "(0 / 5) ");
    QCOMPARE(summary.Error, "Error: 1 (User Break. )");
    // Only the marker remains: the abandoned copy leaves no partial file behind.
    QCOMPARE(targetFiles(), QStringList({".fernhold-target"}));
    QVERIFY(logMessages().contains("Copied = 0,  Error = 1"));
    // The pattern accepts any file below the source, so the test doesn't depend on which one is
    // copied first.
    QVERIFY(!logMessages()
                 .filter(QRegularExpression("^Error: " + m_source +
                                            ".*   \\(Error = User Break\\. \\)$"))
                 .isEmpty());
    // A failed copy opens the Logs window.
    QVERIFY(m_program->FormLogs().isVisible());
    // A run that copied nothing still sets the date of the last backup.
    QCOMPARE(cell(TProfileListModel::colLastBackup), DateText(QDateTime::currentDateTime()));
    QCOMPARE(cell(TProfileListModel::colBackupedFile), "0");
    // The stop request must be cleared at the end of the run, or it would carry over into the next
    // one.
    QCOMPARE(StopFlag.load(), RunFlagOff);
}

void TestDesktopFrontEnd::countShowsItsSummary()
{
    {
        TProgressForm f;
        f.show();
        QCoreApplication::processEvents();
        qWarning() << "shown, active" << f.isActiveWindow() << QApplication::activeWindow();
        f.hide();
        QCoreApplication::processEvents();
        QTimer::singleShot(300, [&] {
            qWarning() << "modal active" << f.isActiveWindow() << QApplication::activeWindow();
            f.Model().SearchDone("x", 1, 1, 1);
            f.SetModalResult(TVistaForm::mrOk);
        });
        f.Model().SearchStart("x", 1);
        f.Model().SearchDone("x", 1, 1, 1);
        f.ShowModal();
        TProgressForm g;
        QTimer::singleShot(300, [&] {
            qWarning() << "fresh modal active" << g.isActiveWindow()
                       << QApplication::activeWindow();
            g.SetModalResult(TVistaForm::mrOk);
        });
        g.Model().SearchStart("x", 1);
        g.Model().SearchDone("x", 1, 1, 1);
        g.ShowModal();
    }
    TProgressSeen summary;
    // Prepared before the trigger, because the summary is shown modally while the action is still
    // running.
    ModalAnswer answer({CloseSummary(summary)});
    m_program->Form1().findChild<QAction *>("mnCount")->trigger();
    QVERIFY(answer.Done());
    QCOMPARE(summary.Title, "Searching Done.");
    QCOMPARE(summary.LabelCopied, "Total Files = 5,  Total Size = " + SizeText(10000));
    QCOMPARE(summary.Label1, "(5) ");
    // Counts the profile's items, not its files: the source folder is the only item.
    QCOMPARE(summary.Label2, "(1 / 1) ");
    QVERIFY(!m_program->Front().ProgressForm());
}

void TestDesktopFrontEnd::checkListsTheNewFilesInTheViewer()
{
    // The viewer comes back modally once the check is done; it is read and closed then.
    QString report;
    QTimer poll;
    connect(&poll, &QTimer::timeout, this, [&] {
        // An early return leaves the timer running, so the next tick looks again.
        TFormTextBox *viewer = CurrentTextBox();
        if (!viewer || !viewer->isVisible() || !viewer->isModal())
            return;
        // Stopped before the click, so that no further tick can read or close the viewer again.
        poll.stop();
        report = viewer->Memo1->toPlainText();
        QTest::mouseClick(viewer->CloseButton(), Qt::LeftButton);
    });
    // Started before the action, which returns only after the modal viewer is closed; the timer
    // fires within the viewer's event loop.
    poll.start(10);
    m_program->Form1().findChild<QAction *>("mnCheckNewFiles")->trigger();
    // Only the branch that found the viewer stops the timer, so an inactive timer proves that the
    // report was read.
    QVERIFY(!poll.isActive());
    QVERIFY(!CurrentTextBox());
    QVERIFY2(
        report.contains(" " + m_source + "letter.txt  : (New File, Size = " + SizeText(1000) + ")"),
        qPrintable(report));
    // Nothing has been backed up yet, so the new files make up the whole total: 5 files and 10000
    // bytes on both sides.
    QVERIFY(report.contains(" Total: 5, Size: " + SizeText(10000) +
                            ";  New: 5, New Size: " + SizeText(10000)));
}

// No backup runs in this test, so the history is empty and the totals must be zero.
void TestDesktopFrontEnd::backedUpTotalsShowTheHistory()
{
    TDialogSeen seen;
    ModalAnswer answer({PressButton("btOK", &seen)});
    m_program->Form1().findChild<QAction *>("mnCountforHistories")->trigger();
    QVERIFY(answer.Done());
    QCOMPARE(seen.Title, "Docs");
    QCOMPARE(seen.Text, "You have backuped  0  Files,  0 Bytes\r\n");
}

void TestDesktopFrontEnd::theEndOfARunIsNotifiedWhenNoWindowIsActive_data()
{
    // Whether the main window is active when the run ends, and the notifications that the bus
    // should then have seen.
    QTest::addColumn<bool>("windowActive");
    QTest::addColumn<QStringList>("seen");
    QTest::newRow("the user watches the program") << true << QStringList();
    // The expected entry joins the title, the text and the action's key and label with bars.
    QTest::newRow("the user turned to another program")
        << false
        << QStringList{"Backup of Docs done | 5 files copied, 0 failed | open-log,Open log"};
}

void TestDesktopFrontEnd::theEndOfARunIsNotifiedWhenNoWindowIsActive()
{
    QFETCH(bool, windowActive);
    QFETCH(QStringList, seen);
    if (m_bus.Address().isEmpty())
        QSKIP(qPrintable(m_whyNoBus));
    QVERIFY(m_bus.StartService());
    // A failed comparison returns early, and the guard stops the service in that case too.
    const auto stop = qScopeGuard([&] { m_bus.StopService(); });
    m_program->Form1().activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&m_program->Form1()));
    // Makes Qt report no active window, without the need for a second program to take the focus.
    if (!windowActive)
        QApplication::setActiveWindow(nullptr);

    // The end of a run is reported directly and no backup takes place, so the "5 files" are merely
    // text passed through.
    m_program->Front().BackupEnded({"Backup of Docs done", "5 files copied, 0 failed"});

    QCOMPARE(m_bus.Seen(), seen);
}

// Supplies main() with a QApplication and runs the private slots as tests. The class is declared
// in a .cpp file, so its moc output has to be included here at the end.
QTEST_MAIN(TestDesktopFrontEnd)
#include "tst_desktopfrontend.moc"
