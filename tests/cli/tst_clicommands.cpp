/*
 * Runs the command line tool as a separate process on temporary folders and checks its exit code,
 * what it prints and the files it leaves. CliFixture names the data, source and target folders and
 * starts the tool through Run, which returns a TRun. A case usually writes sources, creates a
 * profile, adds items, runs the command in question and then reads the data files and copies back.
 * Each case builds its own fixture, so nothing carries over. Cases that need signals, a terminal
 * or another user start the process themselves. Some change owners or mount file systems, which
 * takes root.
 */
#include "core/DateText.h"
#include "core/Records.h"
#include "core/TextHelpers.h"
#include "core/platform/FileNames.h"
#include "core/platform/SingleInstance.h"
#include "history/HistoryExport.h"
#include "support/SmallDisk.h"
#include "support/TestFiles.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QScopeGuard>
#include <QTest>
#include <csignal>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace
{

// The result of one run. The defaults are what a run that was killed after its time limit returns:
// code -1 and no text.
struct TRun {
    // The codes the cases expect are 0 for success, 1 for failed copies or missing sources, 2 for
    // a mistake in the command or refused data, 3 for an interrupt, 4 for a full disk and 5 for a
    // data folder in use.
    int ExitCode = -1;
    QString Out;
    QString Err;
};

// A data folder, a source tree and a target folder, and the tool run on them.
// Whether the process `pid` holds a file open in `folder`: a copy into it is under way (its
// temporary file may have no name to look for).
bool writesInto(qint64 pid, const QString &folder)
{
    // Linux lists a process's open files here as symbolic links, one per descriptor, each pointing
    // to the file's path.
    const QString fds = QStringLiteral("/proc/%1/fd/").arg(pid);
    // QDir::System is needed to have dangling links listed too: the link of a temporary file
    // without a name leads to no existing path.
    for (const QString &fd : QDir(fds).entryList(QDir::AllEntries | QDir::System)) {
        char target[4096];
        // readlink adds no terminating zero, so the text is built from the returned length. A
        // descriptor closed since the listing gives -1 and is passed over.
        const ssize_t length =
            ::readlink(QFile::encodeName(fds + fd).constData(), target, sizeof target);
        if (length > 0 && QString::fromUtf8(target, length).startsWith(folder))
            return true;
    }
    return false;
}

// Holds the paths and the environment for one test and starts the tool with them. The paths end
// with a slash, so names are appended directly. The members are public because cases change them,
// for instance to move the data folder to another disk.
class CliFixture
{
public:
    // folder() only names a path, while makeFolder() creates it too. The data and user data
    // folders thus do not exist at first, which lets a case check whether the tool itself creates
    // them.
    CliFixture()
        : Data(Root.folder("Data")), Source(Root.makeFolder("src")),
          Target(Root.makeFolder("target")), UserData(Root.folder("user-data"))
    {
        // The trash of a deleted profile, among others, stays inside the test's folder.
        Environment.insert("XDG_DATA_HOME", UserData);
    }

    // A run that has not ended after `timeoutMs` is killed and reported with the exit code -1.
    TRun Run(const QStringList &arguments, int timeoutMs = 120000)
    {
        // The arguments are passed without a shell, so spaces, stars and bars reach the tool
        // unchanged. "--data" is put in front of them; a case that must run without it cannot use
        // this method.
        QProcess process;
        process.setProcessEnvironment(Environment);
        process.start(FERNHOLD_CLI_PATH, QStringList{"--data", Data} + arguments);
        // False also when the program could not be started, which gives -1 as well. After kill() a
        // second wait collects the process, so that it has ended before the next step.
        if (!process.waitForFinished(timeoutMs)) {
            process.kill();
            process.waitForFinished();
            return {};
        }
        // A crash gives -1 too, but keeps the text printed until then, which tells it from a run
        // that was killed for its time.
        return {process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1,
                QString::fromUtf8(process.readAllStandardOutput()),
                QString::fromUtf8(process.readAllStandardError())};
    }

    // The profile "Docs" with the items "a" (small.txt, 5 bytes) and "b" (large.bin). The large
    // file keeps a copy running long enough for an interrupt to arrive. Its item sorts last, so
    // it is copied last.
    bool CreateProfileWithLargeFile()
    {
        // The five bytes of "small" are what the interrupted run is later expected to have
        // recorded. The chain of commands stops at the first one that fails, and the caller sees
        // false.
        Root.write("src/a/small.txt", "small");
        if (!makeLongCopyFile(Root.makeFolder("src/b") + "large.bin"))
            return false;
        return Run({"create", "Docs"}).ExitCode == 0 &&
               Run({"add", "Docs", Source + "a"}).ExitCode == 0 &&
               Run({"add", "Docs", Source + "b"}).ExitCode == 0;
    }

    // The unprivileged user nobody may then run the tool here: enter the test folder, write the
    // target, and use the data folder, which becomes its own (one that others may write is
    // refused).
    bool LetNobodyRunTheTool()
    {
        // Temporary folders are private to their owner, so the way into the test folder has to be
        // opened first. 65534 is the user and group nobody. The files inside the data folder need
        // the new owner too, or the tool could not rewrite them.
        bool done = ::chmod(QFile::encodeName(Root.path()).constData(), 0777) == 0 &&
                    ::chmod(QFile::encodeName(Target).constData(), 0777) == 0;
        // The empty string at the head of the list stands for the data folder itself; the names of
        // its files follow. Files made later are not covered, so this belongs after the last
        // preparing run of the tool. Changing owners takes root.
        for (const QString &entry : QStringList{QString()} + QDir(Data).entryList(QDir::Files))
            done = done && ::chown(QFile::encodeName(Data + entry).constData(), 65534, 65534) == 0;
        return done;
    }

    // Must stay the first member: the constructor's initialisers take the other paths from it, and
    // members are initialised in the order of their declaration.
    TestFolder Root;
    QString Data;
    QString Source;
    QString Target;
    QString UserData;
    // Starts as a copy of the test's own environment. Run applies it; a QProcess that a case
    // starts itself gets it only if the case sets it.
    QProcessEnvironment Environment = QProcessEnvironment::systemEnvironment();
};

// The current day in the program's own date format, as the profile list shows it for a backup made
// during the test.
QString today()
{
    return DateText(QDate::currentDate().startOfDay());
}

// Files made and read by their bytes alone, so that no conversion of the program's own can hide
// a lost byte.
bool writeRaw(const QByteArray &path, const QByteArray &content)
{
    // An existing file is emptied first. O_CLOEXEC keeps the descriptor from being inherited by
    // the tool's processes.
    const int fd = ::open(path.constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0)
        return false;
    // A short write counts as a failure. In the return line close() stands first, so the file is
    // closed whether or not the write succeeded.
    const bool written = ::write(fd, content.constData(), size_t(content.size())) == content.size();
    return ::close(fd) == 0 && written;
}

QByteArray readRaw(const QByteArray &path)
{
    // Reads at most 256 bytes, which is enough for the short contents used here; a longer file
    // would come back cut off.
    QByteArray content(256, '\0');
    const int fd = ::open(path.constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return "(missing)";
    // A failed read gives -1, which becomes an empty result below. A file that cannot be opened
    // returns "(missing)" instead, so a comparison that fails shows which of the two it was.
    const ssize_t got = ::read(fd, content.data(), size_t(content.size()));
    ::close(fd);
    return content.first(qMax<ssize_t>(got, 0));
}

// The text lines of a data file.
QStringList dataFileLines(const QString &path)
{
    // Reads through the program's own list type, so the encoding of the data files is handled as
    // the tool handles it.
    TStrList list;
    list.LoadFromFile(path);
    return list.Lines();
}

// `text` with "@" replaced by the folder `root` (which ends with "/").
QStringList placed(const QStringList &texts, const QString &root)
{
    // Works on a copy of each text. With the root "/tmp/x/" the argument "@src/docs" becomes
    // "/tmp/x/src/docs"; texts without "@" stay as they are.
    QStringList result;
    for (const QString &text : texts)
        result.append(QString(text).replace(u'@', root));
    return result;
}

} // namespace

// The class has no members of its own; what a case needs lives in its fixture. Qt Test finds the
// rows of a case by the name of its slot with "_data" added, so a slot and its table must be
// renamed together.
class TestCliCommands : public QObject
{
    Q_OBJECT

private slots:
    void profileIsCreatedFilledBackedUpAndChecked();
    void scheduleWritesUnitsListsThemAndOffRemovesThem();
    void mistakesEndWithStatusTwo_data();
    void mistakesEndWithStatusTwo();
    void failedCopiesEndWithStatusOne();
    void interruptStopsTheBackupAndKeepsItsRecords();
    void refusesWhileTheDataFolderIsInUse();
    void awkwardSourceTreeAsAnUnprivilegedUser();
    void namesThatAreNotUtf8AreBackedUpByteForByte_data();
    void namesThatAreNotUtf8AreBackedUpByteForByte();
    void pathsThatDifferOnlyInLetterCaseAreTwoPaths_data();
    void pathsThatDifferOnlyInLetterCaseAreTwoPaths();
    void itemLinesWithoutAPathAreSkippedAndKept_data();
    void itemLinesWithoutAPathAreSkippedAndKept();
    void fileItemWithWildcardCharactersIsOneName_data();
    void fileItemWithWildcardCharactersIsOneName();
    void aFullDataDiskFailsLoudlyAndKeepsEveryFile_data();
    void aFullDataDiskFailsLoudlyAndKeepsEveryFile();
    void somethingElseInPlaceOfADataFileIsRefusedAtOnce_data();
    void somethingElseInPlaceOfADataFileIsRefusedAtOnce();
    void createNeverReusesTheNumberOfAProfile();
    void hiddenFilesFollowTheSkipHiddenOption_data();
    void hiddenFilesFollowTheSkipHiddenOption();
    void itemsSharingATargetFolderAreNoted();
    void aTargetFolderThatCannotBeMadeFailsWithItsOwnError();
    void missingSourcesFailTheBackupAndAreNamed();
    void earlyAndRepeatedInterruptsStopTheRunAndKeepItsRecords();
    void targetFailureEndsTheRunAtOnce_data();
    void targetFailureEndsTheRunAtOnce();
    void aProfileIsListedChangedExportedAndDeletedFromTheTool();
    void listsAndChecksForScriptsAsJson();
    void readingCommandsCreateNothing_data();
    void readingCommandsCreateNothing();
    void anInstalledToolKeepsItsDataInTheUsersDataFolder();
    void deleteAsksOnATerminal_data();
    void deleteAsksOnATerminal();
    void aNameTwoProfilesShareNeedsTheNumber();
    void restoreBringsBackFilesAndTheirEarlierVersions();
    void keepOwnersIsAnOptionOfTheProfile_data();
    void keepOwnersIsAnOptionOfTheProfile();
    void anUnprivilegedBackupDropsSetuidAndCanWriteItsFoldersAgain();
};

void TestCliCommands::profileIsCreatedFilledBackedUpAndChecked()
{
    // The steps share one data folder and build on each other, so their order matters: the later
    // ones count on the profile, the item and the records that the earlier ones made.
    CliFixture f;
    f.Root.write("src/docs/a.txt", "alpha");
    f.Root.write("src/docs/sub/b.txt", "beta!");

    struct Step {
        QStringList arguments;
        int exitCode;
        QString output; // a line the standard output holds
    };
    // The totals come from the two files, "alpha" and "beta!" with 5 bytes each: 2 files and 10
    // bytes. The second backup finds nothing new because the first copied both. The profile is
    // named by name in most steps and by number in "options", so both ways are tried.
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
    // The outputs are matched as parts, since a command prints more than the one line. A failed
    // step shows its arguments and the tool's error text.
    for (const Step &step : steps) {
        const TRun run = f.Run(step.arguments);
        QVERIFY2(run.ExitCode == step.exitCode,
                 qPrintable(step.arguments.join(' ') + ": " + run.Err));
        QVERIFY2(run.Out.contains(step.output), qPrintable(run.Out));
    }
    QCOMPARE(readBytes(f.Target + "docs/sub/b.txt"), "beta!");

    // The new text has 17 bytes against the 5 in the history, and these are the two numbers the
    // check has to print.
    f.Root.write("src/docs/a.txt", "alpha, longer now");
    const TRun check = f.Run({"check", "Docs"});
    QVERIFY(check.Out.contains(f.Source + "docs/a.txt  : (New Size = 17, Old = 5)\n"));
}

// Each row is a command that has to be refused for its own reason. The expected text is specific
// enough to show that this reason applied and not another mistake on the way.
void TestCliCommands::mistakesEndWithStatusTwo_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QString>("message"); // part of the standard error

    QTest::newRow("no command") << QStringList() << "Usage:";
    QTest::newRow("unknown command") << QStringList{"verify", "Docs"} << "Unknown command";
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
    // "/" is a folder that exists, so the command passes the check of the target and reaches the
    // complaint about the missing items.
    QTest::newRow("empty profile")
        << QStringList{"backup", "Docs", "/"} << "Add folders or files first";
    // Both spellings, with and without a leading slash, must get the same message. The added path
    // /tmp exists, so the refusal comes from the target folder and not from the source.
    const QString upRefused =
        "A target folder cannot contain \"..\": it must stay inside the backup target.";
    QTest::newRow("target folder ../../etc")
        << QStringList{"add", "Docs", "/tmp", "--target", "../../etc"} << upRefused;
    QTest::newRow("target folder /../escaped")
        << QStringList{"add", "Docs", "/tmp", "--target", "/../escaped"} << upRefused;
    QTest::newRow("skip-hidden word") << QStringList{"options", "Docs", "--skip-hidden", "maybe"}
                                      << "--skip-hidden takes one of: no, yes";
    QTest::newRow("days of versions")
        << QStringList{"options", "Docs", "--keep-versions", "-1"}
        << "--keep-versions takes a number of days, 0 (keep none) to 3650.";
    QTest::newRow("restore of an empty history")
        << QStringList{"restore", "Docs"} << "The history of profile 1 holds no files.";
    QTest::newRow("restore at no date") << QStringList{"restore", "Docs", "--at", "yesterday"}
                                        << "--at takes a date and time: YYYY-MM-DD [HH:MM[:SS]]";
    QTest::newRow("restore overwrite word") << QStringList{"restore", "Docs", "--overwrite", "ask"}
                                            << "--overwrite takes one of: newer, never, always";
    QTest::newRow("path that does not exist")
        << QStringList{"add", "Docs", "/nonexistent/x"}
        << "/nonexistent/x does not exist; add it with --allow-missing";
    // Names are compared without regard to letter case, so "DOCS" collides with the "Docs" that
    // the test creates first.
    QTest::newRow("a name another profile has, in other letter case")
        << QStringList{"create", "DOCS"} << "Profile 1 is named \"Docs\" already";
    QTest::newRow("rename to nothing")
        << QStringList{"rename", "Docs", " "} << "A profile needs a name.";
    QTest::newRow("remove a path that is no item")
        << QStringList{"remove", "Docs", "/nowhere"}
        << "/nowhere is not an item of profile 1; its items are listed by: fernhold-cli items 1";
    // The tool's input is a pipe here, not a terminal, so no question can be asked and "--yes" is
    // demanded.
    QTest::newRow("delete with no one to ask")
        << QStringList{"delete", "Docs"} << "add --yes to delete profile 1 (Docs)";
    QTest::newRow("export in two formats")
        << QStringList{"export", "Docs", "/tmp/h", "--html", "--text"}
        << "Give --html or --text, not both.";
    QTest::newRow("unknown output format")
        << QStringList{"items", "Docs", "--format", "xml"} << "--format takes one of: tsv, json";
    QTest::newRow("output format of a command without one")
        << QStringList{"count", "Docs", "--format", "json"} << "--format does not go with count";
}

