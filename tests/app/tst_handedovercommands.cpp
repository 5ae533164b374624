// fernhold-cli beside the open desktop program: a backup, count or check runs in the program and
// the tool prints what a direct run prints, with the same exit status; commands that change
// profiles are refused with status 5, and so is a run while another runs, with --no-wait.

#include "app/AppStyle.h"
#include "app/DesktopProgram.h"
#include "app/FernholdApplication.h"
#include "core/TextHelpers.h"
#include "core/platform/CommandChannel.h"
#include "core/platform/SingleInstance.h"
#include "support/DialogSteps.h"
#include "support/DuringProgress.h"
#include "support/TestFiles.h"
#include "support/ToolRun.h"
#include "ui/windows/MainWindow.h"

#include <QDirIterator>
#include <QLocalSocket>
#include <QProcess>
#include <QRegularExpression>
#include <QTableView>
#include <QTest>
#include <QToolButton>
#include <csignal>

namespace
{

// A profile "Docs" over source/ (two files), and when `withMissing` a folder that does not
// exist; made by the tool, as a user would.
void makeProfile(TestFolder &folder, bool withMissing)
{
    // The same times in both folders: a check's records show them.
    const QDateTime written(QDate(2013, 9, 20), QTime(10, 11, 12));
    folder.write("source/a.txt", "alpha", written);
    folder.write("source/sub/b.txt", "beta", written);
    folder.makeFolder("target");
    QStringList paths{folder.file("source")};
    if (withMissing)
        paths << folder.file("gone");
    QVERIFY(MakeProfileWithTool(folder.file("Data"), paths));
}

// The tool's arguments for `folder`: "<folder>" stands for its path.
QStringList arguments(const QStringList &command, const TestFolder &folder)
{
    QStringList result{"--data", folder.file("Data")};
    for (const QString &argument : command)
        result << QString(argument).replace("<folder>", folder.path());
    return result;
}

// The output with the folder's path and the measured speeds left out, so that two runs compare.
QString portable(QString text, const TestFolder &folder)
{
    // "Speed: 9,000 Bytes/s", "AVG Speed: 254.59 MB", or "-" for a run too short to time.
    static const QRegularExpression speed(QStringLiteral("Speed: (-|[0-9.,]+ [A-Za-z/]+)"));
    return text.replace(folder.path(), "<folder>").replace(speed, "Speed: ...");
}

// True while this process writes a file of more than 1 MiB below `folder`.
bool writesLargeFileInto(const QString &folder)
{
    for (const QFileInfo &fd :
         QDir(QStringLiteral("/proc/self/fd")).entryInfoList(QDir::AllEntries | QDir::System)) {
        if (fd.symLinkTarget().startsWith(folder) && fd.size() > (1 << 20))
            return true;
    }
    return false;
}

QStringList filesBelow(const QString &folder)
{
    QStringList files;
    QDirIterator it(folder, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext())
        files << it.next().mid(folder.size());
    files.sort();
    return files;
}

// The desktop program on a program folder, holding its Data folder as a started program does.
struct OpenProgram {
    explicit OpenProgram(const QString &folder)
        : Program(folder), Instance(Program.Store().DataFolder())
    {
        Started = Instance.CheckPreviousInstance() == TSingleInstance::TStart::Running;
        Program.AcceptHandOvers(Instance);
        Program.Form1().show();
    }
    TDesktopProgram Program;
    TSingleInstance Instance;
    bool Started = false;
};

} // namespace

class TestHandedOverCommands : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { ApplyAppStyle(*qApp); }
    void aCommandBesideTheProgramPrintsWhatADirectRunPrints_data();
    void aCommandBesideTheProgramPrintsWhatADirectRunPrints();
    void commandsThatChangeProfilesAreRefusedWhileTheProgramIsOpen();
    void aRunUnderWayMakesTheToolWaitOrWithNoWaitEndBusy();
    void aStoppedRunCountsOnlyTheCopiesThatArrived();
    void aRequestTheProgramCannotTakeIsRefused_data();
    void aRequestTheProgramCannotTakeIsRefused();
};

