/*
 * Checks how the engine decides whether a file found in the source must be copied. Some cases ask
 * the plain functions NeedsCopy and SameDateText; the others build a decision object, tell it with
 * SetItem which source folder maps to which target folder, and hand it found files through Decide.
 * The answer can come from the history, from what the search already read about the target, or
 * from a look-up in the target, and files taken end up in a work list. Files met while the history
 * is still being read may wait, so DecidePending must follow the last Decide. The found entries
 * are made by hand and mostly need no source file on disk.
 */
#include "core/DateText.h"
#include "core/FormatSettings.h"
#include "engine/NewFileDecision.h"
#include "search/FileSearchers.h"
#include "support/EngineFixture.h"

#include <QDir>
#include <QFile>
#include <QTest>
#include <optional>

namespace
{

const QDateTime kSourceTime(QDate(2013, 9, 20), QTime(10, 11, 12));

// Stands in for a result of the search, so size and time can be chosen freely. Its counterpart is
// left unset, which makes the decision look the target up itself unless a test fills it in.
TSearchRec foundEntry(const QString &name, qint64 size, const QDateTime &time)
{
    TSearchRec rec;
    rec.Name = name;
    rec.Attr = faArchive;
    rec.Size = size;
    rec.TimeMs = time.toMSecsSinceEpoch();
    return rec;
}

// One line of a history file: source file, backup date, target folder, size and file date, each
// closed by a bar. Size and date are passed as text so that a row can give an empty date.
QString historyRecord(const QString &file, const QString &targetDir, const QString &size,
                      const QString &date)
{
    return file + "|2013-01-01|" + targetDir + "|" + size + "|" + date + "|";
}

// The answers of the local folder `root`, counting the look-ups of single files; not read along.
class CountingTargets : public TTargetLookup
{
public:
    explicit CountingTargets(const QString &root) : m_local(root) {}
    int FileLookUps = 0;
    bool Exists(const QString &target) override
    {
        // Both questions about a single file raise the same counter, so a test sees the total
        // whichever of them the conflict option leads to.
        ++FileLookUps;
        return m_local.Exists(target);
    }
    bool RegularFileSizeAndTime(const QString &target, qint64 &size, TFileTime &time) override
    {
        ++FileLookUps;
        return m_local.RegularFileSizeAndTime(target, size, time);
    }
    // Not counted: one question about a folder is what may spare the look-ups of its files, and
    // the tests must tell the two apart.
    bool FolderMissing(const QString &folder) override { return m_local.FolderMissing(folder); }

private:
    TLocalTargets m_local;
};

// A decision that compares with the target through `targets`, over the fixture's items and an
// empty, open history.
std::optional<TNewFileDecision> comparingDecision(EngineFixture &f, int option,
                                                  TTargetLookup &targets)
{
    const int row = f.Store.AddProfile("P", QString());
    // QVERIFY cannot be used in a function that returns a value, so a failure is handed back as an
    // empty optional, which each caller checks.
    if (!f.History.OpenHistory(row) || !f.History.IsOpen())
        return std::nullopt;
    std::optional<TNewFileDecision> decision;
    decision.emplace(f.History, f.Log, TFileConflict(option), false, false, false, targets);
    // Maps the whole source onto the whole target: a file found in docs/ below the source is
    // compared with docs/ below the target.
    decision->SetItem(f.Source, f.Target, false);
    return decision;
}

} // namespace

class TestNewFileDecision : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { SetFormatSettings(TFormatSettings()); }

    void conflictOptionDecides_data();
    void conflictOptionDecides();
    void sourceThatIsItsOwnTargetIsNeverTaken();
    void sameDateText_data();
    void sameDateText();
    void historyShortcut_data();
    void historyShortcut();
    void fileLeftAloneIsRecordedAsTheCopyTheTargetKeeps();
    void filesFoundWhileTheHistoryIsReadAreDecidedInOrder();
    void filesOfAMissingTargetFolderAreNotLookedUpEach_data();
    void filesOfAMissingTargetFolderAreNotLookedUpEach();
    void filesAfterTheCopiedOnesStayInTheWorkList();
    void targetsReadAlongAnswerWithoutLookUps_data();
    void targetsReadAlongAnswerWithoutLookUps();
    void targetsAreReadAlongOnlyWhereLookedUpOneByOne();
    void aLinkPlantedInTheTargetNeverAnswersForTheCopy_data();
    void aLinkPlantedInTheTargetNeverAnswersForTheCopy();
};

