#include "core/DateText.h"
#include "core/TextHelpers.h"
#include "core/platform/SingleInstance.h"
#include "support/TestFiles.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTest>
#include <csignal>
#include <sys/stat.h>
#include <unistd.h>

namespace
{

struct TRun {
    int ExitCode = -1;
    QString Out;
    QString Err;
};

// A data folder, a source tree and a target folder, and the tool run on them.
class CliFixture
{
public:
    CliFixture()
        : Data(Root.folder("Data")), Source(Root.makeFolder("src")),
          Target(Root.makeFolder("target"))
    {
    }

    TRun Run(const QStringList &arguments)
    {
        QProcess process;
        process.start(FERNHOLD_CLI_PATH, QStringList{"--data", Data} + arguments);
        process.waitForFinished(120000);
        return {process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1,
                QString::fromUtf8(process.readAllStandardOutput()),
                QString::fromUtf8(process.readAllStandardError())};
    }

    TestFolder Root;
    QString Data;
    QString Source;
    QString Target;
};

QString today()
{
    return DateText(QDate::currentDate().startOfDay());
}

} // namespace

class TestCliCommands : public QObject
{
    Q_OBJECT

private slots:
    void profileIsCreatedFilledBackedUpAndChecked();
    void mistakesEndWithStatusTwo_data();
    void mistakesEndWithStatusTwo();
    void failedCopiesEndWithStatusOne();
    void interruptStopsTheBackupAndKeepsItsRecords();
    void refusesWhileTheDataFolderIsInUse();
    void awkwardSourceTreeAsAnUnprivilegedUser();
};

void TestCliCommands::profileIsCreatedFilledBackedUpAndChecked()
{
    CliFixture f;
    f.Root.write("src/docs/a.txt", "alpha");
    f.Root.write("src/docs/sub/b.txt", "beta!");

    struct Step {
        QStringList arguments;
        int exitCode;
        QString output; // a line the standard output holds
    };
    const QList<Step> steps = {
        {{"create", "Docs", "My documents"}, 0, "Created profile 1: Docs"},
        {{"add", "Docs", f.Source + "docs", "--exclude", "*.tmp"},
         0,
         "Added " + f.Source + "docs/  (target folder /docs, exclusions \"*.tmp\")"},
        {{"options", "1", "--conflict", "update", "--layout", "relative"}, 0, "layout\trelative"},
        {{"backup", "Docs", f.Target}, 0, "Copy Done. ( Total Copied = 2, Failed = 0 )"},
        {{"backup", "Docs", f.Target, "--no-history"}, 0, "No new files need to backup!"},
        {{"check", "Docs"}, 0, "Total: 2, Size: 10 Bytes;  New: 0, New Size: 0 Bytes"},
        {{"count", "Docs"}, 0, "Searching Done. Total Files = 2,  Total Size = 10 Bytes"},
        {{"history", "Docs"}, 0, "You have backuped  2  Files,  10 Bytes"},
        {{"list"},
         0,
         "1\tDocs\tMy documents\t1\tupdate\trelative\t" + f.Target.chopped(1) + '\t' + today() +
             "\t2\t10\t"},
    };
    for (const Step &step : steps) {
        const TRun run = f.Run(step.arguments);
        QVERIFY2(run.ExitCode == step.exitCode,
                 qPrintable(step.arguments.join(' ') + ": " + run.Err));
        QVERIFY2(run.Out.contains(step.output), qPrintable(run.Out));
    }
    QCOMPARE(readBytes(f.Target + "docs/sub/b.txt"), "beta!");

    f.Root.write("src/docs/a.txt", "alpha, longer now");
    const TRun check = f.Run({"check", "Docs"});
    QVERIFY(check.Out.contains(f.Source + "docs/a.txt  : (New Size = 17, Old = 5)\n"));
}

void TestCliCommands::mistakesEndWithStatusTwo_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QString>("message"); // part of the standard error

    QTest::newRow("no command") << QStringList() << "Usage:";
    QTest::newRow("unknown command") << QStringList{"restore", "Docs"} << "Unknown command";
    QTest::newRow("missing target") << QStringList{"backup", "Docs"} << "Wrong number";
    QTest::newRow("unknown profile") << QStringList{"count", "Nope"} << "No profile";
    QTest::newRow("unknown option word") << QStringList{"options", "Docs", "--conflict", "ask"}
                                         << "--conflict takes one of: skip, overwrite, update";
    QTest::newRow("option of another command")
        << QStringList{"count", "Docs", "--no-history"} << "--no-history does not go with count";
    QTest::newRow("target folder missing")
        << QStringList{"backup", "Docs", "/nonexistent/x"} << "The target folder does not exist";
    QTest::newRow("bar in a name")
        << QStringList{"create", "a|b"} << "The character | cannot be used here.";
    QTest::newRow("empty profile")
        << QStringList{"backup", "Docs", "/"} << "Add folders or files first";
}