void TestCliCommands::mistakesEndWithStatusTwo()
{
    QFETCH(QStringList, arguments);
    QFETCH(QString, message);

    // The profile "Docs" exists but has no items, which is the state the rows are written for.
    CliFixture f;
    QCOMPARE(f.Run({"create", "Docs"}).ExitCode, 0);
    const TRun run = f.Run(arguments);
    QCOMPARE(run.ExitCode, 2);
    QVERIFY2(run.Err.contains(message), qPrintable(run.Err));
    // Nothing was stored: the profile still has no items.
    QVERIFY(!QFileInfo::exists(f.Data + "P-0001.txt"));
    // One row with that name shows that the profile was neither deleted nor renamed and that no
    // second one with its name was made.
    QCOMPARE(f.Run({"list"}).Out.count("\tDocs\t"), 1);
}

void TestCliCommands::failedCopiesEndWithStatusOne()
{
    CliFixture f;
    f.Root.write("src/docs/a.txt", "new");
    // The existing copy can be read but not written. With the conflict rule "overwrite" the tool
    // wants to replace it, so the file's mode decides the outcome.
    const QString readOnly = f.Root.write("target/docs/a.txt", "kept");
    QVERIFY(QFile::setPermissions(readOnly, QFile::ReadOwner));
    f.Run({"create", "Docs"});
    f.Run({"add", "Docs", f.Source + "docs"});
    f.Run({"options", "Docs", "--conflict", "overwrite"});

    const TRun run = f.Run({"backup", "Docs", f.Target});

    QCOMPARE(run.ExitCode, 1);
    // The message names source, target and the system's reason. The old content must still be
    // there afterwards, whole.
    QVERIFY(run.Err.contains("Error: " + f.Source + "docs/a.txt  ->  " + readOnly +
                             "   (Error = Permission denied)"));
    QCOMPARE(readBytes(readOnly), "kept");
}

void TestCliCommands::interruptStopsTheBackupAndKeepsItsRecords()
{
    CliFixture f;
    QVERIFY(f.CreateProfileWithLargeFile());
    // The name a copy in progress has beside its final place: a leading dot and an added ending.
    // Neither this file nor the final one may remain.
    const QString partFile = f.Target + "b/.large.bin.fernhold-part";
    QProcess process;
    process.start(FERNHOLD_CLI_PATH, {"--data", f.Data, "backup", "Docs", f.Target});
    // An open file in the target's "b" folder means that the large copy has begun. As "b" is
    // copied last, small.txt is complete by then, which fixes the totals checked below.
    QTRY_VERIFY_WITH_TIMEOUT(writesInto(process.processId(), f.Target + "b/"), 60000);
    ::kill(pid_t(process.processId()), SIGINT);
    QVERIFY(process.waitForFinished(60000));

    // An interrupted run ends by itself with status 3, after it has written its log and records.
    QCOMPARE(process.exitCode(), 3);
    QVERIFY(!QFileInfo::exists(partFile));
    QVERIFY(!QFileInfo::exists(f.Target + "b/large.bin"));
    // The broken-off copy is a failure, never a copy.
    const QString out = QString::fromUtf8(process.readAllStandardOutput());
    // The summary, the log and the profile list must agree: one file copied, one failed.
    QVERIFY2(out.contains("( Total Copied = 1, Failed = 1 )"), qPrintable(out));
    QVERIFY2(out.contains(", Copied Files: 1,"), qPrintable(out));
    const QString log = BytesToText(readBytes(f.Data + "Logs.txt"));
    QVERIFY(log.contains("/b/large.bin   (Error = User Break. )\r\n"));
    QVERIFY(log.contains("Copied = 1,  Error = 1\r\n"));
    // One file and five bytes: only small.txt counts as backed up in the profile's record.
    const TRun list = f.Run({"list"});
    QVERIFY2(list.Out.contains('\t' + today() + "\t1\t5\t"), qPrintable(list.Out));
}

