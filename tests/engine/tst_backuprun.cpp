/*
 * Runs whole backups on real files and checks what they leave behind: contents, links and modes in
 * the target, history records, profile tokens, log lines and the calls the front end received. A
 * test builds its own EngineFixture, writes sources below src/ and sometimes earlier copies below
 * target/, adds a profile and calls Backup, whose report tells how the run ended. To act in the
 * middle of a run, a test hangs a callback on f.Front, which the engine calls while it copies.
 * StopFlag and PauseFlag are shared by the whole process, so a run has to leave them off for the
 * next test. Cases that need a mount or root skip themselves where these are not to be had.
 */
#include "core/DateText.h"
#include "core/FormatSettings.h"
#include "core/NumberText.h"
#include "core/Records.h"
#include "core/runloop/RunFlags.h"
#include "support/EngineFixture.h"
#include "support/MetadataSnapshot.h"
#include "support/SmallDisk.h"
#include "support/VfatMount.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QTest>
#include <QTimer>
#include <QUuid>
#include <optional>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

namespace
{

// A whole second in local time: history records hold the time as text without fractions, here
// 2013-09-20 10:11:12, so a finer time could not be compared with them.
const QDateTime kFileTime(QDate(2013, 9, 20), QTime(10, 11, 12));
// 64 bits wide, so that products such as 3 * kMiB are computed in qint64 and match the sizes the
// callbacks report.
constexpr qint64 kMiB = 1024 * 1024;

QString today()
{
    // Goes through DateText, so that the expected date follows the format settings chosen in
    // initTestCase instead of a second spelling here.
    return DateText(QDate::currentDate().startOfDay());
}

// Fixed disk figures, so that log lines and statistics do not depend on the machine.
void fixDiskSpace(EngineFixture &f, std::optional<qint64> free, std::optional<qint64> total)
{
    // Both lambdas keep their figure by value, as they are called long after this function has
    // returned. An empty optional stands for a file system that does not tell.
    f.Engine.SetDiskSpaceQueries([free](const QString &) { return free; },
                                 [total](const QString &) { return total; });
}

QString linkText(const QString &path)
{
    char text[4096];
    // readlink adds no terminating zero, so the length has to be handed on. A path that is no link
    // gives -1 and ends as a null string.
    const ssize_t length = ::readlink(QFile::encodeName(path).constData(), text, sizeof text);
    return length < 0 ? QString() : QString::fromUtf8(text, length);
}

// Every entry below `folder` (relative paths, sorted): files by name, folders with a trailing
// "/", links as "name -> text".
QStringList entriesBelow(const QString &folder)
{
    QStringList entries;
    // Hidden and System are needed to see dot files, pipes and links that lead nowhere. Without
    // FollowSymlinks the iterator does not enter linked folders, so a link to "." cannot make it
    // run in circles.
    QDirIterator it(folder, QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QFileInfo info(it.next());
        // Cuts the folder's own text off, which works out only when `folder` ends with "/": below
        // "/t/docs/" the path "/t/docs/sub/b.txt" becomes "sub/b.txt". Without that slash the
        // names would begin with one.
        const QString name = info.filePath().sliced(folder.size());
        // Asked before isDir(), which follows links and would list a link to a folder as a folder.
        if (info.isSymLink())
            entries << name + " -> " + linkText(info.filePath());
        else
            entries << (info.isDir() ? name + '/' : name);
    }
    // The iterator gives no fixed order. Sorting goes by character code, so dot files come before
    // letters and "sub/" before "sub/b.txt"; the expected lists have to be written in that order.
    entries.sort();
    return entries;
}

// A chain of folders below `base` whose full path grows longer than the system opens, with a
// file at its end. Built step by step from inside, as only relative paths reach that deep.
void makeTooDeepTree(const QString &base)
{
    const QString saved = QDir::currentPath();
    QVERIFY(::chdir(QFile::encodeName(base).constData()) == 0);
    // 200 characters stay below the 255 a single name may have, while 25 levels add up to 25 * 201
    // = 5025 characters, more than the 4096 Linux takes in one path. So each step works and the
    // whole path does not.
    const QByteArray name(200, 'd');
    for (int i = 0; i < 25; ++i) {
        QVERIFY(::mkdir(name.constData(), 0755) == 0);
        QVERIFY(::chdir(name.constData()) == 0);
    }
    // A relative name, resolved from the folder just entered; the full path of this file could not
    // be opened.
    QFile deepest("deepest.txt");
    QVERIFY(deepest.open(QIODevice::WriteOnly));
    deepest.write("x");
    deepest.close();
    // The working directory belongs to the whole process, so it is put back before the engine
    // runs.
    QVERIFY(QDir::setCurrent(saved));
}

// A profile of the folder docs (a.txt, sub/b.txt: 5 bytes each) backed up once; -1 when that
// run did not copy them.
// What the run told the front end when its outcome was known: "BackupEnded <title> | <text>".
QStringList endNotices(const EngineFixture &f)
{
    // Keeps the order of the calls and every match, so comparing with a list of one entry also
    // proves that the front end was told once. A test that runs two backups clears ProgressCalls
    // in between.
    return f.Front.ProgressCalls.filter("BackupEnded ");
}

// Reports failure through its value, because QVERIFY and QCOMPARE leave with a plain return, which
// a function with a result cannot do. Callers check row >= 0 before they go on.
int backedUpDocsProfile(EngineFixture &f)
{
    f.Root.write("src/docs/a.txt", "alpha", kFileTime);
    f.Root.write("src/docs/sub/b.txt", "beta!", kFileTime);
    const int row = f.AddProfile({f.Source + "docs"});
    return f.Backup(row).Result.Outcome == TRunOutcome::Done ? row : -1;
}

// Uses lstat, so a link would show its own mode and not that of the folder behind it. The mask
// drops the file type and keeps setuid, setgid and sticky; 0 means that the path could not be
// examined.
mode_t modeOf(const QString &path)
{
    struct stat info;
    return ::lstat(QFile::encodeName(path).constData(), &info) == 0 ? info.st_mode & 07777 : 0;
}

} // namespace

// Qt Test finds the private slots by name. A slot ending in _data fills the table for the slot of
// the same name without the ending, which then runs once per row, so the two have to be renamed
// together.
class TestBackupRun : public QObject
{
    Q_OBJECT

private slots:
    // Runs once before the tests. The expected sizes and dates, such as "14 Bytes" or "1 GB", are
    // spelled out for the default settings.
    void initTestCase() { SetFormatSettings(TFormatSettings()); }

    void fullRunCopiesFilesAndRecordsHistoryLogAndStatistics();
    void secondRunFindsNothingNew_data();
    void secondRunFindsNothingNew();
    void layoutDecidesWhereFilesGo_data();
    void layoutDecidesWhereFilesGo();
    void spaceCheck_data();
    void spaceCheck();
    void largeFilesNameThemselvesInTheStatusLine_data();
    void largeFilesNameThemselvesInTheStatusLine();
    void stopDuringTheThirdOfTenFilesKeepsItsPreviousCopy();
    void pauseHoldsTheCopyInsideAFileAndResumeContinuesIt();
    void readOnlyTargetFailsWithTheSystemTextAndTheRunGoesOn();
    void missingItemFileEndsWithNoNewFiles();
    void fifoAndLinkLoopsNeitherHangNorFail();
    void commandsDuringARunOnlyRaiseTheProgressWindow();
    void emptyProfileAsksToAddItems_data();
    void emptyProfileAsksToAddItems();
    void recordsThatCannotBeSavedFailTheRunAndKeepTheirFiles();
    void hiddenFilesFollowTheProfileOption_data();
    void hiddenFilesFollowTheProfileOption();
    void nothingIsWrittenOutsideTheTarget_data();
    void nothingIsWrittenOutsideTheTarget();
    void theTargetAndTheDataFolderAreNeverSearched_data();
    void theTargetAndTheDataFolderAreNeverSearched();
    void twoSourcesNeverShareOneTargetPath_data();
    void twoSourcesNeverShareOneTargetPath();
    void aTargetThatIgnoresCaseTakesOneOfTwoNames();
    void linksToFoldersAreKeptAsLinks_data();
    void linksToFoldersAreKeptAsLinks();
    void sourcesThatCannotBeReadAreNamedAndCounted_data();
    void sourcesThatCannotBeReadAreNamedAndCounted();
    void stopRequestedBeforeTheRunStartsEndsIt();
    void replacedOrWipedTargetIsComparedFileByFile_data();
    void replacedOrWipedTargetIsComparedFileByFile();
    void skipKeepsTheRecordOfTheCopyItKeeps();
    void aFileThatChangesWhileItIsCopiedIsNotRecorded_data();
    void aFileThatChangesWhileItIsCopiedIsNotRecorded();
    void aTargetThatDisappearsDuringTheRunRecordsNothing_data();
    void aTargetThatDisappearsDuringTheRunRecordsNothing();
    void aTargetThatCannotHoldMetadataStillGetsEveryFile();
    void theProfileCanLeaveOwnersAttributesAndAclsToTheTarget_data();
    void theProfileCanLeaveOwnersAttributesAndAclsToTheTarget();
    void aFolderTheBackupMakesStaysPrivateUntilItsFilesAreIn();
    void foldersAboveTheItemKeepTheirSourcesModeUnderTheFullLayout();
    void aCopyIntoAFolderWithADefaultAclHasOnlyItsSourcesAcl();
};

