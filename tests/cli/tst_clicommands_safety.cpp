// The tool as a careless or hostile neighbour meets it: links planted in the backup, the Data
// folder or the destination, values that would break a schedule's units, stops that come early,
// other spellings of the data folder, and data files that are not the program's own.

#include "core/StrList.h"
#include "core/TextHelpers.h"
#include "core/platform/SingleInstance.h"
#include "support/TestFiles.h"
#include "support/ToolRun.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTest>
#include <QThread>
#include <csignal>
#include <unistd.h>

namespace
{

// A folder with the Data folder, a source and a target; the schedules and the trash stay in it.
class SafetyFixture
{
public:
    SafetyFixture()
    {
        Environment.insert("XDG_DATA_HOME", Root.folder("user-data"));
        Environment.insert("XDG_CONFIG_HOME", Root.folder("config"));
    }

    TToolRun Run(const QStringList &arguments)
    {
        return RunTool(QStringList{"--data", Data} + arguments, Environment);
    }

    // Runs `script` with sh in the fixture's folder; "$NOBODY command" runs a command as the
    // user nobody, who may enter the folder.
    bool Shell(const QString &script)
    {
        QProcess shell;
        shell.setWorkingDirectory(Root.path());
        shell.start("sh", {"-ec", "NOBODY='setpriv --reuid=65534 --regid=65534 --clear-groups'\n"
                                  "chmod 755 .\n" +
                                      script});
        return shell.waitForFinished() && shell.exitStatus() == QProcess::NormalExit &&
               shell.exitCode() == 0;
    }

    // The profile "Docs" of the folder src, backed up once into the target.
    bool BackedUpProfile()
    {
        Root.write("src/a.txt", "alpha");
        return Run({"create", "Docs"}).ExitCode == 0 &&
               Run({"add", "Docs", Source}).ExitCode == 0 &&
               Run({"--quiet", "backup", "Docs", Target}).ExitCode == 0;
    }

    TestFolder Root;
    QString Data = Root.folder("Data");
    QString Source = Root.makeFolder("src");
    QString Target = Root.makeFolder("target");
    QProcessEnvironment Environment = QProcessEnvironment::systemEnvironment();
};

QString placed(QString text, const TestFolder &root)
{
    return text.replace(u'@', root.path() + u'/');
}

} // namespace

class TestCliSafety : public QObject
{
    Q_OBJECT

private slots:
    void aDataFolderOthersCouldWriteIsRefused_data();
    void aDataFolderOthersCouldWriteIsRefused();
    void scheduleValuesWithAControlCharacterAreRefused_data();
    void scheduleValuesWithAControlCharacterAreRefused();
    void aStopAtAnyMomentAfterTheStartEndsTheRunAsStopped_data();
    void aStopAtAnyMomentAfterTheStartEndsTheRunAsStopped();
    void everyPathToTheDataFolderMeetsItsLock_data();
    void everyPathToTheDataFolderMeetsItsLock();
    void overlongDataLinesAreRefusedNamingFileAndLine_data();
    void overlongDataLinesAreRefusedNamingFileAndLine();
    void linksEverywhereChangeNothingOutsideTheBackup();
};

void TestCliSafety::aDataFolderOthersCouldWriteIsRefused_data()
{
    QTest::addColumn<QString>("setup"); // after a first backup; "@" is the fixture's folder
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QString>("message"); // part of the standard error

    const QString plantLinks =
        "chmod 777 Data && $NOBODY sh -c 'rm Data/Hist-0001.txt Data/Logs.txt && "
        "ln -s ../root-only-history Data/Hist-0001.txt && ln -s ../root-only-log Data/Logs.txt'";
    QTest::newRow("links planted in a Data folder all may write")
        << plantLinks << 2
        << "@Data can be written by other users (mode 0777), who could put their own files "
           "there; no data file is read or written there until it is fixed with: chmod go-w "
           "'@Data'\n";
    QTest::newRow("the links left after the folder was closed")
        << plantLinks + " && chmod 755 Data" << 2
        << " is a link that another user (65534) made; no data file is read or written through "
           "it. Remove it unless you trust it: rm '@Data/";
    QTest::newRow("a log others may write")
        << "chmod 666 Data/Logs.txt" << 2
        << "@Data/Logs.txt can be written by other users (mode 0666)";
    QTest::newRow("the user's own link to their own log")
        << "mv Data/Logs.txt my-log && ln -s ../my-log Data/Logs.txt" << 0 << "";
}