void TestCliCommands::scheduleWritesUnitsListsThemAndOffRemovesThem()
{
    CliFixture f;
    TestFolder config;
    TestFolder noPrograms;
    // The units go to a temporary folder; with no systemctl to find, the tool says how to
    // enable them, as it does where there is no user manager.
    f.Environment.insert("XDG_CONFIG_HOME", config.path());
    // A folder without programs as the whole search path. The tool itself still starts, since it
    // is called by its path.
    f.Environment.insert("PATH", noPrograms.path());
    QCOMPARE(f.Run({"create", "Docs"}).ExitCode, 0);
    // The place below the configuration folder where systemd looks for a user's units.
    const QString units = config.file("systemd/user/");

    // The unit files are named after the profile's number, so profile 1 gives fernhold-1.timer and
    // fernhold-1.service.
    const TRun weekly = f.Run({"schedule", "Docs", f.Target, "--weekly", "tue", "07:05"});
    QCOMPARE(weekly.ExitCode, 0);
    QVERIFY2(weekly.Out.contains("systemctl --user daemon-reload && systemctl --user enable "
                                 "--now fernhold-1.timer"),
             qPrintable(weekly.Out));
    QVERIFY(readBytes(units + "fernhold-1.timer").contains("\nOnCalendar=Tue *-*-* 07:05:00\n"));
    // The service calls the backup by the profile's number, not its name, so that renaming the
    // profile would not break it. The target is written without its trailing slash.
    QVERIFY(readBytes(units + "fernhold-1.service")
                .contains("\" \"backup\" \"1\" \"" + f.Target.chopped(1).toUtf8() + "\""));
    QCOMPARE(f.Run({"schedule", "--list"}).Out, "1\tDocs\tTue *-*-* 07:05:00\n");

    // With "--cron" the schedule is printed as a crontab line. Hourly means minute 0 of each hour,
    // hence "0 * * * *".
    const TRun cron = f.Run({"schedule", "Docs", f.Target, "--hourly", "--cron"});
    QVERIFY2(cron.Out.startsWith("0 * * * * '" + QString(FERNHOLD_CLI_PATH) + "' '--data' '"),
             qPrintable(cron.Out));
    // There is no hour 25, so this is a usage mistake.
    QCOMPARE(f.Run({"schedule", "Docs", f.Target, "--daily", "25:00"}).ExitCode, 2);

    // Switching off has to remove both files, the timer and the service.
    QCOMPARE(f.Run({"schedule", "Docs", "--off"}).Out, "Removed the schedule of Docs.\n");
    QVERIFY(!QFile::exists(units + "fernhold-1.timer"));
    QVERIFY(!QFile::exists(units + "fernhold-1.service"));
}

void TestCliCommands::refusesWhileTheDataFolderIsInUse()
{
    CliFixture f;
    // The fixture has only named the data folder, and the lock needs it to exist.
    QDir().mkpath(f.Data);
    // The test process takes the place of the open desktop program. The object has to live until
    // the tool has run, since it is what holds the folder.
    TSingleInstance desktop(f.Data);
    QCOMPARE(desktop.CheckPreviousInstance(), TSingleInstance::TStart::Running);

    const TRun run = f.Run({"list"});

    // Busy, not a usage error: the message names the program and says what to do.
    QCOMPARE(run.ExitCode, 5);
    QVERIFY2(run.Err.startsWith("Fernhold is open on the data folder"), qPrintable(run.Err));
    QVERIFY2(run.Err.contains("Close Fernhold and run the command again"), qPrintable(run.Err));
    // A refused command must leave standard output empty, so that a script does not take a message
    // for a list.
    QVERIFY(run.Out.isEmpty());
}

void TestCliCommands::awkwardSourceTreeAsAnUnprivilegedUser()
{
    CliFixture f;
    f.Root.write("src/tree/regular.txt", "r");
    f.Root.write("src/tree/locked/secret.txt", "s");
    const QByteArray tree = QFile::encodeName(f.Source + "tree/");
    // Opening a named pipe for reading waits until someone writes to it, so a tool that treated it
    // as a file would hang here.
    QCOMPARE(::mkfifo(tree + "fifo", 0644), 0);
    // The link points to its own folder. Following it would lead round in a circle, so it has to
    // be copied as a link.
    QCOMPARE(::symlink(".", tree + "loop"), 0);
    // Mode 0 stops an ordinary user but not root, which is why the backup runs as nobody. The
    // profile is prepared before that, by the test's own user.
    QCOMPARE(::chmod(tree + "locked", 0), 0);
    QCOMPARE(f.Run({"create", "Tree"}).ExitCode, 0);
    QCOMPARE(f.Run({"add", "Tree", f.Source + "tree"}).ExitCode, 0);
    QVERIFY(f.LetNobodyRunTheTool());

    const int exitCode =
        runAsNobody(FERNHOLD_CLI_PATH, {"--data", f.Data, "--quiet", "backup", "Tree", f.Target});

    // The folder it could not open is a failure, named in the log; the rest is backed up.
    QCOMPARE(exitCode, 1);
    QVERIFY(BytesToText(readBytes(f.Data + "Logs.txt"))
                .contains("Error: Source unreadable: " + f.Source +
                          "tree/locked/   (Error = Permission denied)\r\n"));
    // Neither the pipe nor the locked folder appears in the target. The Hidden and System filters
    // make sure that the list would show them if they did.
    QCOMPARE(QDir(f.Target + "tree")
                 .entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System),
             QStringList({"loop", "regular.txt"}));
    // The link was copied with its relative text ".", so it now resolves to the copy's folder and
    // not back to the source.
    QCOMPARE(QFileInfo(f.Target + "tree/loop").symLinkTarget(), f.Target + "tree");
}

void TestCliCommands::hiddenFilesFollowTheSkipHiddenOption_data()
{
    QTest::addColumn<QStringList>("options"); // given to "options Home"
    QTest::addColumn<QString>("shown");
    QTest::addColumn<QStringList>("copied");

    // In the order in which the folder listing returns the names, since the lists are compared
    // element by element.
    const QStringList all{".bashrc", ".config", "notes.txt"};
    QTest::newRow("as a new profile has it") << QStringList() << "skip-hidden\tno" << all;
    QTest::newRow("yes") << QStringList{"--skip-hidden", "yes"} << "skip-hidden\tyes"
                         << QStringList{"notes.txt"};
    QTest::newRow("no") << QStringList{"--skip-hidden", "no"} << "skip-hidden\tno" << all;
}

void TestCliCommands::hiddenFilesFollowTheSkipHiddenOption()
{
    QFETCH(QStringList, options);
    QFETCH(QString, shown);
    QFETCH(QStringList, copied);

    CliFixture f;
    f.Root.write("src/home/notes.txt", "n");
    f.Root.write("src/home/.bashrc", "b");
    f.Root.write("src/home/.config/app.conf", "c");
    f.Run({"create", "Home"});
    f.Run({"add", "Home", f.Source + "home"});
    // A new profile has the option at "no" already. Setting it to "yes" first makes sure that the
    // "no" row really changes something.
    if (options.contains("no"))
        f.Run({"options", "Home", "--skip-hidden", "yes"});

    // Without further words "options" just prints the current values, which is how the first row
    // sees the default.
    const TRun shownRun = f.Run(QStringList{"options", "Home"} + options);
    const TRun backup = f.Run({"--quiet", "backup", "Home", f.Target});

    QCOMPARE(shownRun.ExitCode, 0);
    QVERIFY2(shownRun.Out.contains(shown + '\n'), qPrintable(shownRun.Out));
    QCOMPARE(backup.ExitCode, 0);
    // The listing needs the Hidden filter, or files with a leading dot would be missing from it in
    // each row and the comparison would prove nothing.
    QCOMPARE(QDir(f.Target + "home")
                 .entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System),
             copied);
}

void TestCliCommands::itemsSharingATargetFolderAreNoted()
{
    CliFixture f;
    // Both sources end in "docs", and the target folder is taken from that last name, so both
    // items get /docs.
    f.Root.write("src/one/docs/a.txt", "a");
    f.Root.write("src/two/docs/b.txt", "b");
    f.Run({"create", "Docs"});

    const TRun first = f.Run({"add", "Docs", f.Source + "one/docs"});
    const TRun second = f.Run({"add", "Docs", f.Source + "two/docs"});

    // The first item has no rival, so nothing may be said. The second is still added, with status
    // 0, and the note goes to the error output.
    QCOMPARE(first.Err, QString());
    QCOMPARE(second.ExitCode, 0);
    QCOMPARE(second.Err, "Note: the target folder /docs is also used by " + f.Source +
                             "one/docs/; a file that two items would write to one path is "
                             "reported as a failure, not overwritten.\n");
    QVERIFY(second.Out.startsWith("Added " + f.Source + "two/docs/"));
}

void TestCliCommands::aTargetFolderThatCannotBeMadeFailsWithItsOwnError()
{
    CliFixture f;
    f.Root.write("src/docs/sub/x.txt", "x");
    f.Root.write("src/docs/y.txt", "y");
    QCOMPARE(f.Run({"create", "Docs"}).ExitCode, 0);
    QCOMPARE(f.Run({"add", "Docs", f.Source + "docs"}).ExitCode, 0);
    // The unprivileged user may write the target, but not make "sub" in docs.
    const QString docs = f.Root.makeFolder("target/docs");
    // Target itself becomes writable for everyone here, but the docs folder made above still
    // belongs to the test's user. So nobody can enter it and not create "sub" in it.
    QVERIFY(f.LetNobodyRunTheTool());

    const int exitCode =
        runAsNobody(FERNHOLD_CLI_PATH, {"--data", f.Data, "--quiet", "backup", "Docs", f.Target});

    QCOMPARE(exitCode, 1);
    const QString log = BytesToText(readBytes(f.Data + "Logs.txt"));
    // The line has to give the reason from making the folder, "Permission denied", with the full
    // path of the file that could not be copied.
    QVERIFY2(log.contains("Error: " + f.Source + "docs/sub/x.txt  ->  " + docs +
                          "sub/x.txt   (Error = Permission denied)\r\n"),
             qPrintable(log));
}

