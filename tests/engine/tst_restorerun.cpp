/*
 * Backs up small source trees, damages or alters the source, the target or the plan, then restores
 * and checks contents, times, metadata, result counts and exact log lines. Most tests start from
 * backedUpTwice, which leaves a current copy and one dated older version of a.txt in the target.
 * Engine.Restore with a final true only plans, and that plan can be edited or outdated before
 * RestorePlan or RestoreFiles carries it out, which is how changes between planning and restoring
 * are tested. Each test builds its own EngineFixture, while the format settings and StopFlag are
 * shared by the whole process.
 */
#include "core/FormatSettings.h"
#include "core/TextHelpers.h"
#include "core/runloop/RunFlags.h"
#include "engine/KeptVersions.h"
#include "engine/RemoteCopies.h"
#include "support/EngineFixture.h"
#include "support/MetadataSnapshot.h"

#include <QDir>
#include <QDirIterator>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTest>
#include <sys/stat.h>
#include <unistd.h>

namespace
{

// Fixed times years in the past and months apart, so a restored modification time cannot be
// confused with the moment of the test run or with the other version's time.
const QDateTime kFirstTime(QDate(2013, 9, 20), QTime(10, 11, 12));
const QDateTime kSecondTime(QDate(2014, 3, 1), QTime(8, 0, 0));
constexpr qint64 kMiB = 1024 * 1024;

// Two backups of src/docs into the target: a.txt changed between them, and the version the
// second run kept is dated `replacedAt`. Returns the profile's row.
int backedUpTwice(EngineFixture &f, const QDateTime &replacedAt)
{
    // Only a.txt is written again later, so b.txt has a single state and a restore brings back "b"
    // whatever the date.
    f.Root.write("src/docs/a.txt", "first a", kFirstTime);
    f.Root.write("src/docs/sub/b.txt", "b", kFirstTime);
    const int row = f.AddProfile({f.Source + "docs"});
    // Has to be set before the second backup, the run that replaces a.txt and keeps the old one.
    f.Store.UpdateProfileToken(row, "KeepVersions", "3650");
    f.Backup(row);
    // Differs from the first state in size (8 bytes against 7) as well as in time, so the change
    // shows whichever of the two is compared.
    f.Root.write("src/docs/a.txt", "second a", kSecondTime);
    f.Backup(row);
    const QString versions = f.Target + ".fernhold-versions/";
    const QStringList runs = QDir(versions).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    // The run folder's name carries its date, so renaming it moves the kept version to replacedAt
    // without waiting or changing the clock. The rename needs exactly one run folder, as otherwise
    // it would not be clear which one holds the version of a.txt.
    if (runs.size() == 1)
        QDir(versions).rename(runs[0], VersionFolderName(replacedAt));
    return row;
}

// Returns sorted paths relative to the folder, which must end with a slash: the prefix is cut by
// length, so without it each name would begin with one. Empty folders do not appear, and a missing
// folder gives an empty list.
QStringList filesBelow(const QString &folder)
{
    QStringList files;
    // Hidden and System entries are included so that leftovers such as dot files or a FIFO show up
    // in the comparisons too.
    QDirIterator it(folder, QDir::Files | QDir::Hidden | QDir::System,
                    QDirIterator::Subdirectories);
    while (it.hasNext())
        files.append(it.next().sliced(folder.size()));
    files.sort();
    return files;
}

// Builds one piece of metadata that a backup keeps into the source folder "src/docs" (piece
// names as the rows of metadataComesBackAsItWasBackedUp).
void buildMetadataPiece(const QString &piece, TestFolder &root)
{
    // QVERIFY and QCOMPARE leave only the function they stand in, so a failed step here marks the
    // test as failed but the caller still goes on. A piece name that matches no branch leaves just
    // an empty docs folder.
    const QString docs = root.makeFolder("src/docs");
    if (piece == "private folder (700)") {
        root.write("src/docs/private/key.txt", "k", kFirstTime);
        QVERIFY(setMode(docs + "private", 0700));
    } else if (piece == "sticky folder (1777)") {
        root.write("src/docs/shared/drop.txt", "d", kFirstTime);
        QVERIFY(setMode(docs + "shared", 01777));
    } else if (piece == "setuid and setgid files (4755, 2755)") {
        // The leading digit holds the special bits: 4 is setuid, 2 is setgid, and 1 in the sticky
        // branch above. The files are written first because the mode is set on an existing path.
        QVERIFY(setMode(root.write("src/docs/tool", "t", kFirstTime), 04755));
        QVERIFY(setMode(root.write("src/docs/group-tool", "g", kFirstTime), 02755));
    } else if (piece == "another owner (65534)") {
        const QString file = root.write("src/docs/theirs/file.txt", "f", kFirstTime);
        QVERIFY(setMode(file, 0640));
        // Numeric ids work without an account of that number on the machine. With -R both the
        // folder and the file change owner, and an empty result from the tool counts as success.
        QCOMPARE(runTool("chown", {"-R", "65534:65534", docs + "theirs"}), QString());
    } else if (piece == "extended attributes of a file and a folder") {
        const QString tagged = root.write("src/docs/tagged.txt", "t", kFirstTime);
        QVERIFY(setAttribute(tagged, "user.tag", "blue"));
        // Only root may set them, and keep them.
        QVERIFY(setAttribute(tagged, "trusted.origin", "lab"));
        root.write("src/docs/noted/inner.txt", "i", kFirstTime);
        QVERIFY(setAttribute(docs + "noted", "user.note", "kept"));
    } else if (piece == "access and default ACLs") {
        QCOMPARE(runTool("setfacl",
                         {"-m", "u:65534:r", root.write("src/docs/acl.txt", "a", kFirstTime)}),
                 QString());
        const QString folder = root.makeFolder("src/docs/acl-folder");
        // The d: entry is the default ACL, which only folders have and which new entries inherit;
        // the second entry is the folder's own access ACL. Both are needed to tell whether a
        // backup keeps the two kinds apart.
        QCOMPARE(runTool("setfacl", {"-m", "d:u:65534:rwx,u:65534:rx", folder}), QString());
        // Made after the default ACL: it inherits an access ACL of its own.
        root.write("src/docs/acl-folder/inherited.txt", "i", kFirstTime);
    } else if (piece == "hard links") {
        const QString first = root.write("src/docs/a.txt", "one file, two names", kFirstTime);
        // link() does not create parent folders, so sub must exist before b.txt becomes the second
        // name of a.txt's data.
        root.makeFolder("src/docs/sub");
        QVERIFY(::link(QFile::encodeName(first).constData(),
                       QFile::encodeName(docs + "sub/b.txt").constData()) == 0);
    } else if (piece == "sparse file") {
        QFile file(docs + "sparse.bin");
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("start");
        // Seeking past the end leaves a gap that is never written: 5 bytes at 0, 6 bytes at 4 MiB,
        // then a resize to 8 MiB. A file system with sparse files can store this as two holes, one
        // between the words and one after "middle".
        QVERIFY(file.seek(4 * kMiB));
        file.write("middle");
        QVERIFY(file.resize(8 * kMiB));
        // Closed before the time is set, because buffered data written later would change the
        // modification time again.
        file.close();
        QVERIFY(setModified(file.fileName(), kFirstTime));
    } else if (piece == "nested folders") {
        root.write("src/docs/old/older/oldest/x.txt", "x", kFirstTime);
    }
    // Every folder's time, deepest first, once nothing more changes in it.
    QStringList folders{docs};
    QDirIterator it(docs, QDir::Dirs | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
    while (it.hasNext())
        folders << it.next();
    // The number of slashes stands for depth: old/older has one more than old. Folders with equal
    // counts may come in any order, since setting one folder's time does not change another's.
    std::sort(folders.begin(), folders.end(),
              [](const QString &a, const QString &b) { return a.count('/') > b.count('/'); });
    // The slash count is also added as seconds, so old, old/older and old/older/oldest get times
    // one second apart and a restore that mixed up the levels would be noticed.
    for (const QString &folder : folders)
        QVERIFY(setModified(folder, kSecondTime.addSecs(folder.count('/'))));
}

} // namespace

// Qt Test calls the private slots in the order they are declared. A slot ending in _data fills a
// table, and the test of the same name then runs once for each row.
class TestRestoreRun : public QObject
{
    Q_OBJECT

private slots:
    // Runs once before the first test. Log and progress texts are compared word for word, so the
    // settings that shape them have to be the same for all tests.
    void initTestCase() { SetFormatSettings(TFormatSettings()); }