void TestNewFileDecision::conflictOptionDecides_data()
{
    QTest::addColumn<int>("option");
    QTest::addColumn<QByteArray>("target");  // empty: no target file
    QTest::addColumn<qint64>("targetAgeMs"); // how much older the target's time is
    QTest::addColumn<bool>("taken");
    QTest::addColumn<qint64>("spaceNeeded");

    // The source is always 10 bytes. An update needs the difference to the old copy, so a target
    // of 10 gives 0 and one of 12 gives -2, while overwrite counts the full 10 even with an equal
    // copy there.
    const QByteArray same(10, 's');
    QTest::newRow("skip, no target")
        << int(fcSkip) << QByteArray() << qint64(0) << true << qint64(10);
    QTest::newRow("skip, target present")
        << int(fcSkip) << same << qint64(86400000) << false << qint64(0);
    QTest::newRow("overwrite, same file")
        << int(fcOverwrite) << same << qint64(0) << true << qint64(10);
    QTest::newRow("update, no target")
        << int(fcUpdate) << QByteArray() << qint64(0) << true << qint64(10);
    // Times less than 5 seconds apart count as equal: 4900 ms leaves the file alone, 5000 ms takes
    // it.
    QTest::newRow("update, 4.9 s apart")
        << int(fcUpdate) << same << qint64(4900) << false << qint64(0);
    QTest::newRow("update, 5.0 s apart")
        << int(fcUpdate) << same << qint64(5000) << true << qint64(0);
    // The difference counts in both directions, so a source older than its copy is taken as well.
    QTest::newRow("update, source older by a day")
        << int(fcUpdate) << same << qint64(-86400000) << true << qint64(0);
    QTest::newRow("update, target larger")
        << int(fcUpdate) << QByteArray(12, 't') << qint64(0) << true << qint64(-2);
    // A value outside the known options takes nothing, even though no target exists.
    QTest::newRow("unknown option") << 7 << QByteArray() << qint64(0) << false << qint64(0);
}

void TestNewFileDecision::conflictOptionDecides()
{
    QFETCH(int, option);
    QFETCH(QByteArray, target);
    QFETCH(qint64, targetAgeMs);
    QFETCH(bool, taken);
    QFETCH(qint64, spaceNeeded);

    TestFolder folder;
    const QString source = folder.write("src/a.txt", QByteArray(10, 's'), kSourceTime);
    const QString targetPath = folder.file("target/a.txt");
    if (!target.isEmpty())
        folder.write("target/a.txt", target, kSourceTime.addMSecs(-targetAgeMs));

    // Starts at a value no row expects, so the check at the end proves that NeedsCopy sets the
    // space in every case, also when it declines the file.
    qint64 space = 99;
    TLocalTargets targets(folder.path() + '/');
    QCOMPARE(NeedsCopy(source, targetPath, TFileConflict(option),
                       foundEntry("a.txt", 10, kSourceTime), space, targets),
             taken);
    QCOMPARE(space, spaceNeeded);
}

void TestNewFileDecision::sourceThatIsItsOwnTargetIsNeverTaken()
{
    TestFolder folder;
    const QString source = folder.write("A.txt", "a");
    qint64 space = 99;
    TLocalTargets targets(folder.path() + '/');
    // Overwrite would otherwise take any file; when source and target are the same path it must
    // still decline, or the file would be written over itself.
    QVERIFY(!NeedsCopy(source, source, fcOverwrite, foundEntry("A.txt", 1, {}), space, targets));
    QCOMPARE(space, 0);
    // Another letter case is another file.
    QVERIFY(NeedsCopy(source, folder.file("a.TXT"), fcOverwrite, foundEntry("A.txt", 1, {}), space,
                      targets));
    QCOMPARE(space, 1);
}

