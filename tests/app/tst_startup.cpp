// The desktop program's run from start to end: how it ends, and what it leaves behind.

#include "app/AppStyle.h"
#include "app/FernholdApplication.h"
#include "app/StartUp.h"
#include "core/TextHelpers.h"
#include "support/DialogSteps.h"
#include "support/TestFiles.h"
#include "support/ToolRun.h"

#include <QTableView>
#include <QTest>
#include <QToolButton>

namespace
{

QWidget *topLevel(const QString &name)
{
    for (QWidget *widget : QApplication::topLevelWidgets()) {
        if (widget->objectName() == name && widget->isVisible())
            return widget;
    }
    return nullptr;
}

void click(QWidget *window, const char *button)
{
    QVERIFY(window);
    auto *target = window->findChild<QToolButton *>(button);
    QVERIFY(target);
    QTest::mouseClick(target, Qt::LeftButton);
}

// Pauses the run once the progress window of its phase `phase` (0: the search, 1: the copy)
// shows, then presses Quit on the main window; the presses are queued, so that the run's own
// event processing delivers them.
class QuitDuringPausedRun : public QObject
{
public:
    explicit QuitDuringPausedRun(int phase) : m_phase(phase) { qApp->installEventFilter(this); }
    bool Pressed = false;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (!Pressed && event->type() == QEvent::Show && watched->inherits("TProgressForm") &&
            m_shown++ == m_phase) {
            Pressed = true;
            auto *progress = static_cast<QWidget *>(watched);
            QMetaObject::invokeMethod(
                this,
                [progress] {
                    click(progress, "btPause");
                    click(topLevel("Form1"), "sbQuit");
                },
                Qt::QueuedConnection);
        }
        return false;
    }

private:
    int m_phase;
    int m_shown = 0;
};

} // namespace

class TestStartUp : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { ApplyAppStyle(*qApp); }
    // One case only: the end of the program cannot be undone within the test process.
    void quitDuringAPausedCopyEndsTheProgramOnceTheRunHasWoundUp();
};

void TestStartUp::quitDuringAPausedCopyEndsTheProgramOnceTheRunHasWoundUp()
{
    TestFolder folder;
    folder.write("source/a.txt", "alpha");
    const QString target = folder.makeFolder("target");
    const QString data = folder.file("Data");
    QCOMPARE(RunTool({"--data", data, "create", "Docs"}).ExitCode, 0);
    QCOMPARE(RunTool({"--data", data, "add", "Docs", folder.file("source")}).ExitCode, 0);

    QuitDuringPausedRun quit(1);
    ModalAnswer answer({ChooseFolder(target), PressButton("btOK")});
    QTimer::singleShot(0, [] {
        QWidget *form = topLevel("Form1");
        QVERIFY(form);
        form->findChild<QTableView *>("lvProfile")->selectRow(0);
        click(form, "sbBackup");
    });
    // Returns only when the message loop has ended.
    QCOMPARE(RunProgram(folder.path()), 0);
    QVERIFY(answer.Done());
    QVERIFY(quit.Pressed);
    QCOMPARE(topLevel("Form1"), nullptr);

    // The stopped run wrote its log, and copied nothing after the pause.
    const QString log = BytesToText(readBytes(folder.file("Data/Logs.txt")));
    QVERIFY2(log.contains("***** Backup End *****"), qPrintable(log));
    QVERIFY(!QFile::exists(target + "a.txt"));
    // No process holds the Data folder any more: the tool gets it.
    QCOMPARE(RunTool({"--data", data, "list"}).ExitCode, 0);
}

int main(int argc, char **argv)
{
    TFernholdApplication app(argc, argv);
    TestStartUp test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}

#include "tst_startup.moc"