// Follows one plain run through all its outputs. The three files hold 5 + 5 + 4 = 14 bytes, and
// that sum comes back in the log, the summary and the status line.
void TestBackupRun::fullRunCopiesFilesAndRecordsHistoryLogAndStatistics()
{
    EngineFixture f;
    // 1 << 30 is the 1073741824 found below in DiskFree and shown as "1 GB" in the log. The cast
    // comes before the shift, as 1 << 31 does not fit an int.
    fixDiskSpace(f, qint64(1) << 30, qint64(1) << 31);
    f.Root.write("src/docs/a.txt", "alpha", kFileTime);
    f.Root.write("src/docs/sub/b.txt", "beta!", kFileTime);
    // "|" separates the fields of a history record, so this name cannot be recorded. The file is
    // still copied, which is why three files are copied and two recorded.
    f.Root.write("src/docs/x|y.txt", "pipe", kFileTime);
    const int row = f.AddProfile({f.Source + "docs"});

    const auto report = f.Backup(row);

    // Status tells whether the engine took the command at all, Outcome how the run ended; a
    // refused command has no outcome worth reading.
    QCOMPARE(report.Status, BackupEngine::TBackupStatus::Ran);
    QCOMPARE(report.Result.Outcome, TRunOutcome::Done);
    QCOMPARE(readBytes(f.Target + "docs/a.txt"), "alpha");
    QCOMPARE(QFileInfo(f.Target + "docs/sub/b.txt").lastModified(), kFileTime);
    QCOMPARE(readBytes(f.Target + "docs/x|y.txt"), "pipe");

    // The whole log is compared, empty lines included, so a line added, dropped or moved in the
    // engine shows up here.
    const QStringList expectedLog = {
        "***** Backup Start (Profile: Profile 0) *****",
        "***** Backup to: " + f.Target + "    *****",
        "(New Files = 3)  " + f.Source + "docs/*.*   --->   " + f.Target + "docs/",
        "",
        "New files : 3",
        "New files size: 14 Bytes",
        "Target disk free space: 1 GB",
        "New files need space: 14 Bytes",
        "",
        "Not recorded in history (name not supported): " + f.Source + "docs/x|y.txt",
        "Copied = 3,  Error = 0",
        "***** Backup End *****",
        "",
        "",
        ""};
    QCOMPARE(f.LogMessages(), expectedLog);
    QVERIFY(QFileInfo::exists(f.Store.LogsFileName));

    // The fields are source file, day of the backup, target folder, size and modification time.
    // The size is fixed at 5 because both recorded files have that length.
    const QString record = "%1|" + today() + "|%2|5|2013-09-20 10:11:12|";
    // Both paths go into one arg() call, which replaces them in a single pass; with two calls a
    // "%2" inside the first path would be replaced as well.
    QCOMPARE(f.HistoryRecords(row),
             QStringList({record.arg(f.Source + "docs/a.txt", f.Target + "docs/"),
                          record.arg(f.Source + "docs/sub/b.txt", f.Target + "docs/sub/")}));

    // The profile holds the folder without its trailing "/", while f.Target has one.
    QCOMPARE(f.ProfileToken(row, "LastBackupDir"), f.Target.chopped(1));
    QCOMPARE(f.ProfileToken(row, "BackupDate"), today());
    // These two count what the history holds: 2 files and 5 + 5 = 10 bytes, not the 3 files and 14
    // bytes that were copied.
    QCOMPARE(f.ProfileToken(row, "BackupedFile"), "2");
    QCOMPARE(f.ProfileToken(row, "BackupedSize"), "10");
    QCOMPARE(f.ProfileToken(row, "DiskFree"), "1073741824");
    QCOMPARE(f.ProfileToken(row, "DiskSize"), "2147483648");

    // The three figures are files copied, bytes copied and errors.
    QVERIFY(f.Front.ProgressCalls.contains("ProgressCopyDone Copy Done. 3 14 0"));
    // Told before the summary waits for the user, so that one who is away hears of it.
    QCOMPARE(endNotices(f),
             QStringList{"BackupEnded Backup of Profile 0 done | 3 files copied, 0 failed"});
    QVERIFY(f.Front.ProgressCalls.indexOf(endNotices(f).first()) <
            f.Front.ProgressCalls.indexOf("ProgressCopyDone Copy Done. 3 14 0"));
    // The log window opens by itself after a failure; here there was none.
    QCOMPARE(f.Front.LogsWindowShown, 0);
    QCOMPARE(f.Front.StatusLines.filter("Total Files: ").first(),
             "Total Files: 3 , New Files: 3 , New Size: 14 Bytes ");
    // Compared up to the speed, which depends on the machine.
    QVERIFY(f.Front.StatusLines.last().startsWith(
        "Total Files: 3 , New Files: 3 , Copied Files: 3, AVG Speed: "));
    // One "on" matched by one "off". Other tests expect the same pair after a run refused for lack
    // of space and after one that found no files.
    QCOMPARE(f.Sleep.Changes, QStringList({"on", "off"}));
}

void TestBackupRun::secondRunFindsNothingNew_data()
{
    // checkInHist picks how the second run decides that a file is new: from the history records or
    // by looking at the target. The rows cross this with a target that is still there or has lost
    // its copies.
    QTest::addColumn<bool>("checkInHist");
    QTest::addColumn<bool>("targetDeletedBetween");
    QTest::addColumn<bool>("copiesAgain");

    QTest::newRow("history shortcut") << true << false << false;
    QTest::newRow("comparison with the target") << false << false << false;
    // The shortcut answers from the history alone: it does not look at the target.
    QTest::newRow("history shortcut, target gone") << true << true << false;
    QTest::newRow("comparison, target gone") << false << true << true;
}

void TestBackupRun::secondRunFindsNothingNew()
{
    QFETCH(bool, checkInHist);
    QFETCH(bool, targetDeletedBetween);
    QFETCH(bool, copiesAgain);

    EngineFixture f;
    const int row = backedUpDocsProfile(f);
    QVERIFY(row >= 0);
    // Removes the copies and leaves the marker file in the target's top folder. With the marker
    // gone as well, the engine would drop the history shortcut and compare each file, and the row
    // "history shortcut, target gone" would copy again.
    if (targetDeletedBetween)
        QVERIFY(QDir(f.Target + "docs").removeRecursively());
    // Leaves only the second run's calls for endNotices() below.
    f.Front.ProgressCalls.clear();

    const auto second = f.Backup(row, checkInHist);

    if (copiesAgain) {
        QCOMPARE(second.Result.Outcome, TRunOutcome::Done);
        QCOMPARE(second.Result.Totals.NewFileCount, 2);
        QCOMPARE(readBytes(f.Target + "docs/sub/b.txt"), "beta!");
    } else {
        // Finding nothing is a good end: the dialog tells the counts, and the notice says "done",
        // not "failed".
        QCOMPARE(second.Result.Outcome, TRunOutcome::NoNewFiles);
        QCOMPARE(f.Front.Dialogs.last(), "No New Files: Files found: 2\r\nNew files: 0\r\n\r\n"
                                         "No new files need to backup!\r\n");
        QCOMPARE(endNotices(f),
                 QStringList{"BackupEnded Backup of Profile 0 done | No new files to copy."});
    }
}

void TestBackupRun::layoutDecidesWhereFilesGo_data()
{
    // The layout travels as an int and is turned back into TDirStruct in the test.
    QTest::addColumn<int>("layout");
    // {base}: the item's folder without the leading "/"; {flat}: the same without its trailing
    // "/" and with "_" for every "/".
    QTest::addColumn<QString>("expectedTarget");

    QTest::newRow("relative") << int(dsRelative) << "data/sub/x.txt";
    QTest::newRow("full") << int(dsFull) << "{base}sub/x.txt";
    QTest::newRow("flat") << int(dsFlat) << "{flat}/sub/x.txt";
}

void TestBackupRun::layoutDecidesWhereFilesGo()
{
    QFETCH(int, layout);
    QFETCH(QString, expectedTarget);

    EngineFixture f;
    f.Root.write("src/data/sub/x.txt", "x");
    const int row = f.AddProfile({f.Source + "data"}, fcUpdate, TDirStruct(layout));
    // Worked example: with the source folder /tmp/t/src/, base is "tmp/t/src/data/" and {flat}
    // becomes "tmp_t_src_data". The trailing "/" is cut before the replacement, or the flat name
    // would end with "_".
    const QString base = f.Source.sliced(1) + "data/";
    expectedTarget.replace("{base}", base).replace("{flat}", base.chopped(1).replace('/', '_'));

    QCOMPARE(f.Backup(row).Result.Outcome, TRunOutcome::Done);

    QCOMPARE(readBytes(f.Target + expectedTarget), "x");
}

void TestBackupRun::spaceCheck_data()
{
    QTest::addColumn<qint64>("freeBytes"); // -1: the file system does not tell
    QTest::addColumn<bool>("copies");
    QTest::addColumn<QString>("freeSpaceLog");

    // The two files need 5 + 5 = 10 bytes. 9 free bytes refuse the run and 10 let it go, so the
    // check has to compare with "less than"; a file system that does not tell must not block the
    // copy.
    QTest::newRow("one byte short") << qint64(9) << false << QString();
    QTest::newRow("exactly enough") << qint64(10) << true << "Target disk free space: 10 Bytes";
    QTest::newRow("unknown") << qint64(-1) << true << "Target disk free space: unknown";
}

