/*
 * Checks how a profile's history is loaded, looked up, changed and saved, and how
 * BackgroundHistory switches between profiles. A test typically writes a small UTF-16 history
 * file, loads it into a HistoryStore, adds or updates records in memory and compares the rows or
 * the saved bytes. Nothing reaches the disk before SaveList(), and today's date has to be set
 * first where new records are to carry it. Records are found by their exact path but sorted
 * without regard to letter case, and untouched lines must survive a save unchanged.
 */
#include "core/DataStore.h"
#include "core/FormatSettings.h"
#include "core/Tokens.h"
#include "core/platform/FileNames.h"
#include "history/BackgroundHistory.h"
#include "history/HistoryStore.h"
#include "support/TestFiles.h"

#include <QFileInfo>
#include <QTest>

namespace
{

const QDate kToday(2013, 9, 23);

QByteArray historyFile(const QStringList &records)
{
    return utf16File(records);
}

// The rows come in the order of the table, which the tests use to check sorting without saving.
QStringList linesOf(const HistoryStore &history)
{
    QStringList lines;
    for (int row = 0; row < history.Count(); ++row)
        lines << history.Line(row);
    return lines;
}

} // namespace

class HistoryStoreTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { SetFormatSettings(TFormatSettings()); }

    void neverBackedUpProfileHasAnEmptyHistory()
    {
        TestFolder folder;
        HistoryStore history;
        history.LoadList(folder.file("Hist-0001.txt"));
        THistoryEntry entry;
        QVERIFY(!history.FindHistory("/a.txt", entry));
        // The start values are impossible results, so the zeros below must come from the call.
        qint64 count = -1, size = -1;
        history.CountBackupedList(count, size);
        QCOMPARE(count, 0);
        QCOMPARE(size, 0);
    }

    void rewritesTheRecordOfTheSameKeyInPlace()
    {
        TestFolder folder;
        // The blanks around the second date are there to show that rewriting a record also tidies
        // it: the saved line has the date without them.
        const QString path = folder.write(
            "Hist-0001.txt", historyFile({"/Data/a.txt|2013-05-04|/t/|10|2013-05-01 10:00:00|",
                                          "/data/b.txt| 2013-05-04 |/t/|20|2013-05-01 10:00:00|"}));
        HistoryStore history;
        history.SetToday(kToday);
        history.LoadList(path);

        // An update of a known file takes the new target, size and file date but keeps the backup
        // date, here 2013-05-04.
        QVERIFY(history.UpdateHistory("/Data/a.txt", "/u/", "11", "2013-05-02 10:00:00"));
        QVERIFY(history.UpdateHistory("/data/b.txt", "/u/", "21", "2013-05-02 10:00:00"));
        QVERIFY(history.AddHistory("/data/new.txt", "/u/", "5", "2013-05-02 10:00:00"));
        // An update of an unknown file adds it, and then the record gets today's date just as with
        // AddHistory().
        QVERIFY(history.UpdateHistory("/data/other.txt", "/u/", "6", "2013-05-02 10:00:00"));
        history.SaveList();

        QCOMPARE(readBytes(path),
                 historyFile({"/Data/a.txt|2013-05-04|/u/|11|2013-05-02 10:00:00|",
                              "/data/b.txt|2013-05-04|/u/|21|2013-05-02 10:00:00|",
                              "/data/new.txt|2013-09-23|/u/|5|2013-05-02 10:00:00|",
                              "/data/other.txt|2013-09-23|/u/|6|2013-05-02 10:00:00|"}));
    }

    void findingEveryFileAsRecordedLeavesTheFileUntouched()
    {
        TestFolder folder;
        // A time far in the past reveals any write, since that would set the file's time to now.
        const QDateTime written(QDate(2013, 5, 4), QTime(9, 0), Qt::UTC);
        const QByteArray bytes =
            historyFile({"/data/a.txt|2013-05-04|/t/|10|2013-05-01 10:00:00|",
                         "/data/b.txt|2013-05-04|/t/|20|2013-05-01 10:00:00|"});
        const QString path = folder.write("Hist-0001.txt", bytes, written);
        HistoryStore history;
        history.SetToday(kToday);
        history.LoadList(path);

        // The values are the same as recorded, so the update succeeds without marking the history
        // as changed.
        QVERIFY(history.UpdateHistory("/data/a.txt", "/t/", "10", "2013-05-01 10:00:00"));
        QVERIFY(history.UpdateHistory("/data/b.txt", "/t/", "20", "2013-05-01 10:00:00"));
        history.SaveList();
        QCOMPARE(QFileInfo(path).lastModified(), written);

        // A single differing size is enough for the next SaveList() to write the file.
        QVERIFY(history.UpdateHistory("/data/b.txt", "/t/", "21", "2013-05-01 10:00:00"));
        history.SaveList();
        QCOMPARE(readBytes(path),
                 historyFile({"/data/a.txt|2013-05-04|/t/|10|2013-05-01 10:00:00|",
                              "/data/b.txt|2013-05-04|/t/|21|2013-05-01 10:00:00|"}));
    }

    void addingAnExistingFileTakesTodayAndTheNewValues()
    {
        TestFolder folder;
        const QString path = folder.write(
            "Hist-0001.txt", historyFile({"/a|2013-05-04|/t/|10|2013-05-01 10:00:00|"}));
        HistoryStore history;
        history.SetToday(kToday);
        history.LoadList(path);
        // Unlike an update, adding a file that is already recorded also renews its backup date.
        // The record is rewritten, not doubled.
        QVERIFY(history.AddHistory("/a", "/u/", "12", "2013-06-01 10:00:00"));
        QCOMPARE(history.Line(0), QString("/a|2013-09-23|/u/|12|2013-06-01 10:00:00|"));
    }

    void newRecordsCanBeFoundAndRewrittenBeforeTheyAreSaved()
    {
        TestFolder folder;
        HistoryStore history;
        history.SetToday(kToday);
        history.LoadList(folder.file("Hist-0001.txt"));
        history.AddHistory("/z", "/t/", "1", "2013-01-01 00:00:00");
        history.AddHistory("/m", "/t/", "2", "2013-01-01 00:00:00");
        // The record exists only in memory at this point and must be found there, or /z would end
        // up with two records.
        history.UpdateHistory("/z", "/u/", "3", "2013-01-02 00:00:00");
        // Only the letter case differs from /z, but that makes it another file, so a third record
        // appears.
        history.UpdateHistory("/Z", "/v/", "4", "2013-01-03 00:00:00");
        THistoryEntry entry;
        QVERIFY(history.FindHistory("/z", entry));
        QCOMPARE(entry.TargetDir, QString("/u/"));
        QCOMPARE(entry.FileSize, QString("3"));
        QCOMPARE(history.Count(), 3);
        // /m was added after /z and still comes first. /z and /Z are equal in the sort order, so
        // they stay in the order they were added.
        QCOMPARE(linesOf(history), QStringList({"/m|2013-09-23|/t/|2|2013-01-01 00:00:00|",
                                                "/z|2013-09-23|/u/|3|2013-01-02 00:00:00|",
                                                "/Z|2013-09-23|/v/|4|2013-01-03 00:00:00|"}));
    }

    void keysThatDifferOnlyInLetterCaseAreTwoRecords()
    {
        TestFolder folder;
        const QStringList lines = {"/x/Report.txt|2013-05-04|/t/|10|2013-05-01 10:00:00|",
                                   "/x/report.txt|2013-05-04|/u/|20|2013-05-01 10:00:00|"};
        const QString path = folder.write("Hist-0001.txt", historyFile(lines));
        HistoryStore history;
        history.SetToday(kToday);
        history.LoadList(path);
        THistoryEntry upper, lower, other;
        QVERIFY(history.FindHistory("/x/Report.txt", upper));
        QVERIFY(history.FindHistory("/x/report.txt", lower));
        QVERIFY(!history.FindHistory("/x/REPORT.txt", other));
        // Joining the targets checks both lookups at once: the first record has /t/ and the second
        // /u/.
        QCOMPARE(upper.TargetDir + lower.TargetDir, QString("/t//u/"));
        // A key that matches to the letter is refused, while the next call succeeds because its
        // case differs from both records.
        QVERIFY(!history.AddNewRecord("/x/report.txt|2013-09-23|/v/|1|2013-05-01 10:00:00|"));
        QVERIFY(history.AddNewRecord("/x/REPORT.txt|2013-09-23|/v/|1|2013-05-01 10:00:00|"));
        QVERIFY(history.AddHistory("/x/report.txt", "/u/", "21", "2013-06-01 10:00:00"));
        history.SaveList();
        // The rewritten record stays in its place, and the new one goes behind the two whose keys
        // are equal to it apart from case.
        QCOMPARE(readBytes(path),
                 historyFile({lines[0], "/x/report.txt|2013-09-23|/u/|21|2013-06-01 10:00:00|",
                              "/x/REPORT.txt|2013-09-23|/v/|1|2013-05-01 10:00:00|"}));
    }

    void namesThatAreNotUtf8SurviveSaveAndLoad()
    {
        TestFolder folder;
        // The name mixes a lone byte E9, the valid three-byte sequence E2 82 80 and a stray
        // continuation byte 80. A plain UTF-8 conversion would replace the invalid bytes, and the
        // file could no longer be found by its name.
        const QString file = FileNameToText("/x/caf\xE9/\xE2\x82\x80z\x80");
        HistoryStore history;
        history.SetToday(kToday);
        history.LoadList(folder.file("Hist-0001.txt"));
        QVERIFY(history.AddHistory(file, "/t/", "1", "2013-05-01 10:00:00"));
        history.SaveList();
        // A second store reads the file, so nothing can be answered from the memory of the first.
        HistoryStore loaded;
        loaded.LoadList(folder.file("Hist-0001.txt"));
        QCOMPARE(loaded.Count(), 1);
        // The check goes back to raw bytes, as equal texts alone would not prove that the file
        // name on disk is met.
        QCOMPARE(TextToFileName(GetToken(loaded.Line(0), 1, u'|')),
                 QByteArray("/x/caf\xE9/\xE2\x82\x80z\x80"));
        THistoryEntry entry;
        QVERIFY(loaded.FindHistory(file, entry));
    }

    void aRecordMadeByTheCallerIsAddedOnlyForANewKey()
    {
        TestFolder folder;
        const QString path = folder.write(
            "Hist-0001.txt", historyFile({"/a|2013-05-04|/t/|10|2013-05-01 10:00:00|"}));
        HistoryStore history;
        history.LoadList(path);
        // The caller's line is refused as a whole, so the old date, target and size of /a stay.
        QVERIFY(!history.AddNewRecord("/a|2013-09-23|/|1|9/20/13"));
        QVERIFY(history.AddNewRecord("/c|2013-09-23|/|3|9/20/13"));
        // This record is added after /c but saved before it, so the caller need not add records in
        // order.
        QVERIFY(history.AddNewRecord("/b|2013-09-23|/|2|9/20/13 10:11:12 AM"));
        // The refusal also covers records that were added since loading and are not saved yet.
        QVERIFY(!history.AddNewRecord("/b|2013-09-23|/|2|9/20/13"));
        history.SaveList();
        // The lines are saved as the caller made them, with their locale dates and without a
        // closing separator.
        QCOMPARE(readBytes(path), historyFile({"/a|2013-05-04|/t/|10|2013-05-01 10:00:00|",
                                               "/b|2013-09-23|/|2|9/20/13 10:11:12 AM",
                                               "/c|2013-09-23|/|3|9/20/13"}));
    }

    void lookupFallsBackToBackupDateAndReadsRecordsWithoutClosingSeparator()
    {
        TestFolder folder;
        const QString path = folder.write(
            "Hist-0001.txt",
            historyFile({"/a|2013-05-04|/t/|10|", "/b|2013-05-04|/t/|x|2013-05-01 10:00:00"}));
        HistoryStore history;
        history.LoadList(path);
        THistoryEntry entry;
        // This record ends after the size, so the file date is taken from the backup date, at
        // midnight.
        QVERIFY(history.FindHistory("/a", entry));
        QCOMPARE(entry.FileDate, QString("2013-05-04 00:00:00"));
        // Blanks around the path asked for are ignored, and the last field is read although no
        // separator follows it.
        QVERIFY(history.FindHistory(" /b ", entry));
        QCOMPARE(entry.FileDate, QString("2013-05-01 10:00:00"));
        qint64 count = 0, size = 0;
        history.CountBackupedList(count, size);
        QCOMPARE(count, 2);
        // Both records count, but the size "x" is not a number and adds nothing to the 10 of the
        // first.
        QCOMPARE(size, 10);
    }

    void duplicateKeysAreKeptAndTheFirstIsRewritten()
    {
        TestFolder folder;
        // The keys differ only in case, so they sort as equal and must keep the order of the file.
        const QString path =
            folder.write("Hist-0001.txt",
                         historyFile({"/a|2013-05-04|/first/|1|", "/A|2013-05-05|/second/|2|"}));
        HistoryStore history;
        history.LoadList(path);
        // Only the record spelled /a changes, and it gains the missing file date. The line of /A
        // stays as loaded, without one.
        history.UpdateHistory("/a", "/new/", "3", "2013-05-06 00:00:00");
        QCOMPARE(linesOf(history), QStringList({"/a|2013-05-04|/new/|3|2013-05-06 00:00:00|",
                                                "/A|2013-05-05|/second/|2|"}));
    }

    // Records are kept compact where their line is in the form this program writes; any other
    // line must come back exactly as it was loaded.
    void everyRecordIsSavedAsItWasLoaded_data()
    {
        QTest::addColumn<QString>("line");
        const QString times = "|2013-05-04|/t/|1|2013-05-01 10:00:00|";
        QTest::newRow("own form") << "/a/b.txt" + times;
        QTest::newRow("file without folder") << "a.txt" + times;
        QTest::newRow("file ending in a slash") << "/a/" + times;
        QTest::newRow("empty target") << "/a|2013-05-04||1|2013-05-01 10:00:00|";
        // This is 2^48 - 1, the largest number that fits in 48 bits. The next row is one more and
        // must survive as well.
        QTest::newRow("largest compact size")
            << "/a|2013-05-04|/t/|281474976710655|2013-05-01 10:00:00|";
        QTest::newRow("larger size") << "/a|2013-05-04|/t/|281474976710656|2013-05-01 10:00:00|";
        // Kept as a number, this size would come back as 1 instead of 01. The same danger lies in
        // the other rows whose spelling is only slightly off the program's own form.
        QTest::newRow("size with leading zero") << "/a|2013-05-04|/t/|01|2013-05-01 10:00:00|";
        QTest::newRow("negative size") << "/a|2013-05-04|/t/|-1|2013-05-01 10:00:00|";
        QTest::newRow("blanks around the file") << " /a " + times;
        QTest::newRow("blanks around the date") << "/a| 2013-05-04 |/t/|1|2013-05-01 10:00:00|";
        QTest::newRow("short date") << "/a|2013-5-4|/t/|1|2013-05-01 10:00:00|";
        // The month holds the letter O, so the date has the right length and separators but is not
        // made of digits.
        QTest::newRow("letter in the date") << "/a|2013-O5-04|/t/|1|2013-05-01 10:00:00|";
        QTest::newRow("other time separator") << "/a|2013-05-04|/t/|1|2013-05-01 10.00.00|";
        QTest::newRow("locale file date") << "/a|2013-09-23|/|3|9/20/13";
        QTest::newRow("missing file date") << "/a|2013-05-04|/t/|1|";
        QTest::newRow("no closing separator") << "/a|2013-05-04|/t/|1|2013-05-01 10:00:00";
        QTest::newRow("extra token") << "/a" + times + "x|";
        // An empty line counts as a record of its own and must not vanish on saving.
        QTest::newRow("empty line") << "";
        // 70000 characters are more than a 16-bit length can count, the limit being 65535.
        QTest::newRow("very long name") << "/" + QString(70000, u'n') + times;
    }
    void everyRecordIsSavedAsItWasLoaded()
    {
        QFETCH(QString, line);
        TestFolder folder;
        const QString path = folder.write("Hist-0001.txt", historyFile({line}));
        HistoryStore history;
        history.SetToday(kToday);
        history.LoadList(path);
        // The whole line and its single fields are checked apart, since a record may be put
        // together again from its parts when it is read.
        QCOMPARE(history.Line(0), line);
        const THistoryRecord record = history.Record(0);
        QCOMPARE(record.File, GetToken(line, 1, u'|'));
        QCOMPARE(record.BackupDate, GetToken(line, 2, u'|'));
        QCOMPARE(record.TargetDir, GetToken(line, 3, u'|'));
        QCOMPARE(record.FileSize, GetToken(line, 4, u'|'));
        QCOMPARE(record.FileDate, GetToken(line, 5, u'|'));

        // Sorts after every line of the table.
        const QString added = "~z|2013-09-23|/t/|1|2013-01-01 00:00:00|";
        // The extra record is needed for the check: an unchanged history is not written at all,
        // and the file would match without the line having gone through a save.
        QVERIFY(history.AddHistory("~z", "/t/", "1", "2013-01-01 00:00:00"));
        history.SaveList();
        QCOMPARE(readBytes(path), historyFile({line, added}));
    }

    void aFileOutOfOrderIsSortedWithEqualKeysInFileOrder()
    {
        TestFolder folder;
        const QString times = "|2013-05-04|/t/|1|2013-05-01 10:00:00|";
        // The file is deliberately out of order, and /a/b stands before /A/B, whose key is equal
        // apart from case.
        const QString path = folder.write(
            "Hist-0001.txt", historyFile({"/b/x" + times, "/a/b/y" + times, "/a/b" + times,
                                          "/a/b.c/x" + times, "/A/B" + times, "/a/" + times}));
        HistoryStore history;
        history.LoadList(path);
        // This path belongs between loaded records, so the insertion has to find its place in the
        // sorted table and not in the order of the file.
        QVERIFY(history.AddHistory("/a/b.c/a", "/t/", "1", "2013-05-01 10:00:00"));
        QVERIFY(history.AddHistory("/A/b/y", "/t/", "1", "2013-05-01 10:00:00"));
        QCOMPARE(history.Count(), 8);
        QStringList files;
        for (int row = 0; row < history.Count(); ++row)
            files << history.File(row);
        // The order compares whole paths without regard to case. The dot (2E) comes before the
        // slash (2F), so the files in /a/b.c precede those in /a/b. /A/b/y was added later and
        // follows its equal /a/b/y.
        QCOMPARE(files, QStringList({"/a/", "/a/b", "/A/B", "/a/b.c/a", "/a/b.c/x", "/a/b/y",
                                     "/A/b/y", "/b/x"}));
    }

    void pathsTheRecordCannotHoldAreNotRecorded_data()
    {
        // The bar separates the fields and the line breaks separate the records, so such a path
        // would be read back as something else.
        QTest::addColumn<QString>("path");
        QTest::newRow("bar") << "/a|b.txt";
        QTest::newRow("line feed") << "/a\nb.txt";
        QTest::newRow("carriage return") << "/a\rb.txt";
    }
    void pathsTheRecordCannotHoldAreNotRecorded()
    {
        QFETCH(QString, path);
        // No file is loaded here, so the count of 0 shows that neither refused call left a record
        // behind.
        HistoryStore history;
        QVERIFY(!history.AddHistory(path, "/t/", "1", "2013-01-01 00:00:00"));
        QVERIFY(!history.UpdateHistory(path, "/t/", "1", "2013-01-01 00:00:00"));
        QCOMPARE(history.Count(), 0);
    }

    void backgroundHistoryFollowsTheOpenedProfile()
    {
        TestFolder folder;
        DataStore store(folder.path());
        store.Open();
        // The two profiles get the indexes 0 and 1, and the second one's history is in
        // Hist-0002.txt.
        store.AddProfile("A", "");
        store.AddProfile("B", "");
        folder.write("Data/Hist-0002.txt",
                     historyFile({"/b|2013-05-04|/t/|7|2013-05-01 10:00:00|"}));

        BackgroundHistory background(store);
        THistoryEntry entry;
        // Before any open: writes are ignored, lookups find nothing.
        background.AddHistory("/x", "/t/", "1", "2013-01-01 00:00:00");
        QVERIFY(!background.FindHistory("/x", entry));
        // The indexes -1 and 2 lie just outside the two profiles on either side and are refused.
        QVERIFY(!background.OpenHistory(-1));
        QVERIFY(!background.OpenHistory(2));

        QVERIFY(background.OpenHistory(0));
        // This record is left unsaved on purpose, to see what opening another profile does with
        // it.
        background.AddHistory("/a", "/t/", "1", "2013-01-01 00:00:00");
        QVERIFY(background.OpenHistory(1));
        // The history of the first profile has been replaced, so its record is no longer found.
        QVERIFY(!background.FindHistory("/a", entry));
        QVERIFY(background.FindHistory("/b", entry));
        background.SaveHistory();
        // Saving writes only the open profile's history. The record of the first profile was
        // dropped on the switch, so that profile still has no file.
        QVERIFY(!QFile::exists(store.HistFileName("1")));

        background.CloseHistory();
        QVERIFY(!background.FindHistory("/b", entry));
        // The count must be set to 0 by the call even though no history is open.
        qint64 count = -1, size = -1;
        background.CountBackupedList(count, size);
        QCOMPARE(count, 0);
    }
};

QTEST_GUILESS_MAIN(HistoryStoreTest)
#include "tst_historystore.moc"
