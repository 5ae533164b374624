/*
 * Runs whole backups on a temporary folder tree and checks what becomes of a target copy that a
 * newer source file replaces. With versions kept, the old copy moves into a folder named by the
 * run's date and time, below one version folder in the target. The cases set up a source and often
 * an earlier copy, store the number of days in the profile, run the backup, then read the result,
 * the log and the folders on disk. They cover keeping, removal by age, a stop midway, obstacles in
 * the version folder's place, links and the space check. An environment variable selects how a
 * copy is kept; it belongs to the process, so it is unset after each case.
 */
#include "core/FormatSettings.h"
#include "core/runloop/RunFlags.h"
#include "engine/KeptVersions.h"
#include "support/EngineFixture.h"

#include <QDir>
#include <QFileInfo>
#include <QTest>

namespace
{

constexpr qint64 kMiB = 1024 * 1024;
const QDateTime kFirstTime(QDate(2013, 9, 20), QTime(10, 11, 12));

QString versionsOf(const EngineFixture &f)
{
    // The path ends in a slash so that names can be appended. Callers that need the entry itself,
    // to plant a link in its place for instance, cut the slash with chopped(1).
    return f.Target + ".fernhold-versions/";
}

QStringList runFolders(const EngineFixture &f)
{
    // Sorted by name, which is also oldest first, because the names start with the year and have
    // fixed widths, as in 2000-01-01_00-00-00. A version folder that does not exist gives an empty
    // list.
    return QDir(versionsOf(f)).entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name);
}

// Gives the newest run folder the name of a run at `moment`, as if that run had made it.
void dateNewestRun(const EngineFixture &f, const QDateTime &moment)
{
    // The last name is the newest run only while earlier runs carry past dates. A failed QVERIFY
    // here leaves just this helper; the calling test records the failure but runs on.
    const QStringList runs = runFolders(f);
    QVERIFY(!runs.isEmpty());
    QVERIFY(QDir(versionsOf(f)).rename(runs.last(), VersionFolderName(moment)));
}

// A profile of the folder src/docs that keeps versions for `days`.
int keepingProfile(EngineFixture &f, qint64 days, TFileConflict conflict = fcUpdate)
{
    const int row = f.AddProfile({f.Source + "docs"}, conflict);
    // The days go into the stored profile as text, so a test can change the limit between two runs
    // of the same row. Zero turns the keeping of versions off.
    f.Store.UpdateProfileToken(row, "KeepVersions", QString::number(days));
    return row;
}

} // namespace

class TestKeptVersions : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { SetFormatSettings(TFormatSettings()); }
    // Qt Test calls this after each data row, so a way of keeping set for one row cannot reach the
    // next row or another test.
    void cleanup() { qunsetenv("FERNHOLD_KEEP_BY"); }

    void aReplacedCopyIsKeptUnderTheRunsDateAndTime_data();
    void aReplacedCopyIsKeptUnderTheRunsDateAndTime();
    void threeRunsKeepThreeVersionsAndTheAgeLimitRemovesTheOldest();
    void aStopDuringTheReplacementKeepsThePreviousCopyAndNoVersion();
    void aVersionFolderThatCannotBeMadeFailsTheCopyAndKeepsThePreviousCopy_data();
    void aVersionFolderThatCannotBeMadeFailsTheCopyAndKeepsThePreviousCopy();
    void pruningLeavesLinksAndWhatTheyPointToAlone_data();
    void pruningLeavesLinksAndWhatTheyPointToAlone();
    void theSpaceCheckCountsWhatVersionsKeep_data();
    void theSpaceCheckCountsWhatVersionsKeep();
};

void TestKeptVersions::aReplacedCopyIsKeptUnderTheRunsDateAndTime_data()
{
    QTest::addColumn<QByteArray>("keepBy");
    // The empty value leaves the variable unset, so this row tests the way the engine takes by
    // itself.
    QTest::newRow("hard link") << QByteArray();
    QTest::newRow("name swap, then move") << QByteArray("exchange");
    QTest::newRow("move aside, then rename") << QByteArray("move");
}

