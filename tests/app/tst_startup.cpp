// The desktop program's run from start to end: how it ends, and what it leaves behind.

#include "app/AppStyle.h"
#include "app/FernholdApplication.h"
#include "app/StartUp.h"
#include "core/TextHelpers.h"
#include "support/DialogSteps.h"
#include "support/DuringProgress.h"
#include "support/TestFiles.h"
#include "support/ToolRun.h"

#include <QTableView>
#include <QTest>
#include <QToolButton>

class TestStartUp : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { ApplyAppStyle(*qApp); }
    void aDataFolderOthersMayWriteEndsTheStartWithItsReason();
    // The last case: the end of the program cannot be undone within the test process.
    void quitDuringAPausedCopyEndsTheProgramOnceTheRunHasWoundUp();
};

void TestStartUp::aDataFolderOthersMayWriteEndsTheStartWithItsReason()
{
    TestFolder folder;
    QVERIFY(MakeProfileWithTool(folder.file("Data"), {folder.file("source")}));
    QVERIFY(QFile::setPermissions(folder.file("Data"), QFileDevice::Permissions(0x7777)));

    // What the start shows in its message box ("Fernhold cannot start").
    QString reason;
    try {
        RunProgram(folder.path());
    } catch (const std::exception &error) {
        reason = QString::fromUtf8(error.what());
    }

    QVERIFY2(reason.contains(folder.file("Data") +
                             " can be written by other users (mode 0777), who could put their "
                             "own files there; no data file is read or written there until it is "
                             "fixed with: chmod go-w '" +
                             folder.file("Data") + "'"),
             qPrintable(reason));
    QCOMPARE(VisibleWindow("Form1"), nullptr);
}

void TestStartUp::quitDuringAPausedCopyEndsTheProgramOnceTheRunHasWoundUp()
{
    TestFolder folder;
    folder.write("source/a.txt", "alpha");
    const QString target = folder.makeFolder("target");
    const QString data = folder.file("Data");
    QVERIFY(MakeProfileWithTool(data, {folder.file("source")}));

    // Paused before the first copy, then Quit.
    DuringProgress quit(1, [](QWidget *progress) {
        ClickToolButton(progress, "btPause");
        ClickToolButton(VisibleWindow("Form1"), "sbQuit");
    });
    ModalAnswer answer({ChooseFolder(target), PressButton("btOK")});
    QTimer::singleShot(0, [] {
        QWidget *form = VisibleWindow("Form1");
        QVERIFY(form);
        form->findChild<QTableView *>("lvProfile")->selectRow(0);
        ClickToolButton(form, "sbBackup");
    });
    // Returns only when the message loop has ended.
    QCOMPARE(RunProgram(folder.path()), 0);
    QVERIFY(answer.Done());
    QVERIFY(quit.Ran());
    QCOMPARE(VisibleWindow("Form1"), nullptr);

    // The stopped run wrote its log, and copied nothing after the pause.
    const QString log = BytesToText(readBytes(folder.file("Data/Logs.txt")));
    QVERIFY2(log.contains("***** Backup End *****"), qPrintable(log));
    QVERIFY(!QFile::exists(target + "source/a.txt"));
    QVERIFY2(log.contains("Copied = 0,  Error = "), qPrintable(log));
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