void TestCliCommands::namesThatAreNotUtf8AreBackedUpByteForByte_data()
{
    // The names are kept as bytes because a QString cannot hold an invalid sequence without
    // changing it.
    QTest::addColumn<QByteArray>("name");
    QTest::addColumn<QString>("shown"); // how the tool prints the name

    // In Latin-1 the byte E9 is a letter by itself, while in UTF-8 it would start a sequence of
    // three. E2 82 in the next row are the first two of the three bytes of the euro sign. The tool
    // prints such bytes as \x and two hexadecimal digits.
    QTest::newRow("Latin-1 e acute") << QByteArray("caf\xE9") << "caf\\xE9";
    QTest::newRow("truncated UTF-8 sequence") << QByteArray("euro\xE2\x82") << "euro\\xE2\\x82";
    QTest::newRow("lone continuation byte") << QByteArray("\x80start") << "\\x80start";
    // The counterpart to the other rows: a valid name must be printed as it is, without escapes.
    QTest::newRow("valid UTF-8") << QByteArray("caf\xC3\xA9") << QString::fromUtf8("caf\xC3\xA9");
}

void TestCliCommands::namesThatAreNotUtf8AreBackedUpByteForByte()
{
    QFETCH(QByteArray, name);
    QFETCH(QString, shown);

    CliFixture f;
    // QTemporaryDir cannot remove names that are not UTF-8; rm takes them as bytes.
    const auto removeAll = qScopeGuard([&f] { QProcess::execute("rm", {"-rf", f.Root.path()}); });
    // The folder's path is turned into bytes once, and the raw name is then added to it. From here
    // on no conversion touches the name.
    const QByteArray docs = f.Root.makeFolder("src/docs").toUtf8();
    const QByteArray target = f.Target.toUtf8();
    QVERIFY(writeRaw(docs + name, "file"));
    // The bytes also occur in a folder name, so the path of the file inside has to carry them as
    // well.
    QCOMPARE(::mkdir(docs + name + "-dir", 0755), 0);
    QVERIFY(writeRaw(docs + name + "-dir/inner.txt", "inner"));
    f.Run({"create", "Docs"});
    f.Run({"add", "Docs", f.Source + "docs"});

    const TRun first = f.Run({"backup", "Docs", f.Target});

    QVERIFY2(first.Out.contains("Total Copied = 2, Failed = 0"), qPrintable(first.Out + first.Err));
    QCOMPARE(readRaw(target + "docs/" + name), "file");
    QCOMPARE(readRaw(target + "docs/" + name + "-dir/inner.txt"), "inner");
    const QStringList history = dataFileLines(f.Data + "Hist-0001.txt");
    QCOMPARE(history.size(), 2);
    // The bar ends the path field in the history line. With it the search for the file does not
    // also match the longer path that goes on with "-dir/".
    QVERIFY(history.filter(FileNameToText(docs + name + '|')).size() == 1);
    QVERIFY(history.filter(FileNameToText(docs + name + "-dir/inner.txt|")).size() == 1);
    // Nothing new on the second run means that the names read back from the history still match
    // those found on the disk.
    const TRun second = f.Run({"backup", "Docs", f.Target});
    QVERIFY2(second.Out.contains("No new files need to backup!"), qPrintable(second.Out));

    // The same name typed on the command line: argv holds the bytes themselves.
    QString octal;
    // Writes each byte as a backslash and four octal digits, the form that printf's %b turns back
    // into the byte. E9 is octal 351 and becomes \0351.
    for (const char byte : docs + name)
        octal += QStringLiteral("\\%1").arg(uint(uchar(byte)), 4, 8, QLatin1Char('0'));
    f.Run({"create", "One"});
    // QProcess takes its arguments as QString and could not pass on the raw bytes, so a shell
    // makes them. In the script $0 is the tool, $1 the data folder and $2 the octal text.
    QProcess add;
    add.start("/bin/sh", {"-c", "exec \"$0\" --data \"$1\" add One \"$(printf '%b' \"$2\")\"",
                          FERNHOLD_CLI_PATH, f.Data, octal});
    add.waitForFinished(120000);
    QCOMPARE(add.exitCode(), 0);
    QVERIFY(QString::fromUtf8(add.readAllStandardOutput())
                .startsWith("Added " + QString::fromUtf8(docs) + shown + "  "));
    // The number 2 belongs to "One", the second profile of this data folder. The item line must
    // hold the name in the same text form as the history does.
    QVERIFY(dataFileLines(f.Data + "P-0002.txt")
                .value(0)
                .startsWith(FileNameToText(docs + name) + '|'));
    const TRun one = f.Run({"backup", "One", f.Root.makeFolder("one")});
    QVERIFY2(one.Out.contains("Total Copied = 1, Failed = 0"), qPrintable(one.Out + one.Err));
    // A file item goes into a target folder named after the folder it lies in, here "docs".
    QCOMPARE(readRaw(f.Root.folder("one").toUtf8() + "docs/" + name), "file");
}

void TestCliCommands::pathsThatDifferOnlyInLetterCaseAreTwoPaths_data()
{
    QTest::addColumn<QStringList>("files"); // made under the test folder, one time for all
    // Runs of the tool ("@" is the test folder; each must succeed), or "write FILE" to make
    // one more file between them.
    QTest::addColumn<QStringList>("commands");
    QTest::addColumn<QStringList>("copies"); // files the steps leave in the test folder

    // Compared without case, the second source would seem to lie inside the first and its file
    // would be lost. Both copies must exist.
    QTest::newRow("folder inside a folder that differs in case")
        << QStringList{"src/photos/a.txt", "src/Photos/2020/b.txt"}
        << QStringList{"add P @src/photos", "add P @src/Photos/2020", "backup P @tgt"}
        << QStringList{"tgt/photos/a.txt", "tgt/2020/b.txt"};
    QTest::newRow("item that differs in case keeps its own target folder")
        << QStringList{"src/photos/a.txt", "src/Photos/b.txt"}
        << QStringList{"add P @src/photos --target /lower", "add P @src/Photos --target /upper",
                       "backup P @tgt"}
        << QStringList{"tgt/lower/a.txt", "tgt/upper/b.txt"};
    // The target differs from the source only in case and must not be taken for the source itself.
    // The .keep file is there to make the folder exist.
    QTest::newRow("target that differs in case from the source")
        << QStringList{"src/Data/a.txt", "src/data/.keep"}
        << QStringList{"add P @src/Data --target /", "backup P @src/data"}
        << QStringList{"src/data/a.txt"};
    // What was copied to "Backup" says nothing about "backup", so the second run has to copy the
    // file again.
    QTest::newRow("second target that differs in case from the first")
        << QStringList{"src/docs/a.txt", "Backup/.keep", "backup/.keep"}
        << QStringList{"add P @src/docs", "backup P @Backup", "backup P @backup"}
        << QStringList{"Backup/docs/a.txt", "backup/docs/a.txt"};
    // The second file has the same content, size and time as the one already recorded. Only the
    // letter case of its name can tell the tool that it is new.
    QTest::newRow("file that differs in case with the same size and time")
        << QStringList{"src/docs/Report.txt"}
        << QStringList{"add P @src/docs", "backup P @tgt", "write src/docs/report.txt",
                       "backup P @tgt"}
        << QStringList{"tgt/docs/Report.txt", "tgt/docs/report.txt"};
}

void TestCliCommands::pathsThatDifferOnlyInLetterCaseAreTwoPaths()
{
    QFETCH(QStringList, files);
    QFETCH(QStringList, commands);
    QFETCH(QStringList, copies);

    CliFixture f;
    const QString root = f.Root.folder(".");
    f.Root.makeFolder("tgt");
    // One content and one time for all files, so that nothing but the path can distinguish them.
    const QDateTime time(QDate(2024, 5, 6), QTime(7, 8, 9));
    for (const QString &file : files)
        f.Root.write(file, "same", time);
    f.Run({"create", "P"});
    for (const QString &command : commands) {
        // "write " has six characters, and the rest is the file's path below the test folder.
        if (command.startsWith("write ")) {
            f.Root.write(command.sliced(6), "same", time);
            continue;
        }
        // The command is split at its spaces before "@" is replaced. Arguments in the table can
        // thus hold no space, while the test folder's own path may.
        const TRun run = f.Run(placed(command.split(u' '), root));
        QVERIFY2(run.ExitCode == 0, qPrintable(command + ": " + run.Out + run.Err));
    }
    for (const QString &copy : copies)
        QVERIFY2(readBytes(f.Root.file(copy)) == "same", qPrintable(copy));
}

// Lines that name no path, whether by being empty, by empty fields or by a field of blanks.
void TestCliCommands::itemLinesWithoutAPathAreSkippedAndKept_data()
{
    QTest::addColumn<QString>("line");

    QTest::newRow("empty line") << "";
    QTest::newRow("bar") << "|";
    QTest::newRow("bars") << "|||";
    QTest::newRow("record with an empty File field") << "|5|2024-05-06 07:08:09|1|/all|";
    QTest::newRow("blank File field") << "  |5|2024-05-06 07:08:09|0|/all|";
}