void TestKeptVersions::aReplacedCopyIsKeptUnderTheRunsDateAndTime()
{
    QFETCH(QByteArray, keepBy);
    if (!keepBy.isEmpty())
        qputenv("FERNHOLD_KEEP_BY", keepBy);
    EngineFixture f;
    f.Root.write("src/docs/sub/a.txt", "first content", kFirstTime);
    f.Root.write("src/docs/same.txt", "unchanged", kFirstTime);
    const int row = keepingProfile(f, 30);
    // The first run only makes new copies. Nothing is replaced, so not even an empty run folder
    // may appear.
    QCOMPARE(f.Backup(row).Result.KeptVersions, 0);
    QCOMPARE(runFolders(f), QStringList());

    // The new content differs in size (6 bytes against 13) and is a day newer, so the update
    // option takes this file, while same.txt stays as it was.
    f.Root.write("src/docs/sub/a.txt", "second", kFirstTime.addDays(1));
    const QDateTime before = QDateTime::currentDateTime().addSecs(-1);
    const auto report = f.Backup(row);
    const QDateTime after = QDateTime::currentDateTime();

    QCOMPARE(report.Result.Errors, 0);
    QCOMPARE(report.Result.KeptVersions, 1);
    QCOMPARE(readBytes(f.Target + "docs/sub/a.txt"), "second");
    const QStringList runs = runFolders(f);
    QCOMPARE(runs.size(), 1);
    const QDateTime runTime = VersionFolderTime(runs[0]);
    // Folder names hold whole seconds, so the lower bound loses its milliseconds too. A run at
    // 10:11:13.700 is named 10:11:13; with `before` at 10:11:12.700, cut to 10:11:12.000, the name
    // still falls inside the range.
    QVERIFY2(runTime >= before.addMSecs(-before.time().msec()) && runTime <= after,
             qPrintable(runs[0]));
    const QString kept = versionsOf(f) + runs[0] + "/docs/sub/a.txt";
    QCOMPARE(readBytes(kept), "first content");
    // The version keeps the modification time of the replaced copy; the time of the replacement is
    // told by the run folder's name alone.
    QCOMPARE(QFileInfo(kept).lastModified(), kFirstTime);
    // Private: a kept version is not readable where its copy was not.
    for (const QString &folder : {versionsOf(f), versionsOf(f) + runs[0] + "/docs/sub"})
        QCOMPARE(QFileInfo(folder).permissions() &
                     ~(QFile::ReadUser | QFile::WriteUser | QFile::ExeUser | QFile::ReadOwner |
                       QFile::WriteOwner | QFile::ExeOwner),
                 QFile::Permissions());
    // Only the replaced file is kept, and nothing of ours is left beside the copies.
    QCOMPARE(QDir(versionsOf(f) + runs[0] + "/docs")
                 .entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
             QStringList({"sub"}));
    QCOMPARE(QDir(f.Target + "docs/sub")
                 .entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
             QStringList({"a.txt"}));
    QVERIFY(
        f.LogMessages().contains("Replaced copies kept: 1 in " + versionsOf(f) + runs[0] + "/"));
    // The kept versions are no source and no copy: the next run finds nothing new.
    QCOMPARE(f.Backup(row, false).Result.Outcome, TRunOutcome::NoNewFiles);
}

void TestKeptVersions::threeRunsKeepThreeVersionsAndTheAgeLimitRemovesTheOldest()
{
    EngineFixture f;
    f.Root.makeFolder("src/docs");
    const int row = keepingProfile(f, 365);
    const QDateTime now = QDateTime::currentDateTime();
    // Each content has its own length, from 3 to 6 bytes, so the size check below cannot pass with
    // the versions mixed up.
    const QList<QByteArray> contents = {"one", "two!", "three", "four!!"};
    // Each run's folder is dated as if the runs had been 10, 6 and 2 days apart.
    const QList<int> ageInDays = {0, 10, 6, 2};
    // Run 0 replaces nothing and has no folder to date. Run 1 keeps "one", dated 10 days back, run
    // 2 keeps "two!" at 6 days and run 3 "three" at 2. The limit of 365 days lets them all survive
    // the loop.
    for (int run = 0; run < contents.size(); ++run) {
        f.Root.write("src/docs/a.txt", contents[run], kFirstTime.addDays(run));
        QCOMPARE(f.Backup(row).Result.Errors, 0);
        if (run > 0)
            dateNewestRun(f, now.addDays(-ageInDays[run]));
    }
    TLocalVersions local;
    const std::vector<TKeptVersion> versions = KeptVersionsOf(f.Target + "docs/a.txt", local);
    QCOMPARE(versions.size(), size_t(3));
    // Versions come oldest first, so version i holds contents[i] and was replaced by run i + 1,
    // whose age is ageInDays[i + 1].
    for (int i = 0; i < 3; ++i) {
        QCOMPARE(readBytes(versions[i].Path), contents[i]);
        QCOMPARE(versions[i].Size, contents[i].size());
        // Compared as ISO text because `now` has milliseconds, which the folder name it was turned
        // into cannot hold.
        QCOMPARE(versions[i].ReplacedAt.toString(Qt::ISODate),
                 now.addDays(-ageInDays[i + 1]).toString(Qt::ISODate));
    }

    // With 7 days the version of 10 days ago is due, those of 6 and 2 days are not. No source
    // changed, so this also shows that old versions go in a run that copies nothing.
    f.Store.UpdateProfileToken(row, "KeepVersions", "7");
    const auto report = f.Backup(row);

    QCOMPARE(report.Result.Outcome, TRunOutcome::NoNewFiles);
    QCOMPARE(runFolders(f),
             QStringList({VersionFolderName(now.addDays(-6)), VersionFolderName(now.addDays(-2))}));
    QCOMPARE(f.LogMessages().filter("Versions older"),
             QStringList({"Versions older than 7 days removed: " + versionsOf(f) +
                          VersionFolderName(now.addDays(-10)) + "/"}));
    QCOMPARE(readBytes(f.Target + "docs/a.txt"), "four!!");
}