// Two texts are the same when they lie less than 5 seconds apart, in either direction. Both must
// be full dates with a time in the expected form; other text never matches.
void TestNewFileDecision::sameDateText_data()
{
    QTest::addColumn<QString>("a");
    QTest::addColumn<QString>("b");
    QTest::addColumn<bool>("same");

    QTest::newRow("equal") << "2013-09-20 10:11:12"
                           << "2013-09-20 10:11:12" << true;
    QTest::newRow("4 s later") << "2013-09-20 10:11:12"
                               << "2013-09-20 10:11:16" << true;
    QTest::newRow("5 s earlier") << "2013-09-20 10:11:12"
                                 << "2013-09-20 10:11:07" << false;
    // The gap is 3 seconds although the day differs, so the texts have to be compared as moments
    // and not part by part.
    QTest::newRow("across midnight") << "2013-09-20 23:59:58"
                                     << "2013-09-21 00:00:01" << true;
    QTest::newRow("date only") << "2013-09-20"
                               << "2013-09-20 00:00:00" << false;
    // Even identical texts are not the same when they are not in the expected form. The file then
    // counts as changed, which costs a copy but misses none.
    QTest::newRow("hand-edited") << "20.09.2013 10:11:12"
                                 << "20.09.2013 10:11:12" << false;
}

void TestNewFileDecision::sameDateText()
{
    QFETCH(QString, a);
    QFETCH(QString, b);
    QFETCH(bool, same);
    QCOMPARE(SameDateText(a, b), same);
}

void TestNewFileDecision::historyShortcut_data()
{
    QTest::addColumn<bool>("sameTargetDir");
    QTest::addColumn<QString>("recordedSize");
    QTest::addColumn<QString>("recordedDate");
    QTest::addColumn<bool>("taken");

    // The target file does not exist: only the history can call the file unchanged.
    QTest::newRow("matching record") << true << "10"
                                     << "2013-09-20 10:11:14" << false;
    // A copy recorded for another folder says nothing about this one, so the file is taken
    // although size and date match exactly.
    QTest::newRow("other target folder") << false << "10"
                                         << "2013-09-20 10:11:12" << true;
    QTest::newRow("other size") << true << "11"
                                << "2013-09-20 10:11:12" << true;
    QTest::newRow("date 5 s off") << true << "10"
                                  << "2013-09-20 10:11:17" << true;
    // A record without FileDate falls back to midnight of its BackupDate.
    QTest::newRow("no date, source not at midnight") << true << "10"
                                                     << "" << true;
}

void TestNewFileDecision::historyShortcut()
{
    QFETCH(bool, sameTargetDir);
    QFETCH(QString, recordedSize);
    QFETCH(QString, recordedDate);
    QFETCH(bool, taken);

    EngineFixture f;
    const QString source = f.Root.write("src/docs/a.txt", QByteArray(10, 's'), kSourceTime);
    const int row = f.Store.AddProfile("P", QString());
    const QString targetDir = f.Target + "docs/";
    // The history has to be on disk before OpenHistory reads it. When the row asks for another
    // folder, the record names the target's root in place of docs/.
    f.Root.write("prog/Data/Hist-0001.txt",
                 utf16File({historyRecord(source, sameTargetDir ? targetDir : f.Target,
                                          recordedSize, recordedDate)}));
    QVERIFY(f.History.OpenHistory(row));
    QVERIFY(f.History.IsOpen()); // read in full: every file is decided at once
    TLocalTargets lookups(f.Target);
    // The first flag turns the history check on; the helper comparingDecision passes false there,
    // which leaves only the comparison with the target.
    TNewFileDecision decision(f.History, f.Log, fcUpdate, true, false, false, lookups);
    decision.SetItem(f.Source + "docs/", targetDir, false);
    TWorkList work;

    // With no target file on disk, a file the history does not vouch for is always taken, so a
    // refusal can only come from the record.
    QCOMPARE(decision.Decide(f.Source + "docs/", foundEntry("a.txt", 10, kSourceTime), work),
             taken);
    QCOMPARE(work.size(), size_t(taken ? 1 : 0));
}