void TestCliCommands::itemLinesWithoutAPathAreSkippedAndKept()
{
    QFETCH(QString, line);

    CliFixture f;
    f.Root.write("src/docs/a.txt", "alpha");
    f.Root.write("src/more/b.txt", "beta");
    f.Run({"create", "Docs"});
    f.Run({"add", "Docs", f.Source + "docs"});
    const QString items = f.Data + "P-0001.txt";
    // The odd line is put in front of the real item, so a tool that stopped reading there would
    // find no files.
    const QStringList written = QStringList{line} + dataFileLines(items);
    QFile file(items);
    // Opening for writing empties the file, so it is replaced as a whole, in the encoding of the
    // data files.
    QVERIFY(file.open(QIODevice::WriteOnly) && file.write(utf16File(written)) > 0);
    file.close();

    // Two commands that read the list and one that rewrites it. The add comes last, because it
    // shows whether saving drops the odd line.
    const TRun count = f.Run({"count", "Docs"});
    const TRun backup = f.Run({"backup", "Docs", f.Target});
    const TRun add = f.Run({"add", "Docs", f.Source + "more"});

    QVERIFY2(count.Out.contains("Total Files = 1,"), qPrintable(count.Out));
    QVERIFY2(backup.Out.contains("Total Copied = 1, Failed = 0"), qPrintable(backup.Out));
    // The log quotes the line in full, so that its owner can find it in the file.
    QVERIFY(BytesToText(readBytes(f.Data + "Logs.txt"))
                .contains("Item line without a path skipped: \"" + line + "\"\r\n"));
    QCOMPARE(add.ExitCode, 0);
    const QStringList kept = dataFileLines(items);
    // Three lines are the odd one, the "docs" item and the "more" item just added.
    QCOMPARE(kept.size(), 3);
    QCOMPARE(kept.count(line), 1);
}

// The other names are ones that `name` would match if it were read as a pattern, together with the
// same name in a subfolder.
void TestCliCommands::fileItemWithWildcardCharactersIsOneName_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QStringList>("others"); // names the same folder and a subfolder hold

    QTest::newRow("star") << "a*b.txt" << QStringList{"aXb.txt", "ab.txt", "sub/a*b.txt"};
    QTest::newRow("question mark") << "a?b.txt" << QStringList{"aXb.txt", "sub/a?b.txt"};
    // Read as a pattern, a single star would take in the whole folder.
    QTest::newRow("star alone") << "*" << QStringList{"other.txt", "sub/*"};
}

void TestCliCommands::fileItemWithWildcardCharactersIsOneName()
{
    QFETCH(QString, name);
    QFETCH(QStringList, others);

    CliFixture f;
    f.Root.write("src/docs/" + name, "the one");
    // The other files have a different content, so the last comparison also shows that the right
    // file was copied under the name.
    for (const QString &other : others)
        f.Root.write("src/docs/" + other, "another");
    f.Run({"create", "Docs"});
    QCOMPARE(f.Run({"add", "Docs", f.Source + "docs/" + name}).ExitCode, 0);

    const TRun count = f.Run({"count", "Docs"});
    const TRun backup = f.Run({"backup", "Docs", f.Target});

    QVERIFY2(count.Out.contains("Total Files = 1,"), qPrintable(count.Out));
    QVERIFY2(backup.Out.contains("Total Copied = 1, Failed = 0"), qPrintable(backup.Out));
    // The target folder must hold this one entry, with no match of the pattern and no "sub"
    // folder.
    QCOMPARE(QDir(f.Target + "docs").entryList(QDir::AllEntries | QDir::NoDotAndDotDot),
             QStringList{name});
    QCOMPARE(readBytes(f.Target + "docs/" + name), "the one");
}

// Each row gives the command, how much room is left on the data disk, the expected message and the
// files that must not change. Texts in angle brackets stand for paths that are known only once the
// test runs.
void TestCliCommands::aFullDataDiskFailsLoudlyAndKeepsEveryFile_data()
{
    QTest::addColumn<QStringList>("command");
    QTest::addColumn<qint64>("freeBytes");
    QTest::addColumn<QString>("message");       // part of the standard output and error
    QTest::addColumn<QStringList>("keptFiles"); // byte for byte

    QTest::newRow("create, no page free")
        << QStringList{"create", "Photos"} << qint64(0)
        << "Error: Cannot create file \"<data>Profile.txt\". No space left on device"
        << QStringList{"Profile.txt", "Config.ini", "P-0001.txt", "Hist-0001.txt"};
    QTest::newRow("add, no page free")
        << QStringList{"add", "Docs", "<new folder>"} << qint64(0)
        << "Error: Cannot create file \"<data>P-0001.txt\". No space left on device"
        << QStringList{"Profile.txt", "Config.ini", "P-0001.txt", "Hist-0001.txt"};
    // Two pages are 8192 bytes. The backup is refused before it copies, because it could not store
    // its records afterwards. Profile.txt is not in the list here, so this row makes no demand on
    // it.
    QTest::newRow("backup, two pages free")
        << QStringList{"backup", "Docs", "<target>"} << qint64(2 * 4096)
        << "Not enough free space on the disk of the Data folder, copy aborted."
        << QStringList{"Config.ini", "P-0001.txt", "Hist-0001.txt"};
}

void TestCliCommands::aFullDataDiskFailsLoudlyAndKeepsEveryFile()
{
    QFETCH(QStringList, command);
    QFETCH(qint64, freeBytes);
    QFETCH(QString, message);
    QFETCH(QStringList, keptFiles);
    SmallDisk disk(512);
    // Without the right to mount a disk the case is skipped, with the reason, rather than failed.
    if (!disk.Mounted())
        QSKIP(qPrintable(disk.Reason()));
    CliFixture f;
    // Only the data folder moves to the small disk. Sources and target stay in the test folder, so
    // lack of room there plays no part.
    f.Data = disk.Path() + "Data/";
    f.Root.write("src/docs/a.txt", "alpha");
    QCOMPARE(f.Run({"create", "Docs"}).ExitCode, 0);
    QCOMPARE(f.Run({"add", "Docs", f.Source + "docs"}).ExitCode, 0);
    // Gives the profile a history worth losing. A tool that emptied the file before it found the
    // disk full would be caught by the comparison at the end.
    QStringList history;
    for (int i = 0; i < 50; ++i)
        history.append(
            QStringLiteral("/old/file %1.txt|2013-09-23|/b/|5|2013-09-20 10:11:12|").arg(i));
    f.Root.write("history", utf16File(history));
    QVERIFY(QFile::copy(f.Root.file("history"), f.Data + "Hist-0001.txt"));
    // The contents are taken before the disk is filled, so the list holds the tool's files and
    // nothing that the filling adds.
    QMap<QString, QByteArray> before;
    for (const QString &file : QDir(f.Data).entryList(QDir::Files | QDir::Hidden))
        before[file] = readBytes(f.Data + file);
    // Comes after the profile, the item and the history are stored, since they need room
    // themselves.
    QVERIFY(disk.Fill(freeBytes));
    command.replaceInStrings("<new folder>", f.Root.makeFolder("src/more"));
    command.replaceInStrings("<target>", f.Target);
    message.replace("<data>", f.Data);

    const TRun run = f.Run(command);

    QCOMPARE(run.ExitCode, 4);
    // The message may go to either output, depending on the command, so both are searched.
    QVERIFY2((run.Out + run.Err).contains(message), qPrintable(run.Out + run.Err));
    // The new content of a data file is written under a temporary name first; a failed write must
    // not leave that file behind.
    QCOMPARE(QDir(f.Data).entryList({"*.fernhold-part"}, QDir::Files | QDir::Hidden),
             QStringList());
    for (const QString &file : keptFiles)
        QCOMPARE(readBytes(f.Data + file), before[file]);
    // For the backup row: without room for its records the run may not copy a file either.
    QVERIFY(!QFileInfo::exists(f.Target + "docs/a.txt"));
}

void TestCliCommands::somethingElseInPlaceOfADataFileIsRefusedAtOnce_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<QStringList>("command");

    // Each file is paired with a command that has to open it. The log needs a backup, as that is
    // the command here which writes it.
    QTest::newRow("profile list") << "Profile.txt" << QStringList{"list"};
    QTest::newRow("settings") << "Config.ini" << QStringList{"list"};
    QTest::newRow("global exclusions") << "Exclusions.txt" << QStringList{"count", "Docs"};
    QTest::newRow("item list") << "P-0001.txt" << QStringList{"count", "Docs"};
    QTest::newRow("history") << "Hist-0001.txt" << QStringList{"check", "Docs"};
    QTest::newRow("log") << "Logs.txt" << QStringList{"backup", "Docs", "<target>"};
}

void TestCliCommands::somethingElseInPlaceOfADataFileIsRefusedAtOnce()
{
    QFETCH(QString, file);
    QFETCH(QStringList, command);
    CliFixture f;
    f.Root.write("src/docs/a.txt", "alpha");
    QCOMPARE(f.Run({"create", "Docs"}).ExitCode, 0);
    QCOMPARE(f.Run({"add", "Docs", f.Source + "docs"}).ExitCode, 0);
    const QByteArray path = QFile::encodeName(f.Data + file);
    // The result is not checked, since some of these files do not exist yet at this point.
    QFile::remove(f.Data + file);
    // A pipe is the hard case, as simply opening it for reading would wait without end.
    QCOMPARE(::mkfifo(path.constData(), 0644), 0);
    command.replaceInStrings("<target>", f.Target);

    // A limit of 20 seconds instead of the usual 120. A tool that hangs on the pipe is killed and
    // gives -1, which the next check reports.
    const TRun run = f.Run(command, 20000);

    QCOMPARE(run.ExitCode, 2);
    QVERIFY2(
        run.Err.contains("Error: Cannot open file \"" + f.Data + file + "\". Not a regular file\n"),
        qPrintable(run.Err));
    struct stat st;
    // lstat looks at the entry itself. It must still be the pipe, so the tool neither deleted it
    // nor put a new file in its place.
    QCOMPARE(::lstat(path.constData(), &st), 0);
    QVERIFY(S_ISFIFO(st.st_mode));
    QVERIFY(!QFileInfo::exists(f.Target + "docs/a.txt"));
}

void TestCliCommands::createNeverReusesTheNumberOfAProfile()
{
    CliFixture f;
    // The fourth field is the profile's number. 1 is taken, and 2147483647 is the largest value of
    // a signed 32-bit integer, so "highest plus one" would overflow. The tool has to find the free
    // number 2.
    f.Root.write("Data/Profile.txt",
                 utf16File({"0|First||1|0||2|0|", "0|Last||2147483647|0||2|0|"}));

    const TRun run = f.Run({"create", "New"});

    QCOMPARE(run.ExitCode, 0);
    QVERIFY2(run.Out.contains("Created profile 2: New"), qPrintable(run.Out));
}