void TestBackupRun::spaceCheck()
{
    QFETCH(qint64, freeBytes);
    QFETCH(bool, copies);
    QFETCH(QString, freeSpaceLog);

    EngineFixture f;
    // Turns the table's -1 into an empty optional. The total stays unknown in all rows, which must
    // not matter for the check.
    fixDiskSpace(f, freeBytes < 0 ? std::nullopt : std::optional<qint64>(freeBytes), std::nullopt);
    f.Root.write("src/docs/a.txt", "alpha");
    f.Root.write("src/docs/b.txt", "beta!");
    const int row = f.AddProfile({f.Source + "docs"});

    const auto report = f.Backup(row);

    QCOMPARE(QFileInfo::exists(f.Target + "docs/a.txt"), copies);
    // Checked before the branch, as a refused run has to switch back too.
    QCOMPARE(f.Sleep.Changes, QStringList({"on", "off"}));
    if (copies) {
        QCOMPARE(report.Result.Outcome, TRunOutcome::Done);
        QVERIFY(f.LogMessages().contains(freeSpaceLog));
        QCOMPARE(f.ProfileToken(row, "BackupDate"), today());
        return;
    }
    // Nothing may have happened here: no file in the target and no BackupDate, so the profile does
    // not look backed up.
    QCOMPARE(report.Result.Outcome, TRunOutcome::NoSpace);
    QCOMPARE(f.Front.Dialogs.last(),
             "Insufficient disk space: New files need space: 10 Bytes\r\n\r\n"
             "Target disk free space: 9 Bytes\r\n\r\n"
             "Not enough free space on target disk, copy aborted.");
    QCOMPARE(endNotices(f),
             QStringList{"BackupEnded Backup of Profile 0 failed | Not enough free space: "
                         "nothing was copied."});
    QCOMPARE(f.ProfileToken(row, "BackupDate"), QString());
}

void TestBackupRun::largeFilesNameThemselvesInTheStatusLine_data()
{
    QTest::addColumn<qint64>("size");
    QTest::addColumn<bool>("named");

    // 50 * 1024 * 1024 = 52428800. The limit itself still counts as small; the name appears from
    // 52428801 bytes on.
    QTest::newRow("exactly 50 MiB") << qint64(52428800) << false;
    QTest::newRow("one byte more") << qint64(52428801) << true;
}

void TestBackupRun::largeFilesNameThemselvesInTheStatusLine()
{
    QFETCH(qint64, size);
    QFETCH(bool, named);

    EngineFixture f;
    const QString source = f.Root.write("src/big/file.bin", QByteArray());
    // Sets the length without writing 50 MiB of data.
    QVERIFY(QFile(source).resize(size));
    const int row = f.AddProfile({f.Source + "big"});

    QCOMPARE(f.Backup(row).Result.Outcome, TRunOutcome::Done);

    QCOMPARE(QFileInfo(f.Target + "big/file.bin").size(), size);
    const QStringList copying = f.Front.StatusLines.filter(QRegularExpression("^Copying .+ : "));
    // One entry although the file is copied in many chunks: the name is shown once per file. The
    // extra byte vanishes in the rounding, so the size reads "50 MB".
    QCOMPARE(copying, named ? QStringList{"Copying " + source + " : 50 MB"} : QStringList());
}

void TestBackupRun::stopDuringTheThirdOfTenFilesKeepsItsPreviousCopy()
{
    EngineFixture f;
    // With unknown figures the space check lets the run go on, whatever the machine's disk holds.
    fixDiskSpace(f, std::nullopt, std::nullopt);
    QStringList items;
    for (int i = 1; i <= 10; ++i) {
        // Padded to two digits, f01 to f10, so that the order by name is the order by number.
        const QString folder = QStringLiteral("f%1").arg(i, 2, 10, QChar('0'));
        // Three chunks each, so that the stop falls inside the file.
        f.Root.write("src/" + folder + "/data.bin", QByteArray(3 * kMiB, char('a' + i)));
        f.Root.write("target/" + folder + "/data.bin", "previous copy");
        items << f.Source + folder;
    }
    // fcOverwrite, so that the copies already in the target are due for replacement and the test
    // can tell replaced ones from kept ones.
    const int row = f.AddProfile(items, fcOverwrite);
    qint64 filesDone = 0;
    f.Front.OnCopyUpdate = [&](qint64 done) { filesDone = done; };
    // OnCopyUpdate brings the number of finished files, OnFileUpdate comes during a file. With two
    // files done, the first chunk reported belongs to the third, so the stop is raised while f03
    // is half copied.
    f.Front.OnFileUpdate = [&](qint64, qint64) {
        if (filesDone == 2)
            StopFlag = RunFlagOn;
    };

    const auto report = f.Backup(row);

    QCOMPARE(report.Result.Outcome, TRunOutcome::Stopped);
    const QStringList log = f.LogMessages();
    // The interrupted file is logged as an error of its own. The seven files after it are not
    // mentioned, as they were not begun.
    QCOMPARE(log.filter("Error: "),
             QStringList({"Error: " + f.Source + "f03/data.bin  ->  " + f.Target +
                          "f03/data.bin   (Error = User "
                          "Break. )"}));
    QVERIFY(log.contains("Copied = 2,  Error = 1"));
    // A stopped run that copied something still stores its date.
    QCOMPARE(f.ProfileToken(row, "BackupDate"), today());
    // Files are filled with 'a' + i, so 'a' + 2 is the content of the second source.
    QCOMPARE(readBytes(f.Target + "f02/data.bin"), QByteArray(3 * kMiB, 'a' + 2));
    for (int i = 3; i <= 10; ++i)
        QCOMPARE(readBytes(f.Target + QStringLiteral("f%1/data.bin").arg(i, 2, 10, QChar('0'))),
                 "previous copy");
    // Hidden files are listed too: a half-written copy left beside data.bin would show here.
    QCOMPARE(QDir(f.Target + "f03").entryList(QDir::Files | QDir::Hidden | QDir::System),
             QStringList({"data.bin"}));
    // Two files of 3 MiB were finished, 6 * 1048576 = 6291456 bytes. The part of f03 that was
    // already read is not counted.
    QVERIFY(f.Front.ProgressCalls.contains(
        QStringLiteral("ProgressCopyDone Copy Done. 2 %1 1").arg(6 * kMiB)));
    // The run takes the flag back itself; left on, it would end the next run before its first
    // file.
    QCOMPARE(StopFlag.load(), RunFlagOff);
}

// The order of the events is the proof: the first chunk, then "resumed", then the remaining
// chunks. A copy that ignored the pause would put a second chunk before "resumed".
void TestBackupRun::pauseHoldsTheCopyInsideAFileAndResumeContinuesIt()
{
    EngineFixture f;
    QByteArray content(4 * kMiB, 0);
    for (qsizetype i = 0; i < content.size(); ++i)
        content[i] = char(i * 7);
    f.Root.write("src/big/file.bin", content);
    const int row = f.AddProfile({f.Source + "big"});
    QStringList events;
    qint64 lastTransferred = 0;
    bool increasing = true;
    f.Front.OnFileUpdate = [&](qint64, qint64 transferred) {
        increasing = increasing && transferred > lastTransferred;
        lastTransferred = transferred;
        events << QStringLiteral("chunk %1").arg(transferred);
        // The pause is set from inside the first chunk's callback. The timer that ends it can fire
        // only if the engine handles events while it waits; a pause that merely slept would never
        // end. The lambda's references stay valid, as Backup cannot return before the timer has
        // fired.
        if (events.size() == 1) {
            PauseFlag = RunFlagOn;
            QTimer::singleShot(50, [&] {
                events << "resumed";
                PauseFlag = RunFlagOff;
            });
        }
    };

    QCOMPARE(f.Backup(row).Result.Outcome, TRunOutcome::Done);

    // More than three events mean the first chunk, "resumed" and at least two chunks after the
    // pause.
    QVERIFY(events.size() > 3);
    QCOMPARE(events[1], "resumed");
    // The last chunk reports the whole 4 * 1048576 = 4194304 bytes: the copy went on from where it
    // was held and did not end early.
    QCOMPARE(events.last(), QStringLiteral("chunk %1").arg(content.size()));
    QVERIFY(increasing);
    QCOMPARE(readBytes(f.Target + "big/file.bin"), content);
}

void TestBackupRun::readOnlyTargetFailsWithTheSystemTextAndTheRunGoesOn()
{
    EngineFixture f;
    f.Root.write("src/docs/a.txt", "new a");
    f.Root.write("src/docs/b.txt", "new b");
    const QString readOnly = f.Root.write("target/docs/a.txt", "old a, kept");
    // Makes the existing copy itself read-only; its folder stays writable, so b.txt beside it can
    // still be copied. Replacing the file by a rename would need no right to write to it, yet it
    // has to stay as it is.
    QVERIFY(QFile::setPermissions(readOnly, QFile::ReadOwner | QFile::ReadGroup));
    const int row = f.AddProfile({f.Source + "docs"}, fcOverwrite);

    const auto report = f.Backup(row);

    // Done means that the run reached its end; failures of single files are counted in Errors.
    QCOMPARE(report.Result.Outcome, TRunOutcome::Done);
    QCOMPARE(report.Result.Errors, 1);
    QCOMPARE(readBytes(readOnly), "old a, kept");
    QCOMPARE(readBytes(f.Target + "docs/b.txt"), "new b");
    QCOMPARE(f.LogMessages().filter("Error: "),
             QStringList({"Error: " + f.Source + "docs/a.txt  ->  " + readOnly +
                          "   (Error = Permission denied)"}));
    QCOMPARE(f.Front.ErrorTexts, QStringList({"Permission denied"}));
    // Only b.txt counts: 1 file, 5 bytes, 1 error.
    QVERIFY(f.Front.ProgressCalls.contains("ProgressCopyDone Copy Done. 1 5 1"));
    QCOMPARE(f.Front.LogsWindowShown, 1);
}

