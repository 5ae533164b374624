// The Logs window over the running log: what it shows at start-up, how it grows, clearing and
// the retention choice.

#include "core/DataStore.h"
#include "logs/LogBuffer.h"
#include "support/DialogSteps.h"
#include "support/NamedCommands.h"
#include "support/TestFiles.h"
#include "ui/windows/LogsWindow.h"

#include <QApplication>
#include <QCheckBox>
#include <QPlainTextEdit>
#include <QTest>
#include <QToolButton>
#include <memory>

namespace
{

// One line for each of `days` consecutive dates, the newest last, with an empty line between.
QStringList DatedLines(int days)
{
    // Two entries a day, so 2 days give "2013-01-01 10:00 run", "", "2013-01-02 10:00 run", "".
    // The list ends with an empty string, and the joined text therefore ends with a line break.
    QStringList lines;
    for (int day = 0; day < days; ++day)
        lines << QDate(2013, 1, 1).addDays(day).toString("yyyy-MM-dd") + " 10:00 run"
              << "";
    return lines;
}

} // namespace

// Each test writes its own log file and builds store, log and window over it through make() or
// open(); init() supplies the empty folder and cleanup() takes everything down again, so no test
// sees another's log or setting.
class TestLogsWindow : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void startUpShowsTheLogPrunedByTheSetting_data();
    void startUpShowsTheLogPrunedByTheSetting();
    void linesShowAsTheyAreAdded();
    void clearingEmptiesLogAndFileOnlyWhenConfirmed_data();
    void clearingEmptiesLogAndFileOnlyWhenConfirmed();
    void theCheckBoxSetsTheRetention();
    void theWindowOpensBesideTheMainWindowWhicheverIsActive();
    void keysRunTheCommands_data();
    void keysRunTheCommands();
    void toolButtonsNameTheirKeys_data();
    void toolButtonsNameTheirKeys();

private:
    // The window over a log of `logLines`, made as at start-up (hidden), and then shown.
    TFormLogs &make(const QStringList &logLines, bool keepDays);
    TFormLogs &open(const QStringList &logLines, bool keepDays);
    QString shown() const { return m_form->findChild<QPlainTextEdit *>("Memo1")->toPlainText(); }

    // Declared in the order they are built: the window is given references to the log and the
    // store, so it has to go before them.
    std::unique_ptr<TestFolder> m_folder;
    std::unique_ptr<DataStore> m_store;
    std::unique_ptr<LogBuffer> m_log;
    std::unique_ptr<TFormLogs> m_form;
};

void TestLogsWindow::init()
{
    m_folder = std::make_unique<TestFolder>();
}

void TestLogsWindow::cleanup()
{
    // The window first, since it was built on *m_log and *m_store; the folder with the files last.
    m_form.reset();
    m_log.reset();
    m_store.reset();
    m_folder.reset();
}

TFormLogs &TestLogsWindow::make(const QStringList &logLines, bool keepDays)
{
    // The log file and the retention setting have to be in place before the window is made,
    // because the pruning test expects the window to show the result of both as soon as it opens.
    m_folder->write("Data/Logs.txt", utf16File(logLines));
    m_store = std::make_unique<DataStore>(m_folder->path());
    m_store->LogsKeepDays = keepDays;
    m_log = std::make_unique<LogBuffer>(m_store->LogsFileName);
    m_form = std::make_unique<TFormLogs>(*m_log, *m_store);
    return *m_form;
}

TFormLogs &TestLogsWindow::open(const QStringList &logLines, bool keepDays)
{
    // With no main window to stand beside. A window that is not exposed in time gives only a
    // warning, and the test then fails or passes on its own checks.
    make(logLines, keepDays).ShowLogs(nullptr);
    if (!QTest::qWaitForWindowExposed(m_form.get()))
        qWarning("The Logs window was not exposed.");
    return *m_form;
}

void TestLogsWindow::startUpShowsTheLogPrunedByTheSetting_data()
{
    // Of 40 dates the 9 oldest go. A date takes two entries in DatedLines, so mid(18) begins at
    // 2013-01-10, and the nine empty strings in front are the blank lines that followed the
    // dropped dates.
    QTest::addColumn<bool>("keepDays");
    QTest::addColumn<QStringList>("lines");
    // The empty lines of the pruned dates stay.
    QTest::newRow("kept to the newest 31 dates")
        << true << QStringList(9, QString()) + DatedLines(40).mid(18);
    QTest::newRow("kept whole") << false << DatedLines(40);
}

void TestLogsWindow::startUpShowsTheLogPrunedByTheSetting()
{
    QFETCH(bool, keepDays);
    QFETCH(QStringList, lines);
    open(DatedLines(40), keepDays);
    QCOMPARE(shown(), lines.join('\n'));
    QCOMPARE(m_form->findChild<QCheckBox *>("cbKeepDays")->isChecked(), keepDays);
}

void TestLogsWindow::linesShowAsTheyAreAdded()
{
    open({"2013-05-04 09:05 x"}, true);
    // The clock stands still at 09:07, which makes the stamp of the added line predictable. The
    // empty line gets no stamp: it shows only as the line break that ends the expected text.
    m_log->SetClock([] { return QDateTime(QDate(2013, 5, 4), QTime(9, 7)); });
    m_log->AddLog("Copied = 3,  Error = 1");
    m_log->AddLog("");
    QCOMPARE(shown(), "2013-05-04 09:05 x\n2013-05-04 09:07 Copied = 3,  Error = 1\n");
}