void TestCliCommands::missingSourcesFailTheBackupAndAreNamed()
{
    CliFixture f;
    f.Root.write("src/photos/p.jpg", "p");
    f.Run({"create", "Docs"});
    QCOMPARE(f.Run({"add", "Docs", f.Source + "photos"}).ExitCode, 0);
    // The file has not existed at any time, while the photos folder did exist when it was added.
    // Both kinds have to be reported alike.
    QCOMPARE(f.Run({"add", "Docs", f.Source + "notyet.txt", "--allow-missing"}).ExitCode, 0);
    // An unmounted disk or a renamed folder.
    QVERIFY(QDir().rename(f.Source + "photos", f.Source + "photos.old"));

    const TRun run = f.Run({"backup", "Docs", f.Target});

    QCOMPARE(run.ExitCode, 1);
    // The folder is named with a trailing slash, as it was recognised as a folder when added. The
    // missing file has none.
    for (const QString &item : {f.Source + "notyet.txt", f.Source + "photos/"})
        QVERIFY2(run.Err.contains("Error: Source missing: " + item +
                                  "   (Error = No such file or directory)\n"),
                 qPrintable(run.Err));
    // Although no file was to be copied, the run must not pass for a success: it counts the two
    // sources and ends with status 1.
    QVERIFY2(run.Out.contains("No new files need to backup!\n\nSources missing or unreadable: 2\n"),
             qPrintable(run.Out));
}

void TestCliCommands::earlyAndRepeatedInterruptsStopTheRunAndKeepItsRecords()
{
    CliFixture f;
    QVERIFY(f.CreateProfileWithLargeFile());
    QProcess process;
    process.start(FERNHOLD_CLI_PATH, {"--data", f.Data, "--quiet", "backup", "Docs", f.Target});
    QVERIFY(process.waitForStarted());
    // Kept in a variable because the process id is needed for /proc and for both signals.
    const pid_t pid = pid_t(process.processId());
    // Ctrl+C as soon as the tool takes it, before the run begins, and again while it winds up.
    const auto catchesInterrupt = [pid] {
        // The line "SigCgt:" in this file is a hexadecimal mask of the signals the process has
        // handlers for. Signal n is bit n - 1, so SIGINT, number 2, is bit 1: the mask 4002
        // shifted right by one is 2001, whose lowest bit is set.
        QFile status(QStringLiteral("/proc/%1/status").arg(pid));
        if (!status.open(QIODevice::ReadOnly))
            return false;
        for (const QByteArray &line : status.readAll().split('\n'))
            if (line.startsWith("SigCgt:"))
                return (line.mid(7).trimmed().toULongLong(nullptr, 16) >> (SIGINT - 1) & 1) != 0;
        return false;
    };
    // Before its handler is installed an interrupt would end the process at once, with no log and
    // no status of its own. So the test waits for the handler and nothing more.
    QTRY_VERIFY_WITH_TIMEOUT(catchesInterrupt(), 60000);
    ::kill(pid, SIGINT);
    ::kill(pid, SIGINT);
    QVERIFY(process.waitForFinished(60000));

    // A normal exit shows that neither signal killed the tool. The second arrives while the first
    // is still being dealt with and must not cut short the writing of the log.
    QCOMPARE(process.exitStatus(), QProcess::NormalExit);
    QCOMPARE(process.exitCode(), 3);
    QVERIFY(!QFileInfo::exists(f.Target + "b/large.bin"));
    const QString log = BytesToText(readBytes(f.Data + "Logs.txt"));
    QVERIFY(log.contains("***** Backup End *****\r\n"));
}

// The two failures differ in status and in how far the run gets. With a full disk the small file
// is copied first; on a read-only target nothing is.
void TestCliCommands::targetFailureEndsTheRunAtOnce_data()
{
    QTest::addColumn<bool>("readOnly"); // the target is remounted read-only before the run
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QString>("reason");
    QTest::addColumn<int>("copied"); // files copied (and recorded) before the failure

    // A full disk has the status 4, as a full data disk does; other failures of the target count
    // as failed copies with status 1.
    QTest::newRow("no space") << false << 4 << "No space left on device" << 1;
    QTest::newRow("read-only file system") << true << 1 << "Read-only file system" << 0;
}

void TestCliCommands::targetFailureEndsTheRunAtOnce()
{
    QFETCH(bool, readOnly);
    QFETCH(int, exitCode);
    QFETCH(QString, reason);
    QFETCH(int, copied);

    CliFixture f;
    // A file system of 1 MiB is mounted over the target folder, so paths under "target/" written
    // from here on lie on it.
    if (QProcess::execute("mount", {"-t", "tmpfs", "-o", "size=1m", "fernhold-test", f.Target}) !=
        0)
        QSKIP("mounting a small tmpfs needs root and a system that allows mounts");
    // Declared after the fixture and so run before the fixture is destroyed: the folder can be
    // removed only when nothing is mounted on it.
    const auto unmount = qScopeGuard([&f] { QProcess::execute("umount", {f.Target}); });
    const QDateTime earlier = QDateTime::currentDateTime().addDays(-1);
    // Two old copies of 400 KiB take 800 of the 1024 KiB. At most 224 KiB are left, too little for
    // a new copy of 400 KiB but plenty for the one byte of small.txt.
    const QByteArray previous(400 * 1024, 'o');
    // Each changed file needs room for its whole new copy before the old one goes: the first
    // finds the disk full, and so would the second.
    for (const QString name : {"one.bin", "two.bin"}) {
        // Same size but other content, and the old copy is dated a day earlier, so both files are
        // due to be replaced.
        f.Root.write("src/big/" + name, QByteArray(previous.size(), 'n'));
        f.Root.write("target/big/" + name, previous, earlier);
    }
    f.Root.write("src/a/small.txt", "s");
    f.Root.makeFolder("target/a");
    f.Run({"create", "Docs"});
    // "a" sorts before "big", so small.txt is copied before the disk proves too full.
    f.Run({"add", "Docs", f.Source + "a"});
    f.Run({"add", "Docs", f.Source + "big"});
    // Only now, since the old copies had to be written first.
    if (readOnly)
        QCOMPARE(QProcess::execute("mount", {"-o", "remount,ro", f.Target}), 0);

    const TRun run = f.Run({"backup", "Docs", f.Target});

    QCOMPARE(run.ExitCode, exitCode);
    QCOMPARE(run.Out.count("Copy Aborted:"), 1);
    QVERIFY2(run.Out.contains("The backup target failed: " + reason), qPrintable(run.Out));
    // One failed copy, not one per remaining file.
    const QStringList failedCopies = run.Err.split('\n').filter("  ->  ");
    QCOMPARE(failedCopies.size(), 1);
    QVERIFY2(failedCopies.first().endsWith("(Error = " + reason + ")"), qPrintable(run.Err));
    for (const QString name : {"one.bin", "two.bin"})
        QCOMPARE(readBytes(f.Target + "big/" + name), previous);
    // Hidden files are listed as well, so a temporary file left from the broken-off copy would
    // show here.
    QCOMPARE(QDir(f.Target + "big").entryList(QDir::Files | QDir::Hidden),
             QStringList({"one.bin", "two.bin"}));
    const QString log = BytesToText(readBytes(f.Data + "Logs.txt"));
    QVERIFY(log.contains(QStringLiteral("Copied = %1,  Error = 1\r\n").arg(copied)));
    QVERIFY(log.contains("Copy aborted: " + reason +
                         " on the target; the remaining files were not copied\r\n"));
    QVERIFY(log.contains("***** Backup End *****\r\n"));
    // The file, the log's count and the history must tell the same: one copy or none.
    QCOMPARE(QFileInfo::exists(f.Target + "a/small.txt"), copied == 1);
    QVERIFY(f.Run({"history", "Docs"})
                .Out.contains(QStringLiteral("You have backuped  %1  Files").arg(copied)));
}

void TestCliCommands::aProfileIsListedChangedExportedAndDeletedFromTheTool()
{
    CliFixture f;
    f.Root.write("src/docs/a.txt", "alpha");
    f.Root.write("src/notes/n.txt", "note");
    // The case follows one profile through its life, and each command changes what the later ones
    // find.
    f.Run({"create", "Docs", "Papers"});
    f.Run({"add", "Docs", f.Source + "docs", "--exclude", "*.tmp"});
    f.Run({"add", "Docs", f.Source + "notes", "--target", "/keep"});
    QCOMPARE(f.Run({"--quiet", "backup", "Docs", f.Target}).ExitCode, 0);

    // A header line, then one line for each item with tabs between the fields. The second item has
    // no exclusions, so its line ends with a tab.
    QCOMPARE(f.Run({"items", "Docs"}).Out, "Path\tTargetDir\tExclude\n" + f.Source +
                                               "docs/\t/docs\t*.tmp\n" + f.Source +
                                               "notes/\t/keep\t\n");
    const TRun removed = f.Run({"remove", "Docs", f.Source + "notes"});
    QCOMPARE(removed.Out, "Removed " + f.Source + "notes/\n");
    // Two line ends: the header and the one item that is left.
    QCOMPARE(f.Run({"items", "1"}).Out.count('\n'), 2);
    QCOMPARE(f.Run({"rename", "Docs", "Letters"}).Out, "Renamed profile 1: Docs -> Letters\n");
    QVERIFY(f.Run({"list"}).Out.contains("\n1\tLetters\tPapers\t1\t"));

    // The format follows from the file name here: the command gets neither --html nor --text, and
    // the two files come out differently.
    const QString html = f.Root.file("history.html");
    const QString text = f.Root.file("history.txt");
    // Two entries, although one of the two items has been removed: the history keeps what was
    // backed up.
    QCOMPARE(f.Run({"export", "Letters", html}).Out, "Exported 2 entries to " + html + '\n');
    QCOMPARE(f.Run({"export", "Letters", text}).ExitCode, 0);
    const QByteArray page = readBytes(html);
    QVERIFY(page.startsWith("<html><head>"));
    QVERIFY(page.contains(EncodeHtmlChars(QString("Letters : Papers")).toLatin1()));
    QVERIFY(page.contains(EncodeHtmlChars(QString(f.Source + "notes/n.txt")).toLatin1()));
    const QString table = BytesToText(readBytes(text));
    // The text file begins with a byte order mark and has lines that end with CR and LF.
    QVERIFY(
        table.startsWith(QStringLiteral("\uFEFFNo.\tFile\tSize\tDate\tTarget\tBackup Date\r\n")));
    QVERIFY(table.contains("\t" + f.Source + "docs/a.txt\t5\t"));

    const TRun deleted = f.Run({"delete", "Letters", "--yes"});
    QCOMPARE(deleted.ExitCode, 0);
    QCOMPARE(deleted.Out, "Deleted profile 1: Letters (its item list and history are in the "
                          "trash)\n");
    // What remains is the header of an empty list.
    QCOMPARE(f.Run({"list"}).Out.count('\n'), 1);
    // XDG_DATA_HOME points into the test folder, so the trash is there and not in the user's home.
    // Both files must have been moved, not copied, as the next two checks show.
    QCOMPARE(folderEntries(f.UserData + "Trash/files"),
             QStringList({"Hist-0001.txt", "P-0001.txt"}));
    QVERIFY(!QFileInfo::exists(f.Data + "P-0001.txt"));
    QVERIFY(!QFileInfo::exists(f.Data + "Hist-0001.txt"));
}