void TestCliSafety::aDataFolderOthersCouldWriteIsRefused()
{
    QFETCH(QString, setup);
    QFETCH(int, exitCode);
    QFETCH(QString, message);
    if (::geteuid() != 0)
        QSKIP("the other user's links are planted as root's neighbour, nobody");
    SafetyFixture f;
    QVERIFY(f.BackedUpProfile());
    const QString history = f.Root.write("root-only-history", "root's own history");
    const QString log = f.Root.write("root-only-log", "root's own log");
    QVERIFY(f.Shell("chmod 600 root-only-history root-only-log\n" + setup));
    f.Root.write("src/b.txt", "bravo");

    const TToolRun run = f.Run({"--quiet", "backup", "Docs", f.Target});

    QCOMPARE(run.ExitCode, exitCode);
    QVERIFY2(run.Err.contains(placed(message, f.Root)), qPrintable(run.Err));
    QCOMPARE(readBytes(history), "root's own history");
    QCOMPARE(readBytes(log), "root's own log");
    // Refused before anything was read: nothing is copied either.
    QCOMPARE(QFileInfo::exists(f.Target + "src/b.txt"), exitCode == 0);
    if (exitCode == 0)
        QVERIFY(BytesToText(readBytes(f.Root.file("my-log"))).count("***** Backup End *****") == 2);
}

void TestCliSafety::scheduleValuesWithAControlCharacterAreRefused_data()
{
    QTest::addColumn<QString>("folder"); // the target, made in the fixture's folder
    QTest::addColumn<QStringList>("options");
    QTest::addColumn<QString>("shown"); // how the refusal shows it; "@" the fixture's folder

    QTest::newRow("a line break that would add a unit line")
        << "t\nExecStartPre=/bin/touch /tmp/fernhold-pwned" << QStringList{"--daily", "02:30"}
        << "@t\\x0AExecStartPre=/bin/touch /tmp/fernhold-pwned";
    QTest::newRow("a carriage return") << "t\rx" << QStringList{"--hourly"} << "@t\\x0Dx";
    QTest::newRow("a tab in a crontab line")
        << "t\tx" << QStringList{"--daily", "02:30", "--cron"} << "@t\\x09x";
}

void TestCliSafety::scheduleValuesWithAControlCharacterAreRefused()
{
    QFETCH(QString, folder);
    QFETCH(QStringList, options);
    QFETCH(QString, shown);
    SafetyFixture f;
    // No systemctl to find: the tool would say how to enable the units it wrote.
    f.Environment.insert("PATH", f.Root.makeFolder("no-programs"));
    QCOMPARE(f.Run({"create", "Docs"}).ExitCode, 0);
    const QString target = f.Root.makeFolder(folder);

    const TToolRun run = f.Run(QStringList{"schedule", "Docs", target} + options);

    QCOMPARE(run.ExitCode, 2);
    QCOMPARE(run.Err, "Error: A schedule cannot hold a control character (a line break, a "
                      "tab...): \"" +
                          placed(shown, f.Root) + "\". Choose a name without one.\n");
    QCOMPARE(run.Out, QString());
    QCOMPARE(filesInTree(f.Root.folder("config")), QStringList());
}

void TestCliSafety::aStopAtAnyMomentAfterTheStartEndsTheRunAsStopped_data()
{
    QTest::addColumn<int>("delayMs"); // after the process was started
    for (const int delay : {0, 1, 5, 10, 20})
        QTest::addRow("%d ms", delay) << delay;
}

void TestCliSafety::aStopAtAnyMomentAfterTheStartEndsTheRunAsStopped()
{
    QFETCH(int, delayMs);
    SafetyFixture f;
    constexpr int kFiles = 3000;
    for (int i = 0; i < kFiles; ++i)
        f.Root.write(QStringLiteral("src/f%1.txt").arg(i), "x");
    QCOMPARE(f.Run({"create", "Docs"}).ExitCode, 0);
    QCOMPARE(f.Run({"add", "Docs", f.Source}).ExitCode, 0);
    QProcess tool;
    tool.setProcessEnvironment(f.Environment);
    // Started with the stop signals blocked, as a parent may start it: a signal that comes
    // before the program can take it then waits instead of ending the process at once, and
    // must still stop the run once the program runs.
    tool.setChildProcessModifier([] {
        sigset_t stops;
        sigemptyset(&stops);
        sigaddset(&stops, SIGINT);
        sigaddset(&stops, SIGTERM);
        sigprocmask(SIG_BLOCK, &stops, nullptr);
    });
    tool.start(FERNHOLD_CLI_PATH, {"--data", f.Data, "backup", "Docs", f.Target});
    QVERIFY(tool.waitForStarted());
    QThread::msleep(ulong(delayMs));
    ::kill(pid_t(tool.processId()), SIGINT);
    QVERIFY(tool.waitForFinished(60000));

    QCOMPARE(tool.exitStatus(), QProcess::NormalExit);
    QCOMPARE(tool.exitCode(), 3);
    const QString out = QString::fromUtf8(tool.readAllStandardOutput());
    QVERIFY2(!out.contains(QStringLiteral("Copied Files: %1").arg(kFiles)), qPrintable(out));
    QVERIFY(filesInTree(f.Target).size() < kFiles);
    const QString log = BytesToText(readBytes(f.Data + "Logs.txt"));
    QVERIFY2(log.contains("***** Backup End *****"), qPrintable(log));
}