void TestBackupRun::missingItemFileEndsWithNoNewFiles()
{
    EngineFixture f;
    const int row = f.Store.AddProfile("No items file", QString());
    // The profile claims one item although no item file exists. Without this count the engine
    // would take it for an empty profile and ask whether to add items, as
    // emptyProfileAsksToAddItems shows.
    f.Store.SetProfileDirCount(row, 1);

    QCOMPARE(f.Backup(row).Result.Outcome, TRunOutcome::NoNewFiles);

    QCOMPARE(f.Front.Dialogs, QStringList({"No New Files: Files found: 0\r\nNew files: 0\r\n\r\n"
                                           "No new files need to backup!\r\n"}));
    // A run without new files leaves the date of the last backup alone, here unset.
    QCOMPARE(f.ProfileToken(row, "BackupDate"), QString());
    QCOMPARE(f.Sleep.Changes, QStringList({"on", "off"}));
}

void TestBackupRun::fifoAndLinkLoopsNeitherHangNorFail()
{
    EngineFixture f;
    f.Root.write("src/tree/regular.txt", "r");
    const QByteArray tree = QFile::encodeName(f.Source + "tree/");
    // Opening a pipe for reading blocks until someone writes to it, so an engine that treated it
    // as a file would hang here.
    QCOMPARE(::mkfifo(tree + "fifo", 0644), 0);
    // Followed as a folder, this link would lead to tree/loop/loop/... without end.
    QCOMPARE(::symlink(".", tree + "loop"), 0);
    // The next two links point at each other, so opening either of them fails with a loop error
    // and there is no file behind them to copy.
    QCOMPARE(::symlink("ring2", tree + "ring1"), 0);
    QCOMPARE(::symlink("ring1", tree + "ring2"), 0);
    const int row = f.AddProfile({f.Source + "tree"});

    const auto report = f.Backup(row);

    QCOMPARE(report.Result.Outcome, TRunOutcome::Done);
    QCOMPARE(report.Result.Errors, 0);
    // The link to "." is kept as a link. The pipe and the ring are left out, and without an error,
    // as Errors is 0 above.
    QCOMPARE(entriesBelow(f.Target + "tree/"), QStringList({"loop -> .", "regular.txt"}));
}

void TestBackupRun::commandsDuringARunOnlyRaiseTheProgressWindow()
{
    EngineFixture f;
    f.Root.write("src/docs/a.txt", "alpha");
    const int row = f.AddProfile({f.Source + "docs"});
    // The start values are those of a command that was let through, so the test also fails when
    // the callback is not called at all.
    bool countRan = true, checkRan = true;
    BackupEngine::TBackupStatus secondBackup = BackupEngine::TBackupStatus::Ran;
    // Calls back into the engine from within its own run, as a user's click does while the engine
    // handles events. The two searches answer with an empty optional, Backup with Busy.
    f.Front.OnCopyUpdate = [&](qint64) {
        countRan = f.Engine.Count(row).has_value();
        checkRan = f.Engine.CheckNewFiles(row).has_value();
        secondBackup = f.Engine.Backup(row, f.BackupTarget, true).Status;
    };

    QCOMPARE(f.Backup(row).Result.Outcome, TRunOutcome::Done);

    QVERIFY(!countRan);
    QVERIFY(!checkRan);
    QCOMPARE(secondBackup, BackupEngine::TBackupStatus::Busy);
    // One file gives one callback, and its three commands raise the window once each.
    QCOMPARE(f.Front.ProgressToFrontCalls, 3);
    // The run's history was neither reloaded nor closed under it.
    QCOMPARE(f.HistoryRecords(row).size(), 1);
}

void TestBackupRun::emptyProfileAsksToAddItems_data()
{
    QTest::addColumn<bool>("answer");
    QTest::addColumn<BackupEngine::TBackupStatus>("status");

    // Neither answer starts a run. AddItems hands the wish to the caller, EmptyProfile ends the
    // matter.
    QTest::newRow("yes") << true << BackupEngine::TBackupStatus::AddItems;
    QTest::newRow("no") << false << BackupEngine::TBackupStatus::EmptyProfile;
}

void TestBackupRun::emptyProfileAsksToAddItems()
{
    QFETCH(bool, answer);
    QFETCH(BackupEngine::TBackupStatus, status);

    EngineFixture f;
    const int row = f.Store.AddProfile("Empty", QString());
    f.Front.ConfirmAnswer = answer;

    QCOMPARE(f.Backup(row).Status, status);

    QCOMPARE(f.Front.Dialogs, QStringList({"Empty Profile: No files or folders need to backup!"
                                           "\r\n\r\nDo you want to add files now?"}));
    // The question comes before the log's start line, so a refused command leaves no trace in the
    // log.
    QVERIFY(f.Log.Lines().isEmpty());
}

void TestBackupRun::recordsThatCannotBeSavedFailTheRunAndKeepTheirFiles()
{
    EngineFixture f;
    // Mounted over the data folder before a profile is added, so that the profile, history and log
    // files are all written to the small disk. The target lies elsewhere, and so the copies still
    // succeed when it is full.
    SmallDisk disk(512, f.Store.DataFolder());
    if (!disk.Mounted())
        QSKIP(qPrintable(disk.Reason()));
    fixDiskSpace(f, qint64(1) << 30, qint64(1) << 31);
    f.Root.write("src/docs/a.txt", "alpha", kFileTime);
    const int row = f.AddProfile({f.Source + "docs"});
    // A first run that saves well puts real records on the disk; the rest of the test is about
    // keeping these.
    QCOMPARE(f.Backup(row).Result.SaveError, QString());
    const QString historyFile = f.Store.HistFileName(f.ProfileToken(row, "IDKey"));
    const QByteArray history = readBytes(historyFile);
    const QByteArray profiles = readBytes(f.Store.ProfileFileName);
    const QByteArray logFile = readBytes(f.Store.LogsFileName);
    // Two empty files would make the comparisons at the end pass without proving anything.
    QVERIFY(!history.isEmpty() && !logFile.isEmpty());
    for (int i = 0; i < 50; ++i)
        f.Root.write(QStringLiteral("src/docs/new %1.txt").arg(i), "new", kFileTime);
    // The Data disk fills up while the files are copied.
    bool filled = false;
    // Fills the disk at the first copied file and does not repeat it once that has worked. By then
    // the run has started, and it meets the full disk when it saves.
    f.Front.OnCopyUpdate = [&](qint64) {
        if (!filled)
            filled = disk.Fill(0);
    };

    const auto report = f.Backup(row);

    QVERIFY(filled);
    // The files are in the target, so the run is Done; the failed records are reported apart from
    // that, in SaveError and SaveNoSpace.
    QCOMPARE(report.Result.Outcome, TRunOutcome::Done);
    QCOMPARE(readBytes(f.Target + "docs/new 49.txt"), "new");
    const QString noSpace = QStringLiteral("Cannot create file \"%1\". No space left on device");
    // SaveError names the profile file alone. The log holds a line for the history file as well,
    // so that both losses can be found.
    QCOMPARE(report.Result.SaveError, noSpace.arg(f.Store.ProfileFileName));
    QVERIFY(report.Result.SaveNoSpace);
    QCOMPARE(f.Front.Dialogs.last(), "Error: " + report.Result.SaveError);
    const QStringList log = f.LogMessages();
    QVERIFY(log.contains("Error: " + noSpace.arg(f.Store.ProfileFileName)));
    QVERIFY(log.contains("Error: " + noSpace.arg(historyFile)));
    // The old files are unchanged byte for byte. A save that cut the old file before writing the
    // new one would leave it empty or short on a full disk.
    QCOMPARE(readBytes(historyFile), history);
    QCOMPARE(readBytes(f.Store.ProfileFileName), profiles);
    QCOMPARE(readBytes(f.Store.LogsFileName), logFile);
    // A new version that could not be finished has to be removed too, or it would go on taking up
    // the little space there is.
    QCOMPARE(QDir(f.Store.DataFolder()).entryList({"*.fernhold-part"}, QDir::Files | QDir::Hidden),
             QStringList());
}

void TestBackupRun::hiddenFilesFollowTheProfileOption_data()
{
    QTest::addColumn<QString>("skipHidden"); // the profile token; "-" when the record has none
    QTest::addColumn<QStringList>("copied");

    const QStringList plain{"a.txt", "sub/", "sub/b.txt"};
    const QStringList hidden{".bashrc", ".config/", ".config/app.conf"};
    // A missing token counts as "0": a profile without it keeps its hidden files in the backup.
    // The hidden entries stand first because "." sorts before letters, as entriesBelow() returns
    // them.
    QTest::newRow("a record from before the option") << "-" << (hidden + plain);
    QTest::newRow("option off") << "0" << (hidden + plain);
    QTest::newRow("option on") << "1" << plain;
}