void TestCliCommands::listsAndChecksForScriptsAsJson()
{
    CliFixture f;
    f.Root.write("src/docs/a.txt", "alpha");
    f.Run({"create", "Docs"});
    f.Run({"add", "Docs", f.Source + "docs"});
    f.Run({"--quiet", "backup", "Docs", f.Target});

    // The whole output is parsed, so a stray line before or after the JSON would give an empty
    // array and fail the size check.
    const QJsonArray profiles =
        QJsonDocument::fromJson(f.Run({"list", "--format", "json"}).Out.toUtf8()).array();
    const QJsonArray items =
        QJsonDocument::fromJson(f.Run({"items", "Docs", "--format", "json"}).Out.toUtf8()).array();
    const QJsonArray totals =
        QJsonDocument::fromJson(f.Run({"history", "Docs", "--format", "json"}).Out.toUtf8())
            .array();

    QCOMPARE(profiles.size(), 1);
    // Numbers have to arrive as JSON numbers and not as texts; a comparison with the text "1"
    // would be a different value.
    QCOMPARE(profiles[0]["IDKey"], QJsonValue(1));
    QCOMPARE(profiles[0]["Name"], QJsonValue("Docs"));
    QCOMPARE(profiles[0]["BackupedSize"], QJsonValue(5));
    QCOMPARE(profiles[0]["BackupDate"], QJsonValue(today()));
    QCOMPARE(profiles[0]["Description"], QJsonValue(""));
    // The size of the disk depends on the machine, so it is only required to be positive.
    QVERIFY(profiles[0]["DiskSize"].toInteger() > 0);
    QCOMPARE(items, QJsonArray({QJsonObject{
                        {"Path", f.Source + "docs/"}, {"TargetDir", "/docs"}, {"Exclude", ""}}}));
    QCOMPARE(totals, QJsonArray({QJsonObject{{"Files", 1}, {"Bytes", 5}}}));
    QCOMPARE(f.Run({"history", "Docs", "--format", "tsv"}).Out, "Files\tBytes\n1\t5\n");

    // Two fixed times, one for the copy in the history and one for the change after it, so that
    // the JSON can be compared exactly.
    const QDateTime recorded(QDate(2013, 9, 20), QTime(10, 11, 12));
    const QDateTime changed(QDate(2013, 9, 21), QTime(8, 0, 0));
    // The file gets the known time and is backed up again, with the history ignored, so that its
    // record holds that time.
    QVERIFY(setModified(f.Source + "docs/a.txt", recorded));
    f.Run({"--quiet", "backup", "Docs", f.Target, "--no-history"});
    f.Root.write("src/docs/a.txt", "alpha, longer", changed);
    f.Root.write("src/docs/new.txt", "new", changed);
    const TRun check = f.Run({"check", "Docs", "--format", "json"});
    const QJsonArray found = QJsonDocument::fromJson(check.Out.toUtf8()).array();
    QCOMPARE(check.ExitCode, 0);
    // The totals go to the error output and keep standard output pure JSON. The two new files are
    // the changed a.txt and new.txt.
    QVERIFY2(check.Err.contains("New: 2"), qPrintable(check.Err));
    QCOMPARE(found.size(), 2);
    // The order of the found files is not part of what is checked, so the entry is looked up by
    // its name.
    const QJsonObject changedFile =
        found[0]["Path"].toString().endsWith("a.txt") ? found[0].toObject() : found[1].toObject();
    // 13 is the length of "alpha, longer" and 5 that of the recorded "alpha".
    QCOMPARE(changedFile, (QJsonObject{{"Path", f.Source + "docs/a.txt"},
                                       {"Size", 13},
                                       {"Modified", "2013-09-21T08:00:00Z"},
                                       {"RecordedSize", 5},
                                       {"RecordedModified", "2013-09-20T10:11:12Z"}}));
}

void TestCliCommands::readingCommandsCreateNothing_data()
{
    QTest::addColumn<QStringList>("arguments");

    QTest::newRow("list") << QStringList{"list"};
    QTest::newRow("list as json") << QStringList{"list", "--format", "json"};
    QTest::newRow("items") << QStringList{"items", "Docs"};
    QTest::newRow("history") << QStringList{"history", "Docs"};
    QTest::newRow("check") << QStringList{"check", "Docs"};
    QTest::newRow("count") << QStringList{"count", "Docs"};
    // The export names a folder that does not exist, so it would have nowhere to write even if
    // there were a history.
    QTest::newRow("export") << QStringList{"export", "Docs", "/nonexistent/h.txt"};
    QTest::newRow("help") << QStringList{"--help"};
    QTest::newRow("version") << QStringList{"--version"};
}

void TestCliCommands::readingCommandsCreateNothing()
{
    QFETCH(QStringList, arguments);

    CliFixture f;
    const QStringList before = folderEntries(f.Root.path());

    // The exit code is left aside. There is no profile "Docs", so some of these commands fail, and
    // even then they may not leave a data folder behind.
    f.Run(arguments);

    QCOMPARE(folderEntries(f.Root.path()), before);
}

void TestCliCommands::anInstalledToolKeepsItsDataInTheUsersDataFolder()
{
    // A copy of the tool in a folder that is not its user's own, as /usr/bin is not.
    CliFixture f;
    const QString bin = f.Root.makeFolder("usr/bin");
    QVERIFY(QFile::copy(FERNHOLD_CLI_PATH, bin + "fernhold-cli"));
    // The folder now belongs to nobody and not to the user who runs the tool, which is what makes
    // the tool keep its data elsewhere.
    QCOMPARE(::chown(QFile::encodeName(bin).constData(), 65534, 65534), 0);
    // Does without the fixture's Run because that would pass "--data" and so settle the question
    // this case asks.
    const auto run = [&](const QStringList &arguments) {
        QProcess process;
        process.setProcessEnvironment(f.Environment);
        process.start(bin + "fernhold-cli", arguments);
        process.waitForFinished(60000);
        return process.exitCode();
    };

    // Listing must not even create the user data folder; the first command that stores something
    // does.
    QCOMPARE(run({"list"}), 0);
    QVERIFY(!QFileInfo::exists(f.UserData));
    QCOMPARE(run({"create", "Docs"}), 0);

    // Nothing may have been written beside the program.
    QCOMPARE(folderEntries(bin), QStringList({"fernhold-cli"}));
    // The record of a new profile: its name in the second field and the number 1 in the fourth.
    QCOMPARE(dataFileLines(f.UserData + "fernhold/Data/Profile.txt"),
             QStringList({"0|Docs||1|0||2|0|"}));
}

void TestCliCommands::deleteAsksOnATerminal_data()
{
    QTest::addColumn<QByteArray>("answer");
    QTest::addColumn<bool>("deleted");

    QTest::newRow("yes") << QByteArray("y\n") << true;
    QTest::newRow("no") << QByteArray("n\n") << false;
    // Enter alone means no, as the capital N in "[y/N]" promises.
    QTest::newRow("just Enter") << QByteArray("\n") << false;
}

void TestCliCommands::deleteAsksOnATerminal()
{
    QFETCH(QByteArray, answer);
    QFETCH(bool, deleted);

    CliFixture f;
    f.Run({"create", "Docs", "Papers"});
    // Gives the profile an item list file, whose presence shows below whether the profile was
    // deleted.
    f.Run({"add", "Docs", f.Source});
    // script(1) gives the tool a terminal and types the answer into it.
    QProcess terminal;
    terminal.setProcessEnvironment(f.Environment);
    // -c gives the command to run, -e passes on its exit code and -q leaves out script's own
    // messages. The record of the session goes to /dev/null.
    terminal.start(
        "script",
        {"-qec", QStringLiteral("%1 --data %2 delete Docs").arg(QString(FERNHOLD_CLI_PATH), f.Data),
         "/dev/null"});
    terminal.write(answer);
    QVERIFY(terminal.waitForFinished(60000));

    // Saying no is a regular answer and not an error, so the status is 0 in all three rows.
    QCOMPARE(terminal.exitCode(), 0);
    const QString shown = QString::fromUtf8(terminal.readAllStandardOutput());
    QVERIFY2(shown.contains("Delete profile 1 \"Docs\" (Papers)? Its item list and history go to "
                            "the trash. [y/N]"),
             qPrintable(shown));
    QCOMPARE(f.Run({"list"}).Out.contains("\tDocs\t"), !deleted);
    QCOMPARE(QFileInfo::exists(f.Data + "P-0001.txt"), !deleted);
}