void TestCliSafety::everyPathToTheDataFolderMeetsItsLock_data()
{
    // The data folder is @a/Data; @deep is a link to @a/b, @alias one to @a/Data.
    QTest::addColumn<QString>("path");
    QTest::newRow("its real path") << "@a/Data";
    QTest::newRow("a link to it") << "@alias";
    QTest::newRow("through a link and ..") << "@deep/../Data";
    QTest::newRow("with . and a trailing slash") << "@a/./Data/";
}

void TestCliSafety::everyPathToTheDataFolderMeetsItsLock()
{
    QFETCH(QString, path);
    SafetyFixture f;
    const QString data = f.Root.makeFolder("a/Data");
    f.Root.makeFolder("a/b");
    QVERIFY(QFile::link(f.Root.file("a/b"), f.Root.file("deep")));
    QVERIFY(QFile::link(data, f.Root.file("alias")));
    TSingleInstance desktop(data);
    QCOMPARE(desktop.CheckPreviousInstance(), TSingleInstance::TStart::Running);

    const TToolRun run =
        RunTool({"--data", placed(path, f.Root), "create", "Another"}, f.Environment);

    QCOMPARE(run.ExitCode, 5);
    QVERIFY2(run.Err.startsWith("Fernhold is open on the data folder " + data),
             qPrintable(run.Err));
    QCOMPARE(folderEntries(data), QStringList());
    QVERIFY(!QFileInfo::exists(f.Root.file("Data")));
}

void TestCliSafety::overlongDataLinesAreRefusedNamingFileAndLine_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<int>("line");   // where the long line goes among the file's own lines
    QTest::addColumn<int>("length"); // of the long line
    QTest::addColumn<QStringList>("command");
    QTest::addColumn<int>("exitCode");

    constexpr int kLongest = 1024 * 1024;
    QTest::newRow("an item list") << "P-0001.txt" << 2 << kLongest + 1
                                  << QStringList{"items", "Docs"} << 2;
    QTest::newRow("the profile list")
        << "Profile.txt" << 2 << 8 * kLongest << QStringList{"list"} << 2;
    QTest::newRow("a history") << "Hist-0001.txt" << 1 << kLongest + 1
                               << QStringList{"history", "Docs"} << 2;
    QTest::newRow("the log, before a backup")
        << "Logs.txt" << 3 << kLongest + 1 << QStringList{"backup", "Docs", "<target>"} << 2;
    QTest::newRow("a line as long as is allowed")
        << "Hist-0001.txt" << 1 << kLongest << QStringList{"history", "Docs"} << 0;
}

void TestCliSafety::overlongDataLinesAreRefusedNamingFileAndLine()
{
    QFETCH(QString, file);
    QFETCH(int, line);
    QFETCH(int, length);
    QFETCH(QStringList, command);
    QFETCH(int, exitCode);
    SafetyFixture f;
    QVERIFY(f.BackedUpProfile());
    f.Root.write("src/b.txt", "bravo");
    TStrList lines;
    lines.LoadFromFile(f.Data + file);
    QStringList content = lines.Lines();
    content.insert(qMin<qsizetype>(line - 1, content.size()), QString(length, u'x'));
    f.Root.write("Data/" + file, utf16File(content));

    const TToolRun run = f.Run(command.replaceInStrings("<target>", f.Target));

    QCOMPARE(run.ExitCode, exitCode);
    if (exitCode == 0)
        return;
    // Named, never shown: the line may be megabytes long.
    QCOMPARE(run.Err, QStringLiteral("Error: Cannot open file \"%1\". Line %2 is longer than "
                                     "1048576 characters; no data file holds such a line.\n")
                          .arg(f.Data + file)
                          .arg(line));
    QVERIFY(!QFileInfo::exists(f.Target + "src/b.txt"));
}