void TestNewFileDecision::fileLeftAloneIsRecordedAsTheCopyTheTargetKeeps()
{
    EngineFixture f;
    f.Root.write("src/docs/a.txt", QByteArray(10, 's'), kSourceTime);
    // This copy is 13 bytes against the source's 10 and a day older, so the record below shows
    // which of the two it was taken from.
    f.Root.write("target/docs/a.txt", "an older copy", kSourceTime.addDays(-1));
    const int row = f.Store.AddProfile("P", QString());
    QVERIFY(f.History.OpenHistory(row));
    QVERIFY(f.History.IsOpen()); // read in full: every file is decided at once
    TLocalTargets lookups(f.Target);
    TNewFileDecision decision(f.History, f.Log, fcSkip, true, false, false, lookups);
    decision.SetItem(f.Source + "docs/", f.Target + "docs/", false);
    TWorkList work;

    QVERIFY(!decision.Decide(f.Source + "docs/", foundEntry("a.txt", 10, kSourceTime), work));

    THistoryEntry entry;
    // The history began empty, so this entry can only have been added by Decide when it left the
    // file alone. It is found under the source path.
    QVERIFY(f.History.FindHistory(f.Source + "docs/a.txt", entry));
    QCOMPARE(entry.TargetDir, f.Target + "docs/");
    // Skip keeps the older copy, so its size and time are what the backup holds.
    QCOMPARE(entry.FileSize, "13");
    QCOMPARE(entry.FileDate, "2013-09-19 10:11:12");
    // The total counts every file decided on; the count of new files leaves out the one that was
    // skipped.
    QCOMPARE(decision.Totals().TotalFile, 1);
    QCOMPARE(decision.Totals().NewFileCount, 0);
}

void TestNewFileDecision::filesFoundWhileTheHistoryIsReadAreDecidedInOrder()
{
    EngineFixture f;
    const int row = f.Store.AddProfile("P", QString());
    const QString targetDir = f.Target + "docs/";
    // A history long enough to be still reading when the first files are found.
    QStringList records;
    for (int i = 0; i < 100000; ++i)
        records << historyRecord(QStringLiteral("/elsewhere/file%1.txt").arg(i), "/t/", "1",
                                 "2013-01-01 00:00:00");
    // The records that matter come last, behind the 100000 others, so they are probably not read
    // yet when the first files are found.
    for (const char *name : {"a.txt", "c.txt"})
        records << historyRecord(f.Source + "docs/" + name, targetDir, "10",
                                 DateTimeText(kSourceTime));
    f.Root.write("prog/Data/Hist-0001.txt", utf16File(records));
    QVERIFY(f.History.OpenHistory(row));
    TLocalTargets lookups(f.Target);
    TNewFileDecision decision(f.History, f.Log, fcUpdate, true, false, false, lookups);
    decision.SetItem(f.Source + "docs/", targetDir, false);
    TWorkList work;

    // The returned answers are ignored because a file may still be waiting for the history. Only
    // after DecidePending does the work list hold the outcome.
    for (const char *name : {"a.txt", "b.txt", "c.txt", "d.txt"})
        decision.Decide(f.Source + "docs/", foundEntry(name, 10, kSourceTime), work);
    decision.DecidePending(work);

    QStringList taken, targets;
    for (size_t i = 0; i < work.size(); ++i) {
        taken << work[i].Source();
        targets << work[i].Target();
    }
    // a.txt and c.txt match their records and drop out. The other two must keep the order in which
    // they were found, even if some were decided late.
    QCOMPARE(taken, (QStringList{f.Source + "docs/b.txt", f.Source + "docs/d.txt"}));
    QCOMPARE(targets, (QStringList{targetDir + "b.txt", targetDir + "d.txt"}));
    QCOMPARE(decision.Totals().TotalFile, 4);
    QCOMPARE(decision.Totals().NewFileCount, 2);
}

void TestNewFileDecision::filesOfAMissingTargetFolderAreNotLookedUpEach_data()
{
    QTest::addColumn<int>("option");
    QTest::addColumn<QString>("inTheWay");
    QTest::addColumn<int>("lookUps");
    QTest::newRow("update, folder missing") << int(fcUpdate) << QString() << 0;
    QTest::newRow("skip, folder missing") << int(fcSkip) << QString() << 0;
    // A plain file named docs means that no folder is there, so the files below it count as
    // missing without being looked up.
    QTest::newRow("update, a file in the folder's place") << int(fcUpdate) << "docs" << 0;
    // The other file only serves to make the folder exist; each of the three files then has to be
    // looked up, 3 in all.
    QTest::newRow("update, folder there") << int(fcUpdate) << "docs/other.txt" << 3;
}