void TestHandedOverCommands::aCommandBesideTheProgramPrintsWhatADirectRunPrints_data()
{
    QTest::addColumn<QStringList>("command");
    QTest::addColumn<bool>("withMissing");
    QTest::addColumn<int>("status");
    QTest::newRow("backup") << QStringList{"backup", "Docs", "<folder>/target"} << false << 0;
    QTest::newRow("backup with a missing source")
        << QStringList{"backup", "Docs", "<folder>/target", "--no-history"} << true << 1;
    QTest::newRow("count") << QStringList{"count", "Docs"} << false << 0;
    QTest::newRow("check") << QStringList{"check", "1"} << false << 0;
    QTest::newRow("check as records") << QStringList{"check", "1", "--format", "tsv"} << false << 0;
    QTest::newRow("unknown profile") << QStringList{"count", "Nope"} << false << 2;
}

void TestHandedOverCommands::aCommandBesideTheProgramPrintsWhatADirectRunPrints()
{
    QFETCH(QStringList, command);
    QFETCH(bool, withMissing);
    QFETCH(int, status);
    TestFolder direct;
    TestFolder beside;
    makeProfile(direct, withMissing);
    makeProfile(beside, withMissing);

    const TToolRun expected = RunTool(arguments(command, direct));
    OpenProgram open(beside.path());
    QVERIFY(open.Started);
    const TToolRun run = RunTool(arguments(command, beside));

    QCOMPARE(run.ExitCode, status);
    QCOMPARE(expected.ExitCode, status);
    QCOMPARE(portable(run.Out, beside), portable(expected.Out, direct));
    QCOMPARE(portable(run.Err, beside), portable(expected.Err, direct));
    QCOMPARE(filesBelow(beside.file("target")), filesBelow(direct.file("target")));
    if (command.first() == "backup") {
        QVERIFY(!filesBelow(beside.file("target")).isEmpty());
        // The program ran it: its profile list shows the run's statistics.
        QCOMPARE(open.Program.Store().ProfileList.GetTokenStr(0, "LastBackupDir"),
                 beside.file("target"));
    }
}

void TestHandedOverCommands::commandsThatChangeProfilesAreRefusedWhileTheProgramIsOpen()
{
    TestFolder folder;
    makeProfile(folder, false);
    OpenProgram open(folder.path());
    QVERIFY(open.Started);
    const TToolRun add = RunTool(arguments({"add", "Docs", "<folder>/target"}, folder));
    QCOMPARE(add.ExitCode, 5);
    QVERIFY2(add.Err.startsWith("Fernhold is open on the data folder " + folder.file("Data")),
             qPrintable(add.Err));
    QCOMPARE(RunTool(arguments({"create", "Other"}, folder)).ExitCode, 5);
    QCOMPARE(open.Program.Store().ProfileList.Count(), 1);
}

void TestHandedOverCommands::aRunUnderWayMakesTheToolWaitOrWithNoWaitEndBusy()
{
    TestFolder folder;
    makeProfile(folder, false);
    folder.makeFolder("second");
    OpenProgram open(folder.path());
    QVERIFY(open.Started);

    // A run from the main window, paused; meanwhile two tools come.
    TToolRun noWait;
    QProcess waiting;
    DuringProgress during(0, [&](QWidget *progress) {
        ClickToolButton(progress, "btPause");
        noWait = RunTool(arguments({"backup", "Docs", "<folder>/second", "--no-wait"}, folder));
        waiting.start(FERNHOLD_CLI_PATH, arguments({"backup", "Docs", "<folder>/second"}, folder));
        QByteArray waitingSays;
        QTRY_VERIFY2((waitingSays += waiting.readAllStandardError())
                         .contains("this one starts when it has finished"),
                     waitingSays.constData());
        ClickToolButton(progress, "btPause");
    });
    // The folder picker, the confirmation, and the summary's Close.
    ModalAnswer answer({ChooseFolder(folder.file("target")), PressButton("btOK"),
                        [](QWidget *summary) { ClickToolButton(summary, "sbStop"); }});
    open.Program.Form1().findChild<QTableView *>("lvProfile")->selectRow(0);
    ClickToolButton(&open.Program.Form1(), "sbBackup");
    QVERIFY(answer.Done());
    QVERIFY(during.Ran());

    QCOMPARE(noWait.ExitCode, 5);
    QVERIFY2(noWait.Err.startsWith("Fernhold is running a backup"), qPrintable(noWait.Err));
    QVERIFY(filesBelow(folder.file("target")).contains("/source/a.txt"));
    // The waiting tool's backup runs once the program is free.
    QTRY_COMPARE_WITH_TIMEOUT(waiting.state(), QProcess::NotRunning, 60000);
    QCOMPARE(waiting.exitCode(), 0);
    QCOMPARE(filesBelow(folder.file("second")), filesBelow(folder.file("target")));
}