void TestKeptVersions::aStopDuringTheReplacementKeepsThePreviousCopyAndNoVersion()
{
    EngineFixture f;
    // Three chunks, so that the stop falls inside the copy.
    f.Root.write("src/docs/big.bin", QByteArray(3 * kMiB, 'n'));
    f.Root.write("target/docs/big.bin", "previous copy");
    const int row = keepingProfile(f, 30, fcOverwrite);
    // The first progress report of the copy raises the global stop flag, so the run is interrupted
    // while the new content is only partly written.
    f.Front.OnFileUpdate = [](qint64, qint64) { StopFlag = RunFlagOn; };

    const auto report = f.Backup(row);

    QCOMPARE(report.Result.Outcome, TRunOutcome::Stopped);
    QCOMPARE(readBytes(f.Target + "docs/big.bin"), "previous copy");
    QCOMPARE(report.Result.KeptVersions, 0);
    // Not even the version folder may exist: a replacement that was not completed leaves no trace
    // of a version.
    QVERIFY(!QFileInfo::exists(versionsOf(f)));
    QCOMPARE(
        QDir(f.Target + "docs").entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
        QStringList({"big.bin"}));
}

void TestKeptVersions::aVersionFolderThatCannotBeMadeFailsTheCopyAndKeepsThePreviousCopy_data()
{
    QTest::addColumn<bool>("link"); // a link to a folder elsewhere, else a file
    QTest::addColumn<QString>("reason");
    QTest::newRow("a file where the version folder belongs") << false << "Not a directory";
    // The target's path is known only once the test has built its fixture, so the row holds a
    // placeholder that the test fills in.
    QTest::newRow("a link to a folder elsewhere")
        << true << "A symbolic link is in the way: {target}.fernhold-versions";
}

void TestKeptVersions::aVersionFolderThatCannotBeMadeFailsTheCopyAndKeepsThePreviousCopy()
{
    QFETCH(bool, link);
    QFETCH(QString, reason);
    EngineFixture f;
    f.Root.write("src/docs/a.txt", "new");
    f.Root.write("target/docs/a.txt", "previous copy");
    const QString elsewhere = f.Root.makeFolder("elsewhere");
    // The link has to take the name of the version folder itself, hence the path without its
    // closing slash.
    if (link)
        QVERIFY(QFile::link(elsewhere, versionsOf(f).chopped(1)));
    else
        f.Root.write("target/.fernhold-versions", "in the way");
    const int row = keepingProfile(f, 30, fcOverwrite);

    const auto report = f.Backup(row);

    QCOMPARE(report.Result.Errors, 1);
    QCOMPARE(readBytes(f.Target + "docs/a.txt"), "previous copy");
    // Had the link been followed, the previous copy or a run folder would turn up in here.
    QCOMPARE(folderEntries(elsewhere), QStringList());
    QCOMPARE(f.LogMessages().filter("Error: " + f.Source),
             QStringList({"Error: " + f.Source + "docs/a.txt  ->  " + f.Target +
                          "docs/a.txt   (Error = " + QString(reason).replace("{target}", f.Target) +
                          ")"}));
    QCOMPARE(
        QDir(f.Target + "docs").entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
        QStringList({"a.txt"}));
}