void TestCliSafety::linksEverywhereChangeNothingOutsideTheBackup()
{
    SafetyFixture f;
    // What the links lead to, and what must stay exactly as it is.
    f.Root.write("outside/precious.txt", "precious");
    f.Root.write("outside/folder/inner.txt", "inner");
    f.Root.write("outside/runs/old.txt", "old");
    const QString outside = f.Root.folder("outside");
    // Links in the source, to a file and to a folder outside it.
    f.Root.write("src/a.txt", "alpha");
    f.Root.write("src/b.txt", "bravo");
    f.Root.write("src/sub/c.txt", "charlie");
    QVERIFY(QFile::link(outside + "precious.txt", f.Source + "to-precious.txt"));
    QVERIFY(QFile::link(outside + "folder", f.Source + "to-folder"));
    QCOMPARE(f.Run({"create", "Docs"}).ExitCode, 0);
    QCOMPARE(f.Run({"add", "Docs", f.Source}).ExitCode, 0);
    QCOMPARE(f.Run({"options", "Docs", "--keep-versions", "1"}).ExitCode, 0);
    QCOMPARE(f.Run({"--quiet", "backup", "Docs", f.Target}).ExitCode, 0);
    const QStringList rootEntries = folderEntries(f.Root.path());
    const QStringList outsideBefore = treeSnapshot(outside);

    // The target: a copy replaced by a link. The versions folder: a link named like a run
    // folder. An old run folder: links to a file and a folder.
    const QString copy = f.Target + "src/a.txt";
    QVERIFY(QFile::remove(copy));
    QVERIFY(QFile::link(outside + "precious.txt", copy));
    const QString versions = f.Target + ".fernhold-versions/";
    QVERIFY(QDir().mkpath(versions + "2000-01-02_00-00-00"));
    QVERIFY(QFile::link(outside + "runs", versions + "2000-01-01_00-00-00"));
    QVERIFY(QFile::link(outside + "precious.txt", versions + "2000-01-02_00-00-00/a.txt"));
    QVERIFY(QFile::link(outside + "folder", versions + "2000-01-02_00-00-00/src"));
    f.Root.write("src/a.txt", "alpha, changed", QDateTime::currentDateTime().addSecs(5));
    f.Root.write("src/sub/c.txt", "charlie, changed", QDateTime::currentDateTime().addSecs(5));
    f.Run({"--quiet", "backup", "Docs", f.Target});
    // Pruned: the real run folder, not the link named like one nor what either led to.
    QVERIFY(!QFileInfo::exists(versions + "2000-01-02_00-00-00"));
    QVERIFY(QFileInfo(versions + "2000-01-01_00-00-00").isSymLink());
    QCOMPARE(readBytes(copy), "alpha, changed");

    // The destination: a link in place of a file and one in place of a folder on the way.
    const QString destination = f.Root.makeFolder("dest");
    const TToolRun dryRun = f.Run({"restore", "Docs", "--to", destination, "--dry-run"});
    const QString restoredA =
        dryRun.Out.section(f.Target + "src/a.txt  ->  ", 1).section('\n', 0, 0);
    QVERIFY2(restoredA.startsWith(destination), qPrintable(dryRun.Out));
    QVERIFY(QDir().mkpath(QFileInfo(restoredA).path()));
    QVERIFY(QFile::link(outside + "precious.txt", restoredA));
    QVERIFY(QFile::link(outside + "folder", QFileInfo(restoredA).path() + "/sub"));
    f.Run({"--quiet", "restore", "Docs", "--to", destination, "--overwrite", "always"});
    // And at the original place, where the source's own links are in the way.
    f.Run({"--quiet", "restore", "Docs", "--overwrite", "always"});

    QCOMPARE(treeSnapshot(outside), outsideBefore);
    QStringList expectedEntries = rootEntries + QStringList{"dest"};
    expectedEntries.sort();
    QCOMPARE(folderEntries(f.Root.path()), expectedEntries);
    // The restore did its work where no link was in the way.
    QCOMPARE(readBytes(QFileInfo(restoredA).path() + "/b.txt"), "bravo");
}

QTEST_GUILESS_MAIN(TestCliSafety)
#include "tst_clicommands_safety.moc"