void TestBackupRun::hiddenFilesFollowTheProfileOption()
{
    QFETCH(QString, skipHidden);
    QFETCH(QStringList, copied);

    EngineFixture f;
    f.Root.write("src/home/a.txt", "a");
    f.Root.write("src/home/sub/b.txt", "b");
    f.Root.write("src/home/.bashrc", "rc");
    f.Root.write("src/home/.config/app.conf", "conf");
    // The program's own files, left in a folder that was once a backup target.
    f.Root.write("src/home/.fernhold-target", "");
    f.Root.write("src/home/sub/.b.txt.fernhold-part", "half");
    f.Root.write("src/home/.fernhold-versions/2026-01-02_03-04-05/a.txt", "old a");
    // Not a regular file, so it is missing from the expected lists in all three rows and must not
    // be counted either.
    QCOMPARE(::mkfifo(QFile::encodeName(f.Source + "home/fifo").constData(), 0644), 0);
    const int row = f.AddProfile({f.Source + "home"});
    // "-" leaves the token out of the record, which is another case than an empty or a "0" token.
    if (skipHidden != "-")
        f.Store.UpdateProfileToken(row, "SkipHidden", skipHidden);

    const auto report = f.Backup(row);
    // Drops the backup's own search results, so that the ProgressSearchDone read below comes from
    // Count.
    f.Front.ProgressCalls.clear();
    f.Engine.Count(row);

    QCOMPARE(report.Result.Errors, 0);
    QCOMPARE(entriesBelow(f.Target + "home/"), copied);
    // Folders end with "/" and are taken off: with the hidden ones 6 entries - 2 folders = 4
    // files, without them 3 - 1 = 2.
    const qint64 files = copied.size() - copied.filter(QRegularExpression("/$")).size();
    QCOMPARE(report.Result.Totals.TotalFile, files);
    // The count covers what the backup covers.
    QCOMPARE(f.Front.ProgressCalls.filter("ProgressSearchDone").value(0).section(' ', -1),
             QString::number(files));
}

void TestBackupRun::nothingIsWrittenOutsideTheTarget_data()
{
    QTest::addColumn<QString>("targetDir");   // the item's target folder, as a data file holds it
    QTest::addColumn<QString>("plantedLink"); // a link below the target to the folder "outside"
    QTest::addColumn<QString>("error");       // {target}, {outside} replaced

    // The folder "outside" lies beside the target, so one step up reaches it. The next two rows
    // take the same way behind a leading "/" and behind a detour through "a", which a check of the
    // first characters alone would let pass.
    QTest::newRow("target folder ../outside") << "../outside"
                                              << ""
                                              << "The target path leaves the backup target";
    QTest::newRow("target folder /../outside") << "/../outside"
                                               << ""
                                               << "The target path leaves the backup target";
    QTest::newRow("target folder /a/../../outside") << "/a/../../outside"
                                                    << ""
                                                    << "The target path leaves the backup target";
    // Here the path itself stays below the target and the file system leads out of it: writing
    // docs/sub/x.txt through the link would put it into "outside".
    QTest::newRow("link planted as the item's folder")
        << "/docs"
        << "docs"
        << "A symbolic link is in the way: {target}docs";
    QTest::newRow("link planted below it") << "/docs"
                                           << "docs/sub"
                                           << "A symbolic link is in the way: {target}docs/sub";
}

void TestBackupRun::nothingIsWrittenOutsideTheTarget()
{
    QFETCH(QString, targetDir);
    QFETCH(QString, plantedLink);
    QFETCH(QString, error);

    EngineFixture f;
    const QString outside = f.Root.makeFolder("outside");
    f.Root.write("src/docs/sub/x.txt", "x");
    const int row = f.AddProfile({f.Source + "docs"});
    // AddProfile gives the item a regular target folder, so the item file is loaded, changed and
    // saved again to hold the row's value.
    TStrList items = MakeItemList();
    const QString itemFile = f.Store.ItemListFileName(f.ProfileToken(row, "IDKey"));
    items.LoadFromFile(itemFile);
    items.UpdateTokenData(0, "TargetDir", targetDir);
    items.SaveToFile(itemFile);
    if (!plantedLink.isEmpty()) {
        // The folder above the link has to exist first: "docs/sub" needs target/docs, while plain
        // "docs" gives an empty text and thus the target itself.
        f.Root.makeFolder("target/" + plantedLink.section('/', 0, -2));
        QVERIFY(QFile::link(outside, f.Target + plantedLink));
    }

    const auto report = f.Backup(row, false);

    QCOMPARE(report.Result.Errors, 1);
    QCOMPARE(entriesBelow(outside), QStringList());
    // Takes what follows "(Error = ", which still has the closing bracket; therefore one is added
    // to the expected text.
    QCOMPARE(f.LogMessages().filter("Error: ").value(0).section("   (Error = ", 1),
             error.replace("{target}", f.Target) + ')');
    // A file that was refused must not be recorded, or the next run would take it for backed up.
    QCOMPARE(f.HistoryRecords(row), QStringList());
}

void TestBackupRun::theTargetAndTheDataFolderAreNeverSearched_data()
{
    QTest::addColumn<QString>("item");   // below the test folder; "" for the test folder itself
    QTest::addColumn<QString>("target"); // below the test folder
    QTest::addColumn<QStringList>("notSearched"); // below the test folder

    // Searching its own target would make a run copy earlier copies into themselves, one level
    // deeper each time.
    QTest::newRow("target inside the item")
        << "src/home"
        << "src/home/backup" << QStringList{"(backup target): src/home/backup/"};
    // The item is the whole test folder, so it contains the sources, the target and the program's
    // data folder together.
    QTest::newRow("target and data folder inside the item")
        << ""
        << "target" << QStringList{"(backup target): target/", "(data folder): prog/Data/"};
}

void TestBackupRun::theTargetAndTheDataFolderAreNeverSearched()
{
    QFETCH(QString, item);
    QFETCH(QString, target);
    QFETCH(QStringList, notSearched);

    EngineFixture f;
    f.Root.write("src/home/a.txt", "a");
    f.Root.write("src/home/sub/b.txt", "b");
    // The fixture's BackupTarget has no trailing "/", makeFolder returns one.
    f.BackupTarget = f.Root.makeFolder(target).chopped(1);
    const QString root = f.Root.folder("");
    const int row = f.AddProfile({root + item});
    // Under the relative layout the files go below the item's last name. cleanPath drops the
    // trailing "/", after which fileName() would find nothing when the item is the test folder
    // itself.
    const QString targetBase =
        f.BackupTarget + '/' + QFileInfo(QDir::cleanPath(root + item)).fileName() + '/';

    QCOMPARE(f.Backup(row).Result.Outcome, TRunOutcome::Done);
    const QStringList afterFirst = entriesBelow(targetBase);
    // The second run is the real proof: if copies or data files counted as sources, it would find
    // those made or changed by the first run.
    QCOMPARE(f.Backup(row).Result.Outcome, TRunOutcome::NoNewFiles);

    QVERIFY(afterFirst.contains(QString(item.isEmpty() ? "src/home/" : "") + "sub/b.txt"));
    QCOMPARE(entriesBelow(targetBase), afterFirst);
    QStringList expectedLog;
    // Turns "(data folder): prog/Data/" into "Not searched (data folder): <test
    // folder>prog/Data/", the line the log holds.
    for (const QString &line : notSearched)
        expectedLog << "Not searched " + line.section(": ", 0, 0) + ": " + root +
                           line.section(": ", 1);
    // Both runs log these lines; the first notSearched.size() of them belong to the first run.
    QCOMPARE(f.LogMessages().filter("Not searched ").mid(0, notSearched.size()), expectedLog);
}

void TestBackupRun::twoSourcesNeverShareOneTargetPath_data()
{
    QTest::addColumn<bool>("checkInHist");
    QTest::newRow("history shortcut") << true;
    QTest::newRow("comparison with the target") << false;
}

void TestBackupRun::twoSourcesNeverShareOneTargetPath()
{
    QFETCH(bool, checkInHist);

    EngineFixture f;
    f.Root.write("src/one/docs/x.txt", "one", kFileTime);
    f.Root.write("src/two/docs/x.txt", "two", kFileTime);
    f.Root.write("src/two/docs/y.txt", "y", kFileTime);
    // Both items map to /docs in the target.
    const int row = f.AddProfile({f.Source + "one/docs", f.Source + "two/docs"});
    // The message names the source that holds the path, so that the user can tell which two items
    // collide.
    const QString failure = "Error: " + f.Source + "two/docs/x.txt  ->  " + f.Target +
                            "docs/x.txt   (Error = The target path is already taken by " +
                            f.Source + "one/docs/x.txt)";

    // The refused file has no record, so the second run finds it again. It has to refuse it again
    // then, although the path was taken by an earlier run, and must not put "two" over "one".
    for (int run = 1; run <= 2; ++run) {
        f.Log.Clear();
        const auto report = f.Backup(row, checkInHist);
        QCOMPARE(report.Result.Outcome, TRunOutcome::Done);
        QCOMPARE(report.Result.Errors, 1);
        QCOMPARE(f.LogMessages().filter("Error: "), QStringList{failure});
        QCOMPARE(readBytes(f.Target + "docs/x.txt"), "one");
        QCOMPARE(readBytes(f.Target + "docs/y.txt"), "y");
        const QStringList recorded = f.HistoryRecords(row);
        // one/docs/x.txt and two/docs/y.txt: the item that loses one file still gets its other one
        // copied.
        QCOMPARE(recorded.size(), 2);
        QVERIFY(recorded.filter("/two/docs/x.txt").isEmpty());
    }
}