    void restoreToTheOriginalPlaceBringsBackContentAndTime();
    void aDateBringsBackWhatWasBackedUpThen_data();
    void aDateBringsBackWhatWasBackedUpThen();
    void aFileAtTheDestinationIsReplacedAsTheRequestSays_data();
    void aFileAtTheDestinationIsReplacedAsTheRequestSays();
    void aDryRunChangesNothing();
    void aDestinationThatChangedSinceThePlanIsLeftAlone_data();
    void aDestinationThatChangedSinceThePlanIsLeftAlone();
    void aFolderRestoresEveryFileBelowItToAnotherFolder_data();
    void aFolderRestoresEveryFileBelowItToAnotherFolder();
    void aStopKeepsWhatWasAtTheDestination();
    void aCopyThatIsNotWhatTheHistorySaysIsNotRestored_data();
    void aCopyThatIsNotWhatTheHistorySaysIsNotRestored();
    void aCopyReplacedAfterThePlanIsNotRestored();
    void theDestinationIsFollowedOnlyDownToTheItemsFolder_data();
    void theDestinationIsFollowedOnlyDownToTheItemsFolder();
    void metadataComesBackAsItWasBackedUp_data();
    void metadataComesBackAsItWasBackedUp();
};

// Covers the plainest case: the whole source folder is gone and everything returns to where it
// was, with the current content and not the kept version.
void TestRestoreRun::restoreToTheOriginalPlaceBringsBackContentAndTime()
{
    EngineFixture f;
    const int row = backedUpTwice(f, QDateTime::currentDateTime());
    QVERIFY(QDir(f.Source + "docs").removeRecursively());

    // An empty request names no paths, no other folder and no date, which stands for all files of
    // the profile, at their original places, from the latest copies.
    const auto report = f.Engine.Restore(row, {}, false);

    QCOMPARE(report.Result.Restored, 2);
    QCOMPARE(report.Result.Errors, 0);
    QCOMPARE(readBytes(f.Source + "docs/a.txt"), "second a");
    QCOMPARE(QFileInfo(f.Source + "docs/a.txt").lastModified(), kSecondTime);
    QCOMPARE(readBytes(f.Source + "docs/sub/b.txt"), "b");
    const QStringList log = f.LogMessages();
    // Looks for the restore's opening line first, so anything logged earlier does not matter. The
    // check that it was found is needed because indexOf gives -1 otherwise, and the five lines
    // compared would then start at the top of the log.
    const qsizetype start = log.indexOf("***** Restore Start (Profile: Profile 0) *****");
    QVERIFY(start >= 0);
    QCOMPARE(log.mid(start + 1, 5),
             QStringList(
                 {"***** Restore to: the original places    *****",
                  "Restore: " + f.Target + "docs/a.txt  ->  " + f.Source + "docs/a.txt",
                  "Restore: " + f.Target + "docs/sub/b.txt  ->  " + f.Source + "docs/sub/b.txt",
                  "Restored = 2,  Kept as they were = 0,  Error = 0", "***** Restore End *****"}));
    // The figures match 2 files and 9 bytes: 8 for "second a" and 1 for "b".
    QVERIFY(f.Front.ProgressCalls.contains("ProgressCopyDone Restore Done. 2 9 0"));
}

void TestRestoreRun::aDateBringsBackWhatWasBackedUpThen_data()
{
    QTest::addColumn<QDateTime>("at");
    QTest::addColumn<QByteArray>("content");
    // Must be the same moment the test passes to backedUpTwice, as the rows lie directly around
    // it.
    const QDateTime replaced(QDate(2020, 5, 1), QTime(12, 0, 0));
    // The kept version counts up to the second before the run that replaced it. From the run's own
    // time on, the newer content is what was backed up, so the boundary belongs to the new state.
    QTest::newRow("before the replacing run") << replaced.addSecs(-1) << QByteArray("first a");
    QTest::newRow("at the replacing run") << replaced << QByteArray("second a");
    QTest::newRow("today") << QDateTime::currentDateTime() << QByteArray("second a");
}

void TestRestoreRun::aDateBringsBackWhatWasBackedUpThen()
{
    QFETCH(QDateTime, at);
    QFETCH(QByteArray, content);
    EngineFixture f;
    const int row = backedUpTwice(f, QDateTime(QDate(2020, 5, 1), QTime(12, 0, 0)));
    // With nothing at the destination, the date alone decides what is restored and no overwrite
    // rule comes into play.
    QFile::remove(f.Source + "docs/a.txt");
    TRestoreRequest request;
    request.Paths = {f.Source + "docs/a.txt"};
    request.At = at;

    const auto report = f.Engine.Restore(row, request, false);

    QCOMPARE(report.Result.Restored, 1);
    QCOMPARE(readBytes(f.Source + "docs/a.txt"), content);
    // The time must belong to the version chosen: old content with the new time, or the reverse,
    // would be wrong.
    QCOMPARE(QFileInfo(f.Source + "docs/a.txt").lastModified(),
             content == "first a" ? kFirstTime : kSecondTime);
}

void TestRestoreRun::aFileAtTheDestinationIsReplacedAsTheRequestSays_data()
{
    QTest::addColumn<TRestoreOverwrite>("overwrite");
    QTest::addColumn<int>("destinationAgeInDays"); // against the copy; negative: newer
    QTest::addColumn<bool>("confirmed");
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<QString>("logged");
    const QByteArray kept = "at the destination";
    const QByteArray restored = "second a";
    // Each row pairs an overwrite rule with a destination three days older or newer than the copy.
    // Newer keeps a newer file unless the user confirmed, Never keeps even an older one, and
    // Always replaces even a newer one.
    QTest::newRow("newer, older file")
        << TRestoreOverwrite::Newer << 3 << false << restored << "Replace: ";
    QTest::newRow("newer, newer file") << TRestoreOverwrite::Newer << -3 << false << kept
                                       << "Not overwritten (newer than the copy): ";
    QTest::newRow("newer, newer file confirmed")
        << TRestoreOverwrite::Newer << -3 << true << restored << "Replace: ";
    QTest::newRow("never, older file")
        << TRestoreOverwrite::Never << 3 << false << kept << "Not overwritten (exists): ";
    QTest::newRow("always, newer file")
        << TRestoreOverwrite::Always << -3 << false << restored << "Replace: ";
}

void TestRestoreRun::aFileAtTheDestinationIsReplacedAsTheRequestSays()
{
    QFETCH(TRestoreOverwrite, overwrite);
    QFETCH(int, destinationAgeInDays);
    QFETCH(bool, confirmed);
    QFETCH(QByteArray, content);
    QFETCH(QString, logged);
    EngineFixture f;
    const int row = backedUpTwice(f, QDateTime::currentDateTime());
    // The age is subtracted from the copy's time: 3 gives 26 February 2014, older than the copy of
    // 1 March, and -3 gives 4 March, newer than it.
    const QString destination = f.Root.write("src/docs/a.txt", "at the destination",
                                             kSecondTime.addDays(-destinationAgeInDays));
    TRestoreRequest request;
    request.Paths = {destination};
    request.Overwrite = overwrite;
    // Only plans, so that the action can be changed before anything is written, the way a
    // confirmation does it.
    std::vector<TRestoreFile> plan = f.Engine.Restore(row, request, true).Plan;
    // The user agreed to replace the newer file, as the History window asks.
    if (confirmed && plan[0].Action == TRestoreFile::TAction::KeepNewer)
        plan[0].Action = TRestoreFile::TAction::Replace;

    const auto report = f.Engine.RestorePlan(row, request, plan);

    QCOMPARE(readBytes(destination), content);
    QCOMPARE(report.Plan.size(), size_t(1));
    // The same prefix is expected from the report's plan entry and, below, in exactly one log
    // line, so what the user sees and what is logged agree.
    QVERIFY2(RestoreFileText(report.Plan[0]).startsWith(logged),
             qPrintable(RestoreFileText(report.Plan[0])));
    QCOMPARE(f.LogMessages().filter(logged).size(), 1);
}

void TestRestoreRun::aDryRunChangesNothing()
{
    EngineFixture f;
    const int row = backedUpTwice(f, QDateTime::currentDateTime());
    QFile::remove(f.Source + "docs/a.txt");
    // Lists the whole test root, which holds the source, the target and the restore folder, so a
    // new or missing file in any of them shows. Names are compared, not contents.
    const QStringList before = filesBelow(f.Root.path() + '/');
    TRestoreRequest request;
    request.ToFolder = f.Root.folder("elsewhere");

    const auto report = f.Engine.Restore(row, request, true);

    QCOMPARE(report.Plan.size(), size_t(2));
    // Without named paths the full source path is rebuilt below the chosen folder. Dropping its
    // leading slash lets it be appended: a source of /x/src/ ends up as
    // elsewhere/x/src/docs/a.txt.
    QCOMPARE(RestoreFileText(report.Plan[0]), "Restore: " + f.Target + "docs/a.txt  ->  " +
                                                  request.ToFolder + f.Source.sliced(1) +
                                                  "docs/a.txt");
    QCOMPARE(filesBelow(f.Root.path() + '/'), before);
    QVERIFY(f.LogMessages().filter("Restore").isEmpty());
}

void TestRestoreRun::aDestinationThatChangedSinceThePlanIsLeftAlone_data()
{
    QTest::addColumn<bool>("thereWhenPlanned");
    QTest::addColumn<QByteArray>("writtenSince"); // empty: removed since
    // The three ways a destination can differ from its plan: a file where none was, another file
    // in place of the old one, and none where one was.
    QTest::newRow("appeared") << false << QByteArray("made since the plan");
    QTest::newRow("edited") << true << QByteArray("edited since the plan");
    QTest::newRow("removed") << true << QByteArray();
}

void TestRestoreRun::aDestinationThatChangedSinceThePlanIsLeftAlone()
{
    QFETCH(bool, thereWhenPlanned);
    QFETCH(QByteArray, writtenSince);
    EngineFixture f;
    const int row = backedUpTwice(f, QDateTime::currentDateTime());
    const QString destination = f.Source + "docs/a.txt";
    QFile::remove(destination);
    if (thereWhenPlanned)
        f.Root.write("src/docs/a.txt", "older", kFirstTime);
    TRestoreRequest request;
    // Names the folder, so the plan also holds sub/b.txt. That file stays as planned and shows
    // that one refused file does not end the restore.
    request.Paths = {f.Source + "docs"};
    // Always would replace any file whatever its age, so a refusal can only come from the
    // comparison with the plan.
    request.Overwrite = TRestoreOverwrite::Always;
    const std::vector<TRestoreFile> plan = f.Engine.Restore(row, request, true).Plan;
    // Removed in every row and written again only where writtenSince has content; the empty value
    // leaves the destination missing.
    QFile::remove(destination);
    if (!writtenSince.isEmpty())
        f.Root.write("src/docs/a.txt", writtenSince, kSecondTime.addDays(1));

    const auto report = f.Engine.RestorePlan(row, request, plan);

    // A file removed since the plan has to stay missing. The restore must neither overwrite the
    // new state nor bring back the old one.
    QCOMPARE(QFileInfo::exists(destination), !writtenSince.isEmpty());
    if (!writtenSince.isEmpty())
        QCOMPARE(readBytes(destination), writtenSince);
    QCOMPARE(report.Result.Errors, 1);
    QCOMPARE(report.Result.Restored, 1);
    QCOMPARE(readBytes(f.Source + "docs/sub/b.txt"), "b");
    // The filter text ends with a colon and a space, so the closing summary, which says "Error =
    // 1", is not picked up with it.
    QCOMPARE(f.LogMessages().filter(QStringLiteral("Error: ")),
             QStringList({"Error: " + f.Target + "docs/a.txt  ->  " + destination +
                          "   (Error = The destination changed since the restore was planned)"}));
}

void TestRestoreRun::aFolderRestoresEveryFileBelowItToAnotherFolder_data()
{
    QTest::addColumn<QString>("named"); // below src/
    QTest::addColumn<QStringList>("restored");
    // Restored paths start at the last name of the requested path: docs/sub gives sub/b.txt and
    // docs/a.txt gives a.txt alone. A final slash makes no difference.
    QTest::newRow("the item's folder") << "docs" << QStringList({"docs/a.txt", "docs/sub/b.txt"});
    QTest::newRow("with a final slash") << "docs/" << QStringList({"docs/a.txt", "docs/sub/b.txt"});
    QTest::newRow("a folder below it") << "docs/sub" << QStringList({"sub/b.txt"});
    QTest::newRow("a file") << "docs/a.txt" << QStringList({"a.txt"});
    // "docs/su" is the beginning of "docs/sub" as text but not a folder above b.txt, so a plain
    // prefix comparison would wrongly restore the file.
    QTest::newRow("a name that only begins alike") << "docs/su" << QStringList();
}

void TestRestoreRun::aFolderRestoresEveryFileBelowItToAnotherFolder()
{
    QFETCH(QString, named);
    QFETCH(QStringList, restored);
    EngineFixture f;
    const int row = backedUpTwice(f, QDateTime::currentDateTime());
    TRestoreRequest request;
    request.Paths = {f.Source + named};
    request.ToFolder = f.Root.folder("elsewhere");

    const auto report = f.Engine.Restore(row, request, false);

    QCOMPARE(report.Result.Restored, restored.size());
    QCOMPARE(filesBelow(request.ToFolder), restored);
    // The row that restores nothing has an empty list, on which last() must not be called.
    if (!restored.isEmpty())
        QCOMPARE(readBytes(request.ToFolder + restored.last()),
                 restored.last().endsWith("b.txt") ? "b" : "second a");
}

// A stop in the middle of a copy must leave the old destination whole, which is only possible if
// it is not overwritten before the new content is complete.
void TestRestoreRun::aStopKeepsWhatWasAtTheDestination()
{
    EngineFixture f;
    // Three chunks, so that the stop falls inside the copy.
    f.Root.write("src/docs/big.bin", QByteArray(3 * kMiB, 'n'));
    const int row = f.AddProfile({f.Source + "docs"});
    f.Backup(row);
    f.Root.write("src/docs/big.bin", "older", kFirstTime);
    // Set only after the backup, so that it is the restore that gets stopped. The first progress
    // report turns the flag on while the file is still being copied.
    f.Front.OnFileUpdate = [](qint64, qint64) { StopFlag = RunFlagOn; };

    const auto report = f.Engine.Restore(row, {}, false);

    QVERIFY(report.Result.Stopped);
    QCOMPARE(report.Result.Restored, 0);
    QCOMPARE(readBytes(f.Source + "docs/big.bin"), "older");
    // The destination must be the only file left below the source, so a partly written file under
    // another name would fail here, even a hidden one.
    QCOMPARE(filesBelow(f.Source), QStringList({"docs/big.bin"}));
    // The flag outlives this test. If the restore left it on, later tests would begin with a stop
    // already requested.
    QCOMPARE(StopFlag.load(), RunFlagOff);
}

void TestRestoreRun::aCopyThatIsNotWhatTheHistorySaysIsNotRestored_data()
{
    // What stands in the target in place of the copy of src/docs/a.txt (or of its version, or
    // of a folder above it), planted by whoever may write the target. "{target}", "{run}": the
    // target and its version folder's run.
    QTest::addColumn<QString>("planted");
    QTest::addColumn<bool>("version"); // restore as of before the run that replaced a.txt
    QTest::addColumn<QString>("reason");
    QTest::newRow("the copy a link to a file only root may read")
        << "{target}docs/a.txt -> secret" << false << "The copy is a link";
    // The planted "abc" has 3 bytes, while the history recorded the 8 bytes of "second a".
    QTest::newRow("the copy cut short") << "{target}docs/a.txt: 3 bytes" << false
                                        << "The copy's size differs from the history: 3 of 8 bytes";
    QTest::newRow("a FIFO in place of the copy")
        << "{target}docs/a.txt: FIFO" << false << "The copy is not a regular file";
    QTest::newRow("the copy's folder a link")
        << "{target}docs -> elsewhere" << false << "A symbolic link is in the way: {target}docs";
    QTest::newRow("the kept version a link")
        << "{run}/docs/a.txt -> secret" << true << "The copy is a link";
    QTest::newRow("the run folder of the kept version a link")
        << "{run} -> elsewhere" << true << "A symbolic link is in the way: {run}";
}

void TestRestoreRun::aCopyThatIsNotWhatTheHistorySaysIsNotRestored()
{
    QFETCH(QString, planted);
    QFETCH(bool, version);
    QFETCH(QString, reason);
    EngineFixture f;
    const QDateTime replacedAt(QDate(2020, 5, 1), QTime(12, 0, 0));
    const int row = backedUpTwice(f, replacedAt);
    const QString secret = f.Root.write("secret", "only root may read this");
    QVERIFY(QFile::setPermissions(secret, QFile::ReadOwner | QFile::WriteOwner));
    const QString elsewhere = f.Root.folder("elsewhere");
    // Same content as the real copy, so where docs is a link to this folder the size matches and
    // only the check for links can refuse the file.
    f.Root.write("elsewhere/a.txt", "second a");
    const QString run = f.Target + ".fernhold-versions/" + VersionFolderName(replacedAt);
    // The rows are built before the fixture and its paths exist, so they carry placeholders that
    // are filled in here. The text is taken by value because replace() changes it in place.
    const auto place = [&](QString text) {
        return text.replace("{target}", f.Target).replace("{run}", run);
    };
    // The path is whatever stands before the first " -> " or ": ". "{target}docs/a.txt: 3 bytes"
    // gives the copy's path, and the ending of the row's text then chooses what is planted there.
    const QString copy = place(planted.section(QRegularExpression("( -> |: )"), 0, 0));
    // The old entry has to go first, since neither link nor mkfifo replaces an existing one.
    // QFile::remove fails on a folder, and the second call then removes it with its contents.
    QVERIFY(QFile::remove(copy) || QDir(copy).removeRecursively());
    if (planted.endsWith(" bytes"))
        f.Root.write(copy.sliced(f.Root.path().size() + 1), "abc");
    else if (planted.endsWith("FIFO"))
        QCOMPARE(::mkfifo(QFile::encodeName(copy).constData(), 0600), 0);
    else
        QVERIFY(QFile::link(planted.endsWith("secret") ? secret : elsewhere, copy));
    QFile::remove(f.Source + "docs/a.txt");
    const QStringList elsewhereBefore = treeSnapshot(elsewhere);
    TRestoreRequest request;
    request.Paths = {f.Source + "docs/a.txt"};
    // One second before the replacing run the kept version is the one to restore, so the planted
    // version path is really read.
    if (version)
        request.At = replacedAt.addSecs(-1);

    const auto report = f.Engine.Restore(row, request, false);

    QCOMPARE(report.Result.Restored, 0);
    QCOMPARE(report.Result.Errors, 1);
    QVERIFY(!QFileInfo::exists(f.Source + "docs/a.txt"));
    QCOMPARE(report.Plan.size(), size_t(1));
    // The reason is kept in the plan entry as well as in the log, and names the actual path where
    // the row has a placeholder.
    QCOMPARE(report.Plan[0].Problem, place(reason));
    const QString line = "Error: " + report.Plan[0].Copy + "  ->  " + f.Source +
                         "docs/a.txt   (Error = " + place(reason) + ")";
    QCOMPARE(RestoreFileText(report.Plan[0]), line);
    QCOMPARE(f.LogMessages().filter("Error: "), QStringList({line}));
    // Restoring must not write through the planted link, so the folder it leads to has to look
    // exactly as before.
    QCOMPARE(treeSnapshot(elsewhere), elsewhereBefore);
}

void TestRestoreRun::aCopyReplacedAfterThePlanIsNotRestored()
{
    EngineFixture f;
    const int row = backedUpTwice(f, QDateTime::currentDateTime());
    const QString secret = f.Root.write("secret", "only root may read this");
    QFile::remove(f.Source + "docs/a.txt");
    TRestoreRequest request;
    request.Paths = {f.Source + "docs/a.txt"};
    // The History window plans, the user confirms, and only then does the restore read.
    const auto planned = f.Engine.Restore(row, request, true);
    QCOMPARE(planned.Plan.size(), size_t(1));
    // At planning time the copy is still the real file. This makes sure that the later refusal
    // comes from the restore itself and not from the plan.
    QCOMPARE(planned.Plan[0].Action, TRestoreFile::TAction::Restore);
    QVERIFY(QFile::remove(f.Target + "docs/a.txt"));
    QVERIFY(QFile::link(secret, f.Target + "docs/a.txt"));
    TEngineContext context{f.Store, f.History, f.Log, f.Front, f.Sleep};
    TRemoteCopies remotes;

    // Called directly with the earlier plan, whose entry still says Restore, so the link put there
    // since has to be noticed when the copy is read.
    const TRestoreResult result = RestoreFiles(context, "P", request, planned.Plan, remotes);

    QCOMPARE(result.Restored, 0);
    QCOMPARE(result.Errors, 1);
    QVERIFY(!QFileInfo::exists(f.Source + "docs/a.txt"));
    QCOMPARE(f.LogMessages().filter("Error: "),
             QStringList({"Error: " + f.Target + "docs/a.txt  ->  " + f.Source +
                          "docs/a.txt   (Error = The copy is a link)"}));
}

void TestRestoreRun::theDestinationIsFollowedOnlyDownToTheItemsFolder_data()
{
    // The item is "{via}docs", reached through a link "via" to the folder "real" that holds the
    // sources; after the backup a link to "elsewhere" is planted in place of a destination
    // folder. "{to}": restoring below the folder "restored".
    QTest::addColumn<QString>("toFolder");
    QTest::addColumn<QString>("plantedLink"); // empty: none
    QTest::addColumn<QString>("reason");      // empty: restored
    // A link on the way to the item's folder is part of the path the user chose and is followed.
    // One below that folder, or below the folder restored to, is refused, since it would lead
    // files out of the chosen place.
    QTest::newRow("at the original place, through the link to the item's folder")
        << QString() << QString() << QString();
    QTest::newRow("at the original place, a link below the item's folder")
        << QString() << "{via}docs/sub"
        << "A symbolic link is in the way: {via}docs/sub";
    QTest::newRow("below another folder, a link below it")
        << "{to}"
        << "{to}docs/sub"
        << "A symbolic link is in the way: {to}docs/sub";
}

void TestRestoreRun::theDestinationIsFollowedOnlyDownToTheItemsFolder()
{
    QFETCH(QString, toFolder);
    QFETCH(QString, plantedLink);
    QFETCH(QString, reason);
    EngineFixture f;
    const QString via = f.Root.file("via") + "/";
    // The folder is made first so that the link leads somewhere, and the final slash is cut off
    // because a link's own name cannot end with one.
    QVERIFY(QFile::link(f.Root.makeFolder("real"), via.chopped(1)));
    f.Root.write("real/docs/sub/b.txt", "b", kFirstTime);
    const int row = f.AddProfile({via + "docs"});
    QCOMPARE(f.Backup(row).Result.Errors, 0);
    // Takes away sub with b.txt but leaves docs, so that there is something to restore and the
    // name sub is free for the planted link.
    QVERIFY(QDir(f.Root.folder("real/docs/sub")).removeRecursively());
    const QString elsewhere = f.Root.makeFolder("elsewhere");
    const QString to = f.Root.makeFolder("restored");
    const auto place = [&](QString text) { return text.replace("{via}", via).replace("{to}", to); };
    if (!plantedLink.isEmpty()) {
        // The link needs an existing parent: below "restored" the folder docs is not there yet,
        // while at the original place it already is and mkpath simply succeeds.
        QVERIFY(QDir().mkpath(FolderPart(place(plantedLink))));
        QVERIFY(QFile::link(elsewhere, place(plantedLink)));
    }
    TRestoreRequest request;
    request.Paths = {via + "docs"};
    request.ToFolder = place(toFolder);

    const auto report = f.Engine.Restore(row, request, false);

    // Checked in each row before the counts: nothing may arrive in the folder the planted link
    // leads to.
    QCOMPARE(folderEntries(elsewhere), QStringList());
    QCOMPARE(report.Result.Restored, reason.isEmpty() ? 1 : 0);
    const QString destination = (toFolder.isEmpty() ? via : to) + "docs/sub/b.txt";
    if (reason.isEmpty())
        QCOMPARE(readBytes(destination), "b");
    else
        QCOMPARE(f.LogMessages().filter("Error: "),
                 QStringList({"Error: " + f.Target + "docs/sub/b.txt  ->  " + destination +
                              "   (Error = " + place(reason) + ")"}));
}

void TestRestoreRun::metadataComesBackAsItWasBackedUp_data()
{
    QTest::addColumn<QString>("piece");
    // What the source shows of the piece, so that a file system that could not make it is not
    // taken for a backup that kept it.
    QTest::addColumn<QString>("shown");
    // Modes are octal and include the file type: 40700 is a folder (40000) with mode 0700, and
    // 104755 a regular file (100000) with mode 4755.
    QTest::newRow("private folder (700)") << "private folder (700)"
                                          << "private mode 40700";
    QTest::newRow("sticky folder (1777)") << "sticky folder (1777)"
                                          << "shared mode 41777";
    QTest::newRow("setuid and setgid files (4755, 2755)") << "setuid and setgid files (4755, 2755)"
                                                          << "tool mode 104755";
    QTest::newRow("another owner (65534)") << "another owner (65534)"
                                           << "theirs/file.txt mode 100640 owner 65534:65534";
    QTest::newRow("extended attributes of a file and a folder")
        << "extended attributes of a file and a folder"
        << "attributes trusted.origin=";
    QTest::newRow("access and default ACLs") << "access and default ACLs"
                                             << "system.posix_acl_default=";
    QTest::newRow("hard links") << "hard links"
                                << "sub/b.txt mode 100644";
    QTest::newRow("sparse file") << "sparse file"
                                 << " holes";
    QTest::newRow("nested folders") << "nested folders"
                                    << "old/older/oldest mode 40755";
}

void TestRestoreRun::metadataComesBackAsItWasBackedUp()
{
    QFETCH(QString, piece);
    QFETCH(QString, shown);
    if (::geteuid() != 0)
        QSKIP("needs root: only root keeps owners and trusted attributes as they are");
    EngineFixture f;
    buildMetadataPiece(piece, f.Root);
    // Taken before the backup, so it describes the source as it was built. The check that follows
    // stops the test if the file system did not store the piece.
    const QStringList source = metadataSnapshot(f.Source + "docs/");
    QVERIFY2(source.join('\n').contains(shown), qPrintable(source.join('\n')));
    const int row = f.AddProfile({f.Source + "docs"});

    const auto backup = f.Backup(row);
    const QString restored = f.Root.makeFolder("restored");
    TRestoreRequest request;
    request.Paths = {f.Source + "docs"};
    request.ToFolder = restored;
    const auto restore = f.Engine.Restore(row, request, false);

    QCOMPARE(backup.Result.Errors, 0);
    // Checks the target on its own as well, so that a loss can be traced to the backup or to the
    // restore.
    QCOMPARE(metadataSnapshot(f.Target + "docs/"), source);
    QCOMPARE(restore.Result.Errors, 0);
    // Here both sides are read with a second argument of false. The earlier snapshot was taken
    // without it, so the source is read again.
    QCOMPARE(metadataSnapshot(restored + "docs/", false),
             metadataSnapshot(f.Source + "docs/", false));
    // The log covers the backup and the restore, and neither may report a piece of metadata it
    // could not carry over.
    QCOMPARE(f.LogMessages().filter("Not kept"), QStringList());
}

// Runs the tests without a GUI application, so no display is needed. The moc file is included
// below because the Q_OBJECT class is defined in this source file and not in a header.
QTEST_GUILESS_MAIN(TestRestoreRun)
#include "tst_restorerun.moc"