void TestNewFileDecision::filesOfAMissingTargetFolderAreNotLookedUpEach()
{
    QFETCH(int, option);
    QFETCH(QString, inTheWay);
    QFETCH(int, lookUps);
    EngineFixture f;
    if (!inTheWay.isEmpty())
        f.Root.write("target/" + inTheWay, "x");
    CountingTargets targets(f.Target);
    std::optional<TNewFileDecision> decision = comparingDecision(f, option, targets);
    QVERIFY(decision);
    TWorkList work;

    for (const char *name : {"a.txt", "b.txt", "c.txt"})
        QVERIFY(decision->Decide(f.Source + "docs/", foundEntry(name, 10, kSourceTime), work));

    QCOMPARE(targets.FileLookUps, lookUps);
    // Every row takes all three files and marks them as seen missing, so only the number of
    // look-ups differs. The space adds up to 3 x 10 = 30 bytes.
    QCOMPARE(work.size(), size_t(3));
    for (size_t i = 0; i < work.size(); ++i)
        QVERIFY(work[i].TargetSeenMissing);
    QCOMPARE(decision->Totals().NewNeedSize, 30);
}

void TestNewFileDecision::filesAfterTheCopiedOnesStayInTheWorkList()
{
    // More files than the list keeps in one block, from several folders.
    EngineFixture f;
    TLocalTargets lookups(f.Target);
    TNewFileDecision decision(f.History, f.Log, fcOverwrite, false, false, false, lookups);
    decision.SetItem(f.Source, f.Target, false);
    TWorkList work;
    const int files = 10000;
    // Changes the folder every 3000 files, giving d0 to d3, so paths are checked across folder
    // changes as well. File 8500 lies in d2 and file 9999 in d3.
    auto folderOf = [&](int i) { return f.Source + QStringLiteral("d%1/").arg(i / 3000); };
    for (int i = 0; i < files; ++i)
        QVERIFY(decision.Decide(folderOf(i),
                                foundEntry(QStringLiteral("f%1").arg(i), i, kSourceTime), work));
    QCOMPARE(work.size(), size_t(files));
    // Gives up the items before index 8500. The later ones keep their index, so a loop that copies
    // can release as it goes without renumbering.
    work.ReleaseBefore(8500);
    for (int i = 8500; i < files; ++i) {
        QCOMPARE(work[size_t(i)].Source(), folderOf(i) + QStringLiteral("f%1").arg(i));
        // Each file's size was set to its own number, so an item that slipped by one place would
        // show here.
        QCOMPARE(work[size_t(i)].Size, i);
    }
    QCOMPARE(work.back().Target(), f.Target + QStringLiteral("d3/f%1").arg(files - 1));
}

void TestNewFileDecision::targetsReadAlongAnswerWithoutLookUps_data()
{
    QTest::addColumn<int>("option");
    QTest::addColumn<int>("kind");
    QTest::addColumn<qint64>("targetSize");
    QTest::addColumn<bool>("taken");
    QTest::addColumn<bool>("seenMissing");
    QTest::newRow("update, nothing there")
        << int(fcUpdate) << int(TPathState::Nothing) << qint64(0) << true << true;
    QTest::newRow("update, the same file")
        << int(fcUpdate) << int(TPathState::RegularFile) << qint64(10) << false << false;
    QTest::newRow("update, another size")
        << int(fcUpdate) << int(TPathState::RegularFile) << qint64(12) << true << false;
    // A folder is no regular file to compare with, so an update takes the source and marks the
    // target file as missing.
    QTest::newRow("update, a folder in the way")
        << int(fcUpdate) << int(TPathState::Folder) << qint64(0) << true << true;
    QTest::newRow("skip, nothing there")
        << int(fcSkip) << int(TPathState::Nothing) << qint64(0) << true << true;
    // Skip asks only whether something is there, of whatever kind, and so leaves the source alone.
    QTest::newRow("skip, something there")
        << int(fcSkip) << int(TPathState::Other) << qint64(0) << false << false;
}

void TestNewFileDecision::targetsReadAlongAnswerWithoutLookUps()
{
    QFETCH(int, option);
    QFETCH(int, kind);
    QFETCH(qint64, targetSize);
    QFETCH(bool, taken);
    QFETCH(bool, seenMissing);
    EngineFixture f;
    // The target on disk says otherwise: only what was read along may answer.
    f.Root.write("target/docs/a.txt", "on the disk", kSourceTime.addDays(-1));
    CountingTargets targets(f.Target);
    std::optional<TNewFileDecision> decision = comparingDecision(f, option, targets);
    QVERIFY(decision);
    TWorkList work;
    TSearchRec rec = foundEntry("a.txt", 10, kSourceTime);
    // Takes the place of what the search would have read. The time equals the source's, so for a
    // regular file only the size decides between taken and not.
    rec.Counterpart =
        TPathState{TPathState::TKind(kind), targetSize, kSourceTime.toMSecsSinceEpoch()};

    QCOMPARE(decision->Decide(f.Source + "docs/", rec, work), taken);
    // The file on disk has another size and time, so falling back to it would change the answer of
    // some rows; the counter rules it out for all of them.
    QCOMPARE(targets.FileLookUps, 0);
    QCOMPARE(work.size(), size_t(taken ? 1 : 0));
    if (taken)
        QCOMPARE(work[0].TargetSeenMissing, seenMissing);
}