void TestKeptVersions::pruningLeavesLinksAndWhatTheyPointToAlone_data()
{
    // What is planted in the target's version folder after the first run; the old run is one of
    // 2000-01-01. The links point at the source folder, or at old run folders elsewhere.
    QTest::addColumn<QString>("planted");
    QTest::addColumn<QString>("entry");  // below the version folder, after the run
    QTest::addColumn<bool>("remains");   // the entry is still there
    QTest::addColumn<bool>("leftAlone"); // it is named as a link left alone
    // Far older than the limit of one day, so a real run folder of this name would be removed by
    // the second run.
    const QString oldRun = "2000-01-01_00-00-00";
    QTest::newRow("a link named as an old run folder, to the sources")
        << "run link" << oldRun << true << true;
    // An empty entry stands for the version folder itself, which here is the link.
    QTest::newRow("the version folder a link to old run folders elsewhere")
        << "versions link" << QString() << true << true;
    QTest::newRow("a link to the sources inside an old run folder")
        << "link inside" << oldRun << false << false;
}

void TestKeptVersions::pruningLeavesLinksAndWhatTheyPointToAlone()
{
    QFETCH(QString, planted);
    QFETCH(QString, entry);
    QFETCH(bool, remains);
    QFETCH(bool, leftAlone);
    EngineFixture f;
    f.Root.write("src/docs/p.txt", "precious");
    f.Root.write("elsewhere/2000-01-01_00-00-00/docs/p.txt", "an old version elsewhere");
    const int row = keepingProfile(f, 1);
    QCOMPARE(f.Backup(row).Result.Errors, 0);
    const QString versions = versionsOf(f);
    const QString oldRun = versions + "2000-01-01_00-00-00";
    if (planted == "run link") {
        // The first run replaced nothing and so left no version folder; it must be made before a
        // link can be put into it.
        QVERIFY(QDir().mkpath(versions));
        QVERIFY(QFile::link(f.Source + "docs", oldRun));
    } else if (planted == "versions link") {
        QVERIFY(QFile::link(f.Root.folder("elsewhere"), versions.chopped(1)));
    } else {
        QVERIFY(QDir().mkpath(oldRun));
        QVERIFY(QFile::link(f.Source + "docs", oldRun + "/docs"));
    }
    // Gives the second run a file to copy. It is written before the snapshots, so any difference
    // in them comes from the run.
    f.Root.write("src/docs/q.txt", "new");
    const QStringList sourceBefore = treeSnapshot(f.Source);
    const QStringList elsewhereBefore = treeSnapshot(f.Root.folder("elsewhere"));

    const auto report = f.Backup(row);

    QCOMPARE(treeSnapshot(f.Source), sourceBefore);
    QCOMPARE(treeSnapshot(f.Root.folder("elsewhere")), elsewhereBefore);
    // Cuts the closing slash when the entry is the version folder itself, so that the path names
    // the link and matches the log text.
    const QString path = (versions + entry).chopped(entry.isEmpty() ? 1 : 0);
    // exists() follows links and would call a broken one absent, so the link itself is asked about
    // first.
    QCOMPARE(QFileInfo(path).isSymLink() || QFileInfo::exists(path), remains);
    const QStringList errors = f.LogMessages().filter("Error: ");
    QCOMPARE(errors, leftAlone ? QStringList({"Error: " + path + " is a link, left alone"})
                               : QStringList());
    QCOMPARE(report.Result.VersionLinks, leftAlone ? 1 : 0);
    QCOMPARE(report.Result.HasFailures(), leftAlone);
    // The new file replaces no copy and needs no version, so it is copied even where the version
    // folder is a link.
    QCOMPARE(readBytes(f.Target + "docs/q.txt"), "new");
}

void TestKeptVersions::theSpaceCheckCountsWhatVersionsKeep_data()
{
    QTest::addColumn<qint64>("keepDays");
    QTest::addColumn<QString>("needed");
    // The replaced copy's 10 bytes are freed only when it is not kept.
    QTest::newRow("versions off") << qint64(0) << "New files need space: 5 Bytes";
    QTest::newRow("versions kept") << qint64(30) << "New files need space: 15 Bytes";
}

void TestKeptVersions::theSpaceCheckCountsWhatVersionsKeep()
{
    QFETCH(qint64, keepDays);
    QFETCH(QString, needed);
    EngineFixture f;
    f.Root.write("target/docs/a.txt", "0123456789", kFirstTime);
    // 15 bytes are to replace 10. Without versions the old copy's space comes back, 15 - 10 = 5;
    // with versions both stay on the disk and all 15 are needed.
    f.Root.write("src/docs/a.txt", "012345678901234", kFirstTime.addDays(1));
    const int row = keepingProfile(f, keepDays);

    f.Backup(row);

    QVERIFY2(f.LogMessages().contains(needed), qPrintable(f.LogMessages().join('\n')));
}

QTEST_GUILESS_MAIN(TestKeptVersions)
#include "tst_keptversions.moc"