void TestLogsWindow::clearingEmptiesLogAndFileOnlyWhenConfirmed_data()
{
    // The object name of the button pressed in the question.
    QTest::addColumn<QString>("answer");
    QTest::addColumn<bool>("cleared");
    QTest::newRow("yes") << "btOK" << true;
    QTest::newRow("cancel") << "btCancel" << false;
}

void TestLogsWindow::clearingEmptiesLogAndFileOnlyWhenConfirmed()
{
    QFETCH(QString, answer);
    QFETCH(bool, cleared);
    const QStringList lines = DatedLines(2);
    open(lines, true);
    // Compared byte for byte after a cancel, so rewriting the file with other bytes would fail
    // too.
    const QByteArray before = readBytes(m_store->LogsFileName);
    TDialogSeen seen;
    // Set up before the click, because the modal question is answered while mouseClick is still
    // running.
    ModalAnswer answered({PressButton(answer, &seen)});
    QTest::mouseClick(m_form->findChild<QToolButton *>("sbClear"), Qt::LeftButton);
    QVERIFY(answered.Done());
    QCOMPARE(seen.Title, "Clear Confirm");
    QCOMPARE(seen.Text, "Clear Logs?");
    QCOMPARE(shown(), cleared ? QString() : lines.join('\n'));
    QCOMPARE(readBytes(m_store->LogsFileName), cleared ? utf16File({}) : before);
}

void TestLogsWindow::theCheckBoxSetsTheRetention()
{
    open({}, true);
    // The box starts checked, as the setting is true, so one click unchecks it; the store must
    // have the new value at once, without the window being closed.
    QTest::mouseClick(m_form->findChild<QCheckBox *>("cbKeepDays"), Qt::LeftButton);
    QVERIFY(!m_store->LogsKeepDays);
}

void TestLogsWindow::theWindowOpensBesideTheMainWindowWhicheverIsActive()
{
    // The first time: later it opens where it was closed.
    make({}, true);
    // Small enough to fit on the screen beside the main window.
    m_form->resize(400, 300);
    // After a failed run another window (the progress summary) is the active one.
    QWidget mainWindow, active;
    // The two windows stand apart so that the result tells which one was used: beside the main
    // window the log comes to about (70, 80), beside the active one it would come to about (350,
    // 250).
    mainWindow.setGeometry(20, 30, 400, 300);
    active.setGeometry(300, 200, 200, 100);
    mainWindow.show();
    active.show();
    active.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&active));
    m_form->ShowLogs(&mainWindow);
    QCOMPARE(m_form->frameGeometry().topLeft(),
             mainWindow.frameGeometry().topLeft() + QPoint(50, 50));
}

void TestLogsWindow::keysRunTheCommands_data()
{
    // QTest checks each value against the type of its column. A lone Qt::Key has to be wrapped for
    // that, while modifiers joined to a key already give a QKeyCombination.
    QTest::addColumn<QKeyCombination>("key");
    QTest::addColumn<QString>("asks"); // the question the key asks; none: it closes the window
    QTest::newRow("Esc closes") << QKeyCombination(Qt::Key_Escape) << "";
    QTest::newRow("Ctrl+Shift+Del asks before it clears")
        << (Qt::CTRL | Qt::SHIFT | Qt::Key_Delete) << "Clear Logs?";
}

void TestLogsWindow::keysRunTheCommands()
{
    QFETCH(QKeyCombination, key);
    QFETCH(QString, asks);
    open(DatedLines(2), true);
    // The log has the focus: it scrolls from the keyboard.
    QWidget *log = m_form->findChild<QPlainTextEdit *>("Memo1");
    QCOMPARE(QApplication::focusWidget(), log);
    TDialogSeen seen;
    // Esc brings up no question, so this answer may stay unused; that is why Done() is not checked
    // here and seen.Text then stays empty.
    ModalAnswer answer({PressButton("btCancel", &seen)});
    QTest::keyClick(log, key.key(), key.keyboardModifiers());
    QCOMPARE(seen.Text, asks);
    // Only the key that asks leaves the window open. The question is cancelled, so the lines must
    // be the same for both keys.
    QCOMPARE(m_form->isVisible(), !asks.isEmpty());
    QCOMPARE(shown(), DatedLines(2).join('\n'));
}

void TestLogsWindow::toolButtonsNameTheirKeys_data()
{
    QTest::addColumn<QString>("button");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("tip");
    QTest::newRow("Close") << "sbQuit"
                           << "Close"
                           << "Close (Esc)";
    QTest::newRow("Clear") << "sbClear"
                           << "Clear"
                           << "Clear (Ctrl+Shift+Del)\nClear all logs";
}

void TestLogsWindow::toolButtonsNameTheirKeys()
{
    QFETCH(QString, button);
    QFETCH(QString, name);
    QFETCH(QString, tip);
    // make() is enough: the names and tips are read from a window that was not shown.
    const TNamedCommand named = NamedCommand(&make({}, true), button);
    QCOMPARE(named.Name, name);
    QCOMPARE(named.Tip, tip);
}

QTEST_MAIN(TestLogsWindow)
#include "tst_logswindow.moc"