void TestBackupRun::aTargetThatIgnoresCaseTakesOneOfTwoNames()
{
    VfatMount vfat;
    if (!vfat.IsMounted())
        QSKIP(qPrintable(vfat.Failure()));
    EngineFixture f;
    // Sends the run to the vfat mount in place of the fixture's own target folder.
    f.BackupTarget = vfat.Folder().chopped(1);
    f.Root.write("src/docs/Case.txt", "upper");
    f.Root.write("src/docs/case.txt", "lower");
    // A link to a folder is kept as a link, which vfat cannot store. That gives the one LinkErrors
    // below, counted apart from the one file error.
    f.Root.makeFolder("src/docs/real");
    QVERIFY(QFile::link("real", f.Source + "docs/link"));
    const int row = f.AddProfile({f.Source + "docs"});

    const auto report = f.Backup(row);

    QCOMPARE(report.Result.Errors, 1);
    QCOMPARE(report.Result.LinkErrors, 1);
    const QStringList errors = f.LogMessages().filter("Error: ");
    QCOMPARE(errors.size(), 2);
    // Whichever name the listing gave first took the path; the other is the failure.
    const QStringList recorded = f.HistoryRecords(row);
    QCOMPARE(recorded.size(), 1);
    // The first field of the record is the source file, so this is the name that won.
    const QString taker = recorded.first().section('|', 0, 0);
    const QString other =
        taker.endsWith("Case.txt") ? f.Source + "docs/case.txt" : f.Source + "docs/Case.txt";
    QVERIFY2(errors.contains("Error: " + other + "  ->  " + vfat.Folder() + "docs/" +
                             other.section('/', -1) +
                             "   (Error = The target path is already taken by " + taker + ')'),
             qPrintable(errors.join('\n')));
    // On this file system "case.txt" opens the one file whichever way it was written. The contents
    // "upper" and "lower" tell whose copy it is, so this shows that the loser did not overwrite
    // it.
    QCOMPARE(readBytes(vfat.Folder() + "docs/case.txt"), readBytes(taker));
    QVERIFY(errors.filter("Error: " + f.Source + "docs/link  ->  ").size() == 1);
}

void TestBackupRun::linksToFoldersAreKeptAsLinks_data()
{
    QTest::addColumn<QString>("before"); // what the target holds at the link's path
    QTest::addColumn<QString>("after");  // "link": the source's link; else an entry of entriesBelow
    QTest::addColumn<bool>("logged");
    QTest::addColumn<bool>("failed");

    QTest::newRow("nothing yet") << ""
                                 << "link" << true << false;
    QTest::newRow("the same link") << "link"
                                   << "link" << false << false;
    // The text after "link:" becomes the content of the link already in the target. A wrong link
    // can be replaced, as nothing but its text is lost.
    QTest::newRow("a link with other text") << "link:elsewhere"
                                            << "link" << true << false;
    // A real folder in the link's place may hold files, so it stays and the link fails.
    QTest::newRow("a folder with files") << "folder"
                                         << "lnk/kept.txt" << false << true;
}

void TestBackupRun::linksToFoldersAreKeptAsLinks()
{
    QFETCH(QString, before);
    QFETCH(QString, after);
    QFETCH(bool, logged);
    QFETCH(bool, failed);

    EngineFixture f;
    f.Root.write("src/tree/real/inside.txt", "i");
    f.Root.write("src/tree/file.txt", "f");
    QVERIFY(QFile::link("real", f.Source + "tree/lnk"));
    // Unlike the link to a folder, this one is copied as a regular file with the content of
    // file.txt.
    QVERIFY(QFile::link("file.txt", f.Source + "tree/filelink.txt"));
    const int row = f.AddProfile({f.Source + "tree"});
    const QString targetLink = f.Target + "tree/lnk";
    // The entry planted next needs its parent folder, which the first backup would otherwise have
    // made.
    f.Root.makeFolder("target/tree");
    if (before == "link")
        QVERIFY(QFile::link("real", targetLink));
    else if (before.startsWith("link:"))
        QVERIFY(QFile::link(before.sliced(5), targetLink));
    else if (before == "folder")
        f.Root.write("target/tree/lnk/kept.txt", "k");

    const auto report = f.Backup(row);

    QCOMPARE(report.Result.LinkErrors, failed ? 1 : 0);
    // Counts links written by this run: 0 both when the same link was there already and when a
    // folder stood in the way.
    QCOMPARE(report.Result.FolderLinks, logged ? 1 : 0);
    const QStringList entries = entriesBelow(f.Target + "tree/");
    QVERIFY2(entries.contains(after == "link" ? "lnk -> real" : after),
             qPrintable(entries.join(' ')));
    // A link to a file is that file.
    QVERIFY(entries.contains("filelink.txt"));
    QCOMPARE(readBytes(f.Target + "tree/filelink.txt"), "f");
    QCOMPARE(f.LogMessages().filter("Folder link: "),
             logged ? QStringList{"Folder link: " + targetLink + "  ->  real"} : QStringList());
    QCOMPARE(f.LogMessages().filter("Error: ").size(), failed ? 1 : 0);
    QCOMPARE(f.Front.LogsWindowShown, failed ? 1 : 0);
    // Links are no files: the history holds the files only.
    QCOMPARE(f.HistoryRecords(row).filter("/tree/lnk").size(), 0);
    // real/inside.txt, file.txt and filelink.txt.
    QCOMPARE(f.HistoryRecords(row).size(), 3);
}

void TestBackupRun::sourcesThatCannotBeReadAreNamedAndCounted_data()
{
    QTest::addColumn<QString>("breakage");
    QTest::addColumn<QString>("logLine"); // pattern of the log line that names it

    // In these patterns %1 is replaced by the source folder. The text in brackets is the system's
    // own message for the error.
    QTest::newRow("folder item renamed")
        << "rename folder"
        << "^Error: Source missing: %1photos/   \\(Error = No such file or directory\\)$";
    QTest::newRow("file item deleted")
        << "delete file"
        << "^Error: Source missing: %1notes\\.txt   \\(Error = No such file or directory\\)$";
    // How many levels fit before the path is too long depends on the length of the test folder's
    // own path, so the pattern takes one or more of the 200-character names.
    QTest::newRow("path too long to open")
        << "deep tree"
        << "^Error: Source unreadable: %1photos/(d{200}/)+   \\(Error = File name too long\\)$";
}

void TestBackupRun::sourcesThatCannotBeReadAreNamedAndCounted()
{
    QFETCH(QString, breakage);
    QFETCH(QString, logLine);

    EngineFixture f;
    // Qt's own removal works with full paths, which are too long here, so rm does it. The guard
    // also runs when a check fails and leaves the test early. It is declared after f and therefore
    // runs before f is destroyed.
    const auto removeDeepTree = qScopeGuard([&f] {
        QProcess::execute("rm", {"-rf", f.Source + "photos"});
    });
    f.Root.write("src/docs/kept.txt", "k");
    f.Root.write("src/photos/p.jpg", "p");
    f.Root.write("src/notes.txt", "n");
    // Three items, one of which is broken per row; docs shows that the others are still backed up.
    const int row = f.AddProfile({f.Source + "docs", f.Source + "photos", f.Source + "notes.txt"});
    if (breakage == "rename folder")
        QVERIFY(QDir().rename(f.Source + "photos", f.Source + "photos.old"));
    else if (breakage == "delete file")
        QVERIFY(QFile::remove(f.Source + "notes.txt"));
    else
        makeTooDeepTree(f.Source + "photos");

    const auto report = f.Backup(row);

    QCOMPARE(report.Result.Outcome, TRunOutcome::Done);
    QCOMPARE(report.Result.SourceErrors, 1);
    QCOMPARE(readBytes(f.Target + "docs/kept.txt"), "k");
    // The folder's path is escaped, as a "." in it would otherwise match any character.
    const QRegularExpression named(logLine.arg(QRegularExpression::escape(f.Source)));
    const QStringList logged = f.LogMessages().filter(named);
    QCOMPARE(logged.size(), 1);
    QVERIFY(f.LogMessages().contains("Sources missing or unreadable: 1"));
    // sliced(7) takes "Error: " off the log line; the dialog shows the rest of it unchanged.
    QCOMPARE(f.Front.Dialogs.last(), "Sources Missing: Sources missing or unreadable: 1\r\n" +
                                         logged.first().sliced(7) +
                                         "\r\nEach is named in the log.\r\n");
    QCOMPARE(f.Front.LogsWindowShown, 1);
}

void TestBackupRun::stopRequestedBeforeTheRunStartsEndsIt()
{
    EngineFixture f;
    f.Root.write("src/docs/a.txt", "alpha");
    const int row = f.AddProfile({f.Source + "docs"});
    // As Ctrl+C does in the moment between the command and the run's first poll.
    StopFlag = RunFlagOn;

    const auto report = f.Backup(row);

    QCOMPARE(report.Result.Outcome, TRunOutcome::Stopped);
    QVERIFY(!QFileInfo::exists(f.Target + "docs/a.txt"));
    QCOMPARE(endNotices(f),
             QStringList{"BackupEnded Backup of Profile 0 stopped | 0 files copied, 0 failed"});
    // Even a run that is stopped at once closes its log and saves it.
    QVERIFY(f.LogMessages().contains("***** Backup End *****"));
    QVERIFY(QFileInfo::exists(f.Store.LogsFileName));
    // Cleared at the end of the run, so that the next one is not stopped as well.
    QCOMPARE(StopFlag.load(), RunFlagOff);
}

void TestBackupRun::replacedOrWipedTargetIsComparedFileByFile_data()
{
    QTest::addColumn<QString>("change");
    QTest::addColumn<QString>("markerLog"); // empty: the target is the one of the last run

    QTest::newRow("same target") << "none" << QString();
    QTest::newRow("target wiped") << "wipe"
                                  << "Backup target replaced or wiped (its marker is missing): "
                                     "every file is compared with the target";
    QTest::newRow("another backup disk at the same path")
        << "other disk"
        << "Backup target replaced or wiped (its marker differs): every file is compared with "
           "the target";
}

