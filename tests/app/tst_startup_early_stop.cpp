// A stop that arrives while the desktop program starts, before its window is shown, ends it as
// Quit does instead of being lost. A case of its own: the end of the program cannot be undone
// within the test process.

#include "app/AppStyle.h"
#include "app/FernholdApplication.h"
#include "app/StartUp.h"
#include "core/platform/StopSignals.h"
#include "support/DuringProgress.h"
#include "support/TestFiles.h"

#include <QTest>
#include <QTimer>
#include <csignal>

class TestStartUpEarlyStop : public QObject
{
    Q_OBJECT

private slots:
    void aStopBeforeTheWindowShowsEndsTheProgram();
};

void TestStartUpEarlyStop::aStopBeforeTheWindowShowsEndsTheProgram()
{
    TestFolder folder;
    // As main() does first; the signal comes before anything else of the program exists.
    InstallStopSignalHandlers();
    QCOMPARE(::raise(SIGTERM), 0);
    // Only against a hang: a program that lost the stop would wait for its user.
    bool closedByTheTest = false;
    QTimer::singleShot(30000, [&closedByTheTest] {
        closedByTheTest = true;
        if (QWidget *form = VisibleWindow("Form1"))
            form->close();
    });

    QCOMPARE(RunProgram(folder.path()), 0);

    QVERIFY(!closedByTheTest);
    QCOMPARE(VisibleWindow("Form1"), nullptr);
}

int main(int argc, char **argv)
{
    TFernholdApplication app(argc, argv);
    ApplyAppStyle(app);
    TestStartUpEarlyStop test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}

#include "tst_startup_early_stop.moc"