void TestNewFileDecision::targetsAreReadAlongOnlyWhereLookedUpOneByOne()
{
    EngineFixture f;
    // Gives the folder to read along for docs/sub/ as text, or "none" if the decision wants no
    // reading along. A root other than the target would appear in the text and fail the
    // comparison.
    const auto readAlong = [&](TFileConflict option, bool checkInHist, TTargetLookup &targets) {
        TNewFileDecision decision(f.History, f.Log, option, checkInHist, false, false, targets);
        decision.SetItem(f.Source, f.Target, false);
        const TCounterpartFolder targetFolderOf = decision.TargetFoldersToReadAlong();
        if (!targetFolderOf)
            return QStringLiteral("none");
        const TFolderBelow folder = targetFolderOf(f.Source + "docs/sub/");
        return folder.Root == f.Target ? folder.Relative : "root " + folder.Root;
    };
    CountingTargets remote(f.Target);
    TLocalTargets local(f.Target);
    QCOMPARE(readAlong(fcUpdate, false, local), "docs/sub/");
    QCOMPARE(readAlong(fcSkip, false, local), "docs/sub/");
    // Reading along is wanted only if each file would be looked up anyway. A history check may
    // answer first, and overwrite does not compare with the target.
    QCOMPARE(readAlong(fcUpdate, true, local), "none");
    QCOMPARE(readAlong(fcOverwrite, false, local), "none");
    // Same option as the first case, but this look-up class does not offer reading along, so the
    // files stay with single look-ups.
    QCOMPARE(readAlong(fcUpdate, false, remote), "none");
}

void TestNewFileDecision::aLinkPlantedInTheTargetNeverAnswersForTheCopy_data()
{
    QTest::addColumn<QString>("link"); // below the target
    QTest::addColumn<bool>("readAlong");
    QTest::newRow("folder link, looked up") << "docs" << false;
    QTest::newRow("file link, looked up") << "docs/a.txt" << false;
    QTest::newRow("folder link, read along") << "docs" << true;
    QTest::newRow("file link, read along") << "docs/a.txt" << true;
}

void TestNewFileDecision::aLinkPlantedInTheTargetNeverAnswersForTheCopy()
{
    QFETCH(QString, link);
    QFETCH(bool, readAlong);
    EngineFixture f;
    // Elsewhere, a file just like the source: followed, the link would make it look backed up.
    f.Root.write("elsewhere/docs/a.txt", QByteArray(10, 's'), kSourceTime);
    f.Root.makeFolder("target/docs");
    // For the folder rows this clears the empty docs folder so that the link can take its name.
    // For the file rows there is nothing to remove, so the result is not checked.
    QDir(f.Target).rmdir(link);
    QVERIFY(QFile::link(f.Root.file("elsewhere/" + link), f.Target + link));
    CountingTargets targets(f.Target);
    std::optional<TNewFileDecision> decision = comparingDecision(f, fcUpdate, targets);
    QVERIFY(decision);
    TSearchRec rec = foundEntry("a.txt", 10, kSourceTime);
    // As the search reads it along.
    if (readAlong)
        rec.Counterpart = TFolderLookup(TFolderBelow{f.Target, "docs/"}).StateOf("a.txt");
    TWorkList work;

    // Size and time behind the link equal the source's, so an answer that followed it would
    // decline the file. Being taken proves that the link was not followed.
    QVERIFY(decision->Decide(f.Source + "docs/", rec, work));
    QCOMPARE(work.size(), size_t(1));
    // Without reading along the file costs one look-up, also when docs itself is the link; what
    // was read along needs none.
    QCOMPARE(targets.FileLookUps, readAlong ? 0 : 1);
}

QTEST_GUILESS_MAIN(TestNewFileDecision)
#include "tst_newfiledecision.moc"