void TestBackupRun::replacedOrWipedTargetIsComparedFileByFile()
{
    QFETCH(QString, change);
    QFETCH(QString, markerLog);

    EngineFixture f;
    const int row = backedUpDocsProfile(f);
    QVERIFY(row >= 0);
    // The marker holds a UUID, written by the first run, that tells one target from another at the
    // same path.
    const QString marker = f.Target + ".fernhold-target";
    const QByteArray identity = readBytes(marker).trimmed();
    QVERIFY2(!QUuid::fromString(QString::fromLatin1(identity)).isNull(), identity.constData());
    // Takes the copies and the marker away together and makes the empty folder anew, while the
    // history still lists both files.
    if (change != "none")
        QVERIFY(QDir(f.Target).removeRecursively() && QDir().mkpath(f.Target));
    // A valid marker with another UUID: the path is the same, the disk is not.
    if (change == "other disk")
        f.Root.write("target/.fernhold-target", QUuid::createUuid().toByteArray() + '\n');
    const QByteArray markerBefore = readBytes(marker);

    const auto second = f.Backup(row);

    const QStringList log = f.LogMessages();
    if (markerLog.isEmpty()) {
        QCOMPARE(second.Result.Outcome, TRunOutcome::NoNewFiles);
        QVERIFY(log.filter("Backup target replaced").isEmpty());
        // On a known target the marker is left as it is; a new UUID would make the next run
        // compare everything again.
        QCOMPARE(readBytes(marker), markerBefore);
        return;
    }
    // The history alone would answer that nothing is new. That both files are copied again shows
    // that the shortcut was dropped for this run.
    QCOMPARE(second.Result.Outcome, TRunOutcome::Done);
    QCOMPARE(second.Result.Totals.NewFileCount, 2);
    QCOMPARE(readBytes(f.Target + "docs/sub/b.txt"), "beta!");
    QCOMPARE(log.filter("Backup target replaced"), QStringList{markerLog});
    // The marker found (or a new one) is the target's identity from now on.
    const QByteArray now = readBytes(marker);
    // The bytes on disk end with a newline, which trimmed() removed from `identity`, so it is
    // added back before they are compared.
    QVERIFY(!now.isEmpty() && now != identity + '\n');
    if (change == "other disk")
        QCOMPARE(now, markerBefore);
    // After that the history fits the target again, and the third run has nothing to do.
    QCOMPARE(f.Backup(row).Result.Outcome, TRunOutcome::NoNewFiles);
}

void TestBackupRun::skipKeepsTheRecordOfTheCopyItKeeps()
{
    EngineFixture f;
    const QDateTime later = kFileTime.addDays(1);
    f.Root.write("src/docs/a.txt", "old", kFileTime);
    // A copy that was there before the first run: recorded as it is, not as the source is.
    f.Root.write("src/docs/b.txt", "new", later);
    f.Root.write("target/docs/b.txt", "older copy", kFileTime);
    // fcSkip leaves a copy that already exists alone, even when the source differs from it.
    const int row = f.AddProfile({f.Source + "docs"}, fcSkip);
    QCOMPARE(f.Backup(row).Result.Outcome, TRunOutcome::Done);
    const QStringList recorded = f.HistoryRecords(row);
    QCOMPARE(recorded.size(), 2);
    // "old" has 3 bytes. For b.txt the record shows the 10 bytes and the time of "older copy", not
    // the 3 bytes and the later time of the source.
    QVERIFY(recorded[0].endsWith("|3|2013-09-20 10:11:12|"));
    QVERIFY(recorded[1].endsWith("|10|2013-09-20 10:11:12|"));
    // The source now has 7 bytes and a newer time than its record.
    f.Root.write("src/docs/a.txt", "changed", later);

    QCOMPARE(f.Backup(row).Result.Outcome, TRunOutcome::NoNewFiles);

    QCOMPARE(readBytes(f.Target + "docs/a.txt"), "old");
    // Taking over the new size and time would claim that the target holds "changed" while it still
    // holds "old".
    QCOMPARE(f.HistoryRecords(row), recorded);
}

void TestBackupRun::aFileThatChangesWhileItIsCopiedIsNotRecorded_data()
{
    QTest::addColumn<bool>("large"); // copied by itself, chunk by chunk; else in the copy pool
    QTest::newRow("shrinks while it is copied by itself") << true;
    QTest::newRow("changes after it was found, copied in the pool") << false;
}

void TestBackupRun::aFileThatChangesWhileItIsCopiedIsNotRecorded()
{
    QFETCH(bool, large);
    EngineFixture f;
    // One worker keeps the number of copies under way small and known, on which the timing of the
    // pool row rests.
    f.Store.CopyWorkers = 1;
    for (int i = 0; i < 6; ++i)
        f.Root.write(QStringLiteral("src/docs/f%1.txt").arg(i), "small", kFileTime);
    // An item of its own, searched after the first: its file comes seventh.
    const QString changing =
        f.Root.write("src/later/changing.bin", QByteArray(large ? 3 * kMiB : 100, 'o'), kFileTime);
    const int row = f.AddProfile({f.Source + "docs", f.Source + "later"});
    // Cuts the source down to a length other than the one found by the search: from 3 MiB to 1000
    // bytes, or from 100 to 50.
    const auto change = [&] {
        QFile file(changing);
        QVERIFY(file.open(QIODevice::ReadWrite) && file.resize(large ? 1000 : 50));
    };
    if (large) {
        // After the first of its three chunks.
        f.Front.OnFileUpdate = [&](qint64 size, qint64 done) {
            // The size picks out this file, as the six small ones report through the same
            // callback.
            if (size == 3 * kMiB && done == kMiB)
                change();
        };
    } else {
        // The pool holds four copies at a time: the seventh file is not begun yet.
        f.Front.OnCopyUpdate = [&](qint64 done) {
            if (done == 1)
                change();
        };
    }

    const auto report = f.Backup(row);

    // A change is counted by itself and not as an error, yet HasFailures() has to be true, as the
    // backup is not complete.
    QCOMPARE(report.Result.Errors, 0);
    QCOMPARE(report.Result.Changed, 1);
    QVERIFY(report.Result.HasFailures());
    QCOMPARE(f.LogMessages().filter("Error: "),
             QStringList({"Error: Changed during the copy: " + changing}));
    // The copy stays in the target, but without a record; that is what makes the next run take the
    // file again.
    QVERIFY(QFileInfo::exists(f.Target + "later/changing.bin"));
    QCOMPARE(f.HistoryRecords(row).filter("changing.bin"), QStringList());
    QCOMPARE(f.HistoryRecords(row).filter("/docs/f").size(), 6);

    // Without these two lines the second run would change the file once more and could not
    // succeed.
    f.Front.OnFileUpdate = nullptr;
    f.Front.OnCopyUpdate = nullptr;
    const auto next = f.Backup(row);

    QCOMPARE(next.Result.Changed, 0);
    QCOMPARE(readBytes(f.Target + "later/changing.bin"), readBytes(changing));
    QCOMPARE(f.HistoryRecords(row).filter("changing.bin").size(), 1);
}

void TestBackupRun::aTargetThatDisappearsDuringTheRunRecordsNothing_data()
{
    QTest::addColumn<bool>("unmount");      // a tmpfs target unmounted lazily; else folder swapped
    QTest::addColumn<bool>("atTheSummary"); // while the summary waits; else during the copies
    QTest::newRow("another folder in its place") << false << false;
    QTest::newRow("another folder in its place while the summary waits") << false << true;
    QTest::newRow("unmounted lazily") << true << false;
}

void TestBackupRun::aTargetThatDisappearsDuringTheRunRecordsNothing()
{
    QFETCH(bool, unmount);
    QFETCH(bool, atTheSummary);
    EngineFixture f;
    // Stays empty in the rows that swap the folder; a mount is made only where the row asks for
    // one.
    std::optional<SmallDisk> disk;
    if (unmount) {
        disk.emplace(4096, f.Target);
        if (!disk->Mounted())
            QSKIP(qPrintable(disk->Reason()));
    }
    for (int i = 0; i < 10; ++i)
        f.Root.write(QStringLiteral("src/docs/f%1.txt").arg(i), "content", kFileTime);
    const int row = f.AddProfile({f.Source + "docs"});
    // Worked out before the run, so that the check afterwards looks for the very file a save would
    // have written.
    const QString historyFile = f.Store.HistFileName(f.ProfileToken(row, "IDKey"));
    const auto disappear = [&] {
        if (unmount) {
            // MNT_DETACH takes the mount out of the path even while files on it are open, where a
            // plain unmount would fail as busy. The path then shows the folder below the mount.
            QCOMPARE(::umount2(QFile::encodeName(f.Target).constData(), MNT_DETACH), 0);
        } else {
            // Files the engine holds open move along with the renamed folder, so writing to them
            // still works. The path now leads to a new, empty folder, and the loss shows only to
            // an engine that looks at the target again.
            QVERIFY(QDir().rename(f.Target, f.Root.file("target.old")));
            QVERIFY(QDir().mkpath(f.Target));
        }
    };
    if (atTheSummary)
        f.Front.OnCopyDone = disappear;
    else
        f.Front.OnCopyUpdate = [&](qint64 done) {
            if (done == 3)
                disappear();
        };

    const auto report = f.Backup(row);

    QVERIFY(report.Result.TargetLost);
    // The loss is reported once for the whole run, not once per file.
    QCOMPARE(report.Result.SaveError, "The target disappeared during the backup");
    QCOMPARE(f.LogMessages().filter("Error: "),
             QStringList({"Error: The target disappeared during the backup"}));
    QVERIFY(f.Front.Dialogs.contains("Error: The target disappeared during the backup"));
    QVERIFY(!QFileInfo::exists(historyFile));
    // Found before the statistics are stored, they are not.
    if (!atTheSummary)
        QCOMPARE(f.ProfileToken(row, "BackupDate"), QString());
    // The history stays open between runs in the desktop program: a later save writes nothing of
    // the run.
    f.History.SaveHistory();
    QVERIFY(!QFileInfo::exists(historyFile));

    f.Front.OnCopyUpdate = nullptr;
    f.Front.OnCopyDone = nullptr;
    const auto next = f.Backup(row);

    // All ten files are copied again, as none was recorded.
    QCOMPARE(next.Result.Done, 10);
    QVERIFY(!next.Result.TargetLost);
    QCOMPARE(f.HistoryRecords(row).size(), 10);
}