void TestHandedOverCommands::aStoppedRunCountsOnlyTheCopiesThatArrived()
{
    TestFolder folder;
    makeProfile(folder, false);
    QVERIFY(makeLongCopyFile(folder.write("source/large.bin", QByteArray())));
    OpenProgram open(folder.path());
    QVERIFY(open.Started);
    QProcess tool;
    // The program copies inside the events it is handed: the watch runs among them.
    QTimer watch;
    connect(&watch, &QTimer::timeout, [&] {
        if (writesLargeFileInto(folder.file("target/source/"))) {
            ::kill(pid_t(tool.processId()), SIGINT);
            watch.stop();
        }
    });
    watch.start(5);
    tool.start(FERNHOLD_CLI_PATH, arguments({"backup", "Docs", "<folder>/target"}, folder));

    QTRY_COMPARE_WITH_TIMEOUT(tool.state(), QProcess::NotRunning, 60000);
    QVERIFY(!watch.isActive());

    const QString out = QString::fromUtf8(tool.readAllStandardOutput());
    QVERIFY2(tool.exitCode() == 3, qPrintable(out + tool.readAllStandardError()));
    const qsizetype arrived = filesBelow(folder.file("target/source")).size();
    QVERIFY2(out.contains(QStringLiteral("( Total Copied = %1, Failed = 1 )").arg(arrived)),
             qPrintable(out));
    QVERIFY(!filesBelow(folder.file("target")).contains("/source/large.bin"));
    const QString log = BytesToText(readBytes(folder.file("Data/Logs.txt")));
    QVERIFY2(log.contains(QStringLiteral("Copied = %1,  Error = 1").arg(arrived)), qPrintable(log));
}

void TestHandedOverCommands::aRequestTheProgramCannotTakeIsRefused_data()
{
    // The request's fields after its word; "<data>" stands for the program's Data folder.
    QTest::addColumn<QStringList>("fields");
    QTest::addColumn<QString>("answer");
    QTest::newRow("another data folder") << QStringList{"1", "<other>", "count", "wait", "Docs"}
                                         << "Fernhold holds another data folder than ";
    QTest::newRow("another protocol version")
        << QStringList{"2", "<data>", "count", "wait", "Docs"}
        << "This Fernhold speaks another version of the hand-over";
    QTest::newRow("a command that changes profiles")
        << QStringList{"1", "<data>", "create", "wait", "Docs"}
        << "Fernhold does not run this command for fernhold-cli.";
}

void TestHandedOverCommands::aRequestTheProgramCannotTakeIsRefused()
{
    QFETCH(QStringList, fields);
    QFETCH(QString, answer);
    TestFolder folder;
    TestFolder other;
    makeProfile(folder, false);
    makeProfile(other, false);
    OpenProgram open(folder.path());
    QVERIFY(open.Started);
    const QString data = open.Program.Store().DataFolder();
    fields.replaceInStrings("<data>", data).replaceInStrings("<other>", other.file("Data/"));

    QLocalSocket socket;
    socket.connectToServer(TSingleInstance::PrivateFolder() + '/' +
                           TSingleInstance::InstanceName(data));
    QVERIFY(socket.waitForConnected(5000));
    socket.write(EncodeChannelLine("fernhold-command", fields));
    QTRY_VERIFY(socket.canReadLine());
    const TChannelLine line = DecodeChannelLine(socket.readLine());
    QCOMPARE(line.Word, "refused");
    QVERIFY2(line.Fields.value(0).startsWith(answer), qPrintable(line.Fields.value(0)));
    // Nothing ran: the profile has no backup.
    QCOMPARE(open.Program.Store().ProfileList.GetTokenStr(0, "BackupDate"), QString());
}

int main(int argc, char **argv)
{
    TFernholdApplication app(argc, argv);
    TestHandedOverCommands test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}

#include "tst_handedovercommands.moc"