void TestCliCommands::mistakesEndWithStatusTwo()
{
    QFETCH(QStringList, arguments);
    QFETCH(QString, message);

    CliFixture f;
    QCOMPARE(f.Run({"create", "Docs"}).ExitCode, 0);
    const TRun run = f.Run(arguments);
    QCOMPARE(run.ExitCode, 2);
    QVERIFY2(run.Err.contains(message), qPrintable(run.Err));
}

void TestCliCommands::failedCopiesEndWithStatusOne()
{
    CliFixture f;
    f.Root.write("src/docs/a.txt", "new");
    const QString readOnly = f.Root.write("target/docs/a.txt", "kept");
    QVERIFY(QFile::setPermissions(readOnly, QFile::ReadOwner));
    f.Run({"create", "Docs"});
    f.Run({"add", "Docs", f.Source + "docs"});
    f.Run({"options", "Docs", "--conflict", "overwrite"});

    const TRun run = f.Run({"backup", "Docs", f.Target});

    QCOMPARE(run.ExitCode, 1);
    QVERIFY(run.Err.contains("Error: " + f.Source + "docs/a.txt  ->  " + readOnly +
                             "   (Error = Permission denied)"));
    QCOMPARE(readBytes(readOnly), "kept");
}

void TestCliCommands::interruptStopsTheBackupAndKeepsItsRecords()
{
    CliFixture f;
    f.Root.write("src/a/small.txt", "small");
    // Large enough that the copy is still running when the interrupt arrives; sparse, so that
    // making it costs nothing. Its item sorts last, so it is copied last.
    QVERIFY(QFile(f.Root.write("src/b/large.bin", QByteArray())).resize(qint64(4) << 30));
    f.Run({"create", "Docs"});
    f.Run({"add", "Docs", f.Source + "a"});
    f.Run({"add", "Docs", f.Source + "b"});
    const QString partFile = f.Target + "b/.large.bin.fernhold-part";
    QProcess process;
    process.start(FERNHOLD_CLI_PATH, {"--data", f.Data, "backup", "Docs", f.Target});
    QTRY_VERIFY_WITH_TIMEOUT(QFileInfo::exists(partFile), 60000);
    ::kill(pid_t(process.processId()), SIGINT);
    QVERIFY(process.waitForFinished(60000));

    QCOMPARE(process.exitCode(), 3);
    QVERIFY(!QFileInfo::exists(partFile));
    QVERIFY(!QFileInfo::exists(f.Target + "b/large.bin"));
    const QString log = BytesToText(readBytes(f.Data + "Logs.txt"));
    QVERIFY(log.contains("/b/large.bin   (Error = User Break. )\r\n"));
    QVERIFY(log.contains("Copied = 2,  Error = 1\r\n"));
    const TRun list = f.Run({"list"});
    QVERIFY2(list.Out.contains('\t' + today() + "\t1\t5\t"), qPrintable(list.Out));
}

void TestCliCommands::refusesWhileTheDataFolderIsInUse()
{
    CliFixture f;
    QDir().mkpath(f.Data);
    TSingleInstance desktop(f.Data);
    QCOMPARE(desktop.CheckPreviousInstance(), TSingleInstance::TStart::Running);

    const TRun run = f.Run({"list"});

    QCOMPARE(run.ExitCode, 2);
    QVERIFY2(run.Err.contains("is in use"), qPrintable(run.Err));
    QVERIFY(run.Out.isEmpty());
}

void TestCliCommands::awkwardSourceTreeAsAnUnprivilegedUser()
{
    CliFixture f;
    f.Root.write("src/tree/regular.txt", "r");
    f.Root.write("src/tree/locked/secret.txt", "s");
    const QByteArray tree = QFile::encodeName(f.Source + "tree/");
    QCOMPARE(::mkfifo(tree + "fifo", 0644), 0);
    QCOMPARE(::symlink(".", tree + "loop"), 0);
    QCOMPARE(::chmod(tree + "locked", 0), 0);
    QCOMPARE(f.Run({"create", "Tree"}).ExitCode, 0);
    QCOMPARE(f.Run({"add", "Tree", f.Source + "tree"}).ExitCode, 0);
    // The unprivileged user may enter the test folder and write the data and the target.
    for (const QString &path : {f.Root.path(), f.Data, f.Target})
        QCOMPARE(::chmod(QFile::encodeName(path).constData(), 0777), 0);
    for (const QString &file : QDir(f.Data).entryList(QDir::Files))
        QCOMPARE(::chmod(QFile::encodeName(f.Data + file).constData(), 0666), 0);

    const int exitCode =
        runAsNobody(FERNHOLD_CLI_PATH, {"--data", f.Data, "--quiet", "backup", "Tree", f.Target});

    QCOMPARE(exitCode, 0);
    QCOMPARE(QDir(f.Target + "tree")
                 .entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System),
             QStringList({"regular.txt"}));
}

QTEST_GUILESS_MAIN(TestCliCommands)
#include "tst_clicommands.moc"