void TestCliCommands::aNameTwoProfilesShareNeedsTheNumber()
{
    // As the main window or an older tool could leave them.
    CliFixture f;
    // Written by hand, since the tool's own "create" refuses a name that differs only in letter
    // case.
    f.Root.write("Data/Profile.txt", utf16File({"0|Docs||1|0||2|0|", "0|docs||2|0||2|0|"}));

    // "Docs" fits both profiles when case is ignored. The tool has to ask for the number instead
    // of choosing one.
    const TRun byName = f.Run({"items", "Docs"});
    const TRun byNumber = f.Run({"rename", "2", "Letters"});

    QCOMPARE(byName.ExitCode, 2);
    QCOMPARE(byName.Err, "Profiles 1 and 2 are both named \"Docs\"; give the number of the one you "
                         "mean.\n");
    QCOMPARE(byNumber.ExitCode, 0);
    // The second profile is now called "Letters", so the name is clear again and works.
    QCOMPARE(f.Run({"items", "Docs"}).ExitCode, 0);
}

void TestCliCommands::restoreBringsBackFilesAndTheirEarlierVersions()
{
    CliFixture f;
    // Fixed times in the past make it possible to check that a restored file gets back the time of
    // its version and not that of the restore.
    const QDateTime firstTime(QDate(2019, 12, 1), QTime(9, 0, 0));
    const QDateTime secondTime(QDate(2020, 2, 1), QTime(9, 0, 0));
    f.Root.write("src/docs/a.txt", "first", firstTime);
    f.Root.write("src/docs/sub/b.txt", "b", firstTime);
    QVERIFY(f.Run({"create", "Docs"}).ExitCode == 0);
    QVERIFY(f.Run({"add", "Docs", f.Source + "docs"}).ExitCode == 0);
    // Without days set for versions, the second backup would replace the first content without
    // keeping it.
    const TRun options = f.Run({"options", "Docs", "--keep-versions", "30"});
    QVERIFY(options.Out.contains("keep-versions\t30\n"));
    QCOMPARE(f.Run({"backup", "Docs", f.Target}).ExitCode, 0);
    f.Root.write("src/docs/a.txt", "second", secondTime);
    QCOMPARE(f.Run({"backup", "Docs", f.Target}).ExitCode, 0);
    // The replacing run is dated, so that a date before it asks for the first content.
    const QString versions = f.Target + ".fernhold-versions/";
    // One folder is expected: the first backup replaced nothing, and the second replaced a.txt.
    const QStringList runs = QDir(versions).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    QCOMPARE(runs.size(), 1);
    // The folder's name is the time of the run, so renaming it moves that run to 1 March 2020
    // without waiting or changing the clock.
    QVERIFY(QDir(versions).rename(runs[0], "2020-03-01_10-00-00"));
    QVERIFY(QDir(f.Source + "docs").removeRecursively());

    const TRun dryRun = f.Run({"restore", "Docs", "--dry-run"});
    QCOMPARE(dryRun.ExitCode, 0);
    // The dry run prints what would be copied, one line a file, and the next check makes sure that
    // the removed folder is still gone.
    QCOMPARE(dryRun.Out, "Restore: " + f.Target + "docs/a.txt  ->  " + f.Source +
                             "docs/a.txt\nRestore: " + f.Target + "docs/sub/b.txt  ->  " +
                             f.Source + "docs/sub/b.txt\n");
    QVERIFY(!QFileInfo::exists(f.Source + "docs"));

    const TRun restore = f.Run({"--quiet", "restore", "Docs", f.Source + "docs"});
    QCOMPARE(restore.ExitCode, 0);
    QVERIFY2(restore.Out.contains("Restored: 2, kept as they were: 0, failed: 0\n"),
             qPrintable(restore.Out));
    QCOMPARE(readBytes(f.Source + "docs/a.txt"), "second");
    // The restored file carries the modification time of the source, not the moment of the
    // restore.
    QCOMPARE(QFileInfo(f.Source + "docs/a.txt").lastModified(), secondTime);
    QCOMPARE(readBytes(f.Source + "docs/sub/b.txt"), "b");

    // A date before the replacing run brings back the first content, here below another folder.
    const TRun earlier = f.Run({"--quiet", "restore", "Docs", f.Source + "docs/a.txt", "--at",
                                "2020-02-15", "--to", f.Root.folder("out")});
    QCOMPARE(earlier.ExitCode, 0);
    // 15 February lies before the replacing run of 1 March, so the target then still held "first".
    // The second content has a modification time of 1 February, before the date asked for; what
    // counts is when the run replaced the copy.
    QCOMPARE(readBytes(f.Root.file("out/a.txt")), "first");
    QCOMPARE(QFileInfo(f.Root.file("out/a.txt")).lastModified(), firstTime);

    // A file changed since is newer than the copy: kept unless asked.
    f.Root.write("src/docs/a.txt", "edited", QDateTime::currentDateTime());
    // No --overwrite is given, so this shows the default: the file edited just now is newer than
    // the copy from 2020 and stays. Keeping it is no failure, hence status 0.
    const TRun kept = f.Run({"--quiet", "restore", "Docs", f.Source + "docs/a.txt"});
    QCOMPARE(kept.ExitCode, 0);
    QVERIFY2(
        kept.Out.contains("Not overwritten (newer than the copy): " + f.Source + "docs/a.txt\n"),
        qPrintable(kept.Out));
    QCOMPARE(readBytes(f.Source + "docs/a.txt"), "edited");
    // The same command with "always" replaces the edited file in spite of its newer time.
    const TRun always =
        f.Run({"--quiet", "restore", "Docs", f.Source + "docs/a.txt", "--overwrite", "always"});
    QCOMPARE(always.ExitCode, 0);
    QCOMPARE(readBytes(f.Source + "docs/a.txt"), "second");
}

void TestCliCommands::keepOwnersIsAnOptionOfTheProfile_data()
{
    // The last row sets the option and takes it back, to show that "yes" can be stored and not
    // just be the default.
    QTest::addColumn<QStringList>("given"); // one "options Docs --keep-owners WORD" run per word
    QTest::addColumn<QString>("shown");
    QTest::newRow("as a new profile has it") << QStringList() << "keep-owners\tyes";
    QTest::newRow("no") << QStringList{"no"} << "keep-owners\tno";
    QTest::newRow("no, then yes again") << QStringList{"no", "yes"} << "keep-owners\tyes";
}

void TestCliCommands::keepOwnersIsAnOptionOfTheProfile()
{
    QFETCH(QStringList, given);
    QFETCH(QString, shown);
    CliFixture f;
    QCOMPARE(f.Run({"create", "Docs"}).ExitCode, 0);
    // Each word is given in a run of its own, so the value read afterwards must have come from the
    // data folder.
    for (const QString &word : given)
        QCOMPARE(f.Run({"options", "Docs", "--keep-owners", word}).ExitCode, 0);

    const TRun options = f.Run({"options", "Docs"});
    const TRun wrong = f.Run({"options", "Docs", "--keep-owners", "maybe"});

    // The option is the last line of the output, so the check looks at the end. A change that
    // prints another option after it has to change this check.
    QVERIFY2(options.Out.endsWith(shown + '\n'), qPrintable(options.Out));
    QCOMPARE(wrong.ExitCode, 2);
}

void TestCliCommands::anUnprivilegedBackupDropsSetuidAndCanWriteItsFoldersAgain()
{
    CliFixture f;
    const QString locked = f.Root.makeFolder("src/docs/locked");
    const QByteArray tool = QFile::encodeName(f.Root.write("src/docs/locked/tool", "t"));
    // 04755 is the setuid bit on top of 0755. It is set after the file has been written, because
    // writing to a file can clear the bit.
    QCOMPARE(::chmod(tool.constData(), 04755), 0);
    // The folder loses its write permission only after the file is in it.
    QCOMPARE(::chmod(QFile::encodeName(locked).constData(), 0555), 0);
    QCOMPARE(f.Run({"create", "Docs"}).ExitCode, 0);
    QCOMPARE(f.Run({"add", "Docs", f.Source + "docs"}).ExitCode, 0);
    QVERIFY(f.LetNobodyRunTheTool());
    const QStringList backup{"--data", f.Data, "--quiet", "backup", "Docs", f.Target};

    const int first = runAsNobody(FERNHOLD_CLI_PATH, backup);
    // A new file in the read-only source folder makes the second run write into the copied folder
    // once more. With the mode 0555 taken over unchanged, nobody could not do that.
    f.Root.write("src/docs/locked/later.txt", "l");
    const int second = runAsNobody(FERNHOLD_CLI_PATH, backup);

    QCOMPARE(first, 0);
    QCOMPARE(second, 0);
    struct stat copy;
    QCOMPARE(::stat(QFile::encodeName(f.Target + "docs/locked/tool").constData(), &copy), 0);
    // Its owner is the runner, not root: no setuid for it.
    QCOMPARE(copy.st_uid, uid_t(65534));
    // 04755 without the setuid bit 04000 is 0755; the other bits are kept.
    QCOMPARE(copy.st_mode & 07777, mode_t(0755));
    struct stat folder;
    QCOMPARE(::stat(QFile::encodeName(f.Target + "docs/locked").constData(), &folder), 0);
    // The source has 0555, and the owner's write bit 0200 is added, which gives 0755. This bit
    // lets the second run store later.txt.
    QCOMPARE(folder.st_mode & 07777, mode_t(0755));
    QCOMPARE(readBytes(f.Target + "docs/locked/later.txt"), "l");
}

// The tool runs as a separate process and no widget is used, so an application object without a
// graphical display is enough.
QTEST_GUILESS_MAIN(TestCliCommands)
#include "tst_clicommands.moc"