void TestBackupRun::aTargetThatCannotHoldMetadataStillGetsEveryFile()
{
    VfatMount vfat;
    if (!vfat.IsMounted())
        QSKIP(qPrintable(vfat.Failure()));
    EngineFixture f;
    f.BackupTarget = vfat.Folder().chopped(1);
    for (const QString name : {"a.txt", "b.txt"}) {
        const QString file = f.Root.write("src/docs/" + name, name.toUtf8(), kFileTime);
        QVERIFY(setAttribute(file, "user.tag", "blue"));
        // Gives each file a second name, so the source has four names for two files.
        QCOMPARE(::link(QFile::encodeName(file).constData(),
                        QFile::encodeName(f.Source + "docs/also-" + name).constData()),
                 0);
    }
    const int row = f.AddProfile({f.Source + "docs"});

    const auto report = f.Backup(row);

    QCOMPARE(report.Result.Errors, 0);
    // Without hard links on the target each name gets a copy of its own, so 4 files are copied and
    // recorded.
    QCOMPARE(report.Result.Copied, 4);
    for (const QString name : {"a.txt", "b.txt"}) {
        QCOMPARE(readBytes(vfat.Folder() + "docs/" + name), name.toUtf8());
        QCOMPARE(readBytes(vfat.Folder() + "docs/also-" + name), name.toUtf8());
    }
    QCOMPARE(f.HistoryRecords(row).size(), 4);
    // Once per run and part, whatever the number of files that lost it.
    const QStringList notKept = f.LogMessages().filter("Not kept on this target: ");
    // Both files lose their attribute, yet there is one line: these notices are gathered per kind
    // of loss.
    QCOMPARE(notKept.filter("Not kept on this target: extended attributes (").size(), 1);
    QCOMPARE(notKept.filter("Not kept on this target: hard links (").size(), 1);
    // A set drops repeated lines, so equal sizes mean that no notice came twice.
    QCOMPARE(QSet<QString>(notKept.begin(), notKept.end()).size(), notKept.size());
    QCOMPARE(f.LogMessages().filter("Error: "), QStringList());
}

void TestBackupRun::theProfileCanLeaveOwnersAttributesAndAclsToTheTarget_data()
{
    QTest::addColumn<QString>("skipOwners"); // the profile token; empty: absent
    QTest::addColumn<QString>("copy");       // the copy's snapshot line after its path
    // 104755 is the type of a regular file, 100000, plus the mode 4755 with setuid.
    QTest::newRow("kept, as a profile written before the option has it")
        << ""
        << "mode 104755 owner 65534:65534";
    // Setuid on a file that now belongs to root would let its program run as root, so the copy
    // loses it along with the owner. 0:0 is the user running the test, which skips itself for
    // others.
    QTest::newRow("left to the target: the runner's, without setuid") << "1"
                                                                      << "mode 100755 owner 0:0";
}

void TestBackupRun::theProfileCanLeaveOwnersAttributesAndAclsToTheTarget()
{
    QFETCH(QString, skipOwners);
    QFETCH(QString, copy);
    if (::geteuid() != 0)
        QSKIP("needs root to give the source another owner");
    EngineFixture f;
    const QString file = f.Root.write("src/docs/tool", "t", kFileTime);
    // In this order: a new owner clears setuid.
    QCOMPARE(runTool("chown", {"65534:65534", file}), QString());
    QVERIFY(setMode(file, 04755));
    QVERIFY(setAttribute(file, "user.tag", "blue"));
    QCOMPARE(runTool("setfacl", {"-m", "u:65534:r", file}), QString());
    const int row = f.AddProfile({f.Source + "docs"});
    if (!skipOwners.isEmpty())
        f.Store.UpdateProfileToken(row, "SkipOwners", skipOwners);

    f.Backup(row);

    const QStringList source = metadataSnapshot(f.Source + "docs/", false);
    const QStringList target = metadataSnapshot(f.Target + "docs/", false);
    QCOMPARE(target.size(), 1);
    QVERIFY2(target[0].startsWith("tool " + copy + " time "), qPrintable(target[0]));
    // The time and the content are kept either way; attributes and ACLs only with the owners.
    const QString kept = source[0].section(" attributes ", 0, 0).section(' ', 5);
    QVERIFY2(target[0].contains(kept), qPrintable(target[0] + '\n' + kept));
    // With the owners kept, both the attribute and the ACL have to be there; with SkipOwners set
    // this must come out false.
    QCOMPARE(target[0].contains("user.tag=") && target[0].contains("system.posix_acl_access="),
             skipOwners.isEmpty());
}

void TestBackupRun::aFolderTheBackupMakesStaysPrivateUntilItsFilesAreIn()
{
    EngineFixture f;
    f.Root.write("src/docs/open/a.txt", "a", kFileTime);
    f.Root.write("src/docs/open/b.txt", "b", kFileTime);
    QVERIFY(setMode(f.Source + "docs/open", 0755));
    const int row = f.AddProfile({f.Source + "docs"});
    // Gathers the modes of both folders at each copied file: 2 files * 2 folders = 4 values.
    QList<mode_t> whileCopying;
    f.Front.OnCopyUpdate = [&](qint64) {
        whileCopying << modeOf(f.Target + "docs") << modeOf(f.Target + "docs/open");
    };

    QCOMPARE(f.Backup(row).Result.Copied, 2);

    // 0700 while files are still arriving, although the source folder has 0755. The final mode is
    // set when the folder is complete; set earlier, it would let others in before the files have
    // their own modes.
    QCOMPARE(whileCopying, QList<mode_t>({0700, 0700, 0700, 0700}));
    QCOMPARE(modeOf(f.Target + "docs/open"), mode_t(0755));
    QCOMPARE(metadataSnapshot(f.Target + "docs/"), metadataSnapshot(f.Source + "docs/"));
}

void TestBackupRun::foldersAboveTheItemKeepTheirSourcesModeUnderTheFullLayout()
{
    EngineFixture f;
    f.Root.write("src/home/u/docs/a.txt", "a", kFileTime);
    // This folder lies above the item and is not part of it. The full layout makes it in the
    // target all the same, and with a default mode there the private folder would be open to
    // others.
    QVERIFY(setMode(f.Source + "home/u", 0700));
    QVERIFY(setMode(f.Source + "home/u/docs", 0755));
    const int row = f.AddProfile({f.Source + "home/u/docs"}, fcUpdate, dsFull);

    QCOMPARE(f.Backup(row).Result.Copied, 1);

    // /tmp/.../src/home/u/docs/ goes to TARGET/tmp/.../src/home/u/docs/.
    const QString home = f.Target + f.Source.sliced(1) + "home/";
    QCOMPARE(modeOf(home + "u"), mode_t(0700));
    QCOMPARE(modeOf(home + "u/docs"), mode_t(0755));
    QCOMPARE(modeOf(home), modeOf(f.Source + "home"));
}

void TestBackupRun::aCopyIntoAFolderWithADefaultAclHasOnlyItsSourcesAcl()
{
    EngineFixture f;
    const QString folder = f.Root.makeFolder("src/docs/acl-folder");
    // A default ACL is passed on to whatever is created in the folder. The first run gives the
    // target's folder the same one, so a copy made there later inherits an entry that its source
    // may not have.
    QCOMPARE(runTool("setfacl", {"-m", "d:u:65534:rwx", folder}), QString());
    f.Root.write("src/docs/acl-folder/first.txt", "1", kFileTime);
    const int row = f.AddProfile({f.Source + "docs"});
    // Has to come before later.txt is written: the case needs a target folder that already has its
    // default ACL.
    f.Backup(row);
    // Written with the default ACL taken away, then given back: a file without an ACL of its own.
    QCOMPARE(runTool("setfacl", {"-k", folder}), QString());
    f.Root.write("src/docs/acl-folder/later.txt", "2", kFileTime);
    QCOMPARE(runTool("setfacl", {"-m", "d:u:65534:rwx", folder}), QString());
    // Creating later.txt moved the folder's modification time to now, so it is set back to the
    // fixed one.
    QVERIFY(setModified(folder, kFileTime));

    QCOMPARE(f.Backup(row).Result.Copied, 1);

    const QStringList target = metadataSnapshot(f.Target + "docs/");
    QCOMPARE(target, metadataSnapshot(f.Source + "docs/"));
    // The equal snapshots already cover this; the separate check also makes sure that the source
    // was written without an ACL, as planned.
    QVERIFY(target.filter("later.txt").first().indexOf("posix_acl") < 0);
}

// Runs on QCoreApplication, which needs no display but still provides the events that the timer in
// the pause test depends on.
QTEST_GUILESS_MAIN(TestBackupRun)
#include "tst_backuprun.moc"
