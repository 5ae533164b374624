/*
 * Runs the engine's read-only passes over a profile: checking its sources against the history,
 * counting them, and summing what the history holds. Each test builds a small tree and a profile
 * in an EngineFixture, makes one engine call or two, and compares what reached the recording front
 * end. Stops are raised from the front end's callbacks, so they fall at a known point of the scan.
 * The expected texts rest on the default format settings that initTestCase puts in place for the
 * whole run.
 */
#include "core/FormatSettings.h"
#include "core/runloop/RunFlags.h"
#include "support/EngineFixture.h"

#include <QDir>
#include <QTest>

namespace
{

// Local time, as no zone is given. The history rows spell this moment as 2013-09-20 10:11:12, and
// each row shifts it by a known amount.
const QDateTime kFileTime(QDate(2013, 9, 20), QTime(10, 11, 12));

} // namespace

class TestProfileScans : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { SetFormatSettings(TFormatSettings()); }

    void checkReportsWhatTheHistoryDoesNotHold_data();
    void checkReportsWhatTheHistoryDoesNotHold();
    void closingTheViewerEndsTheCheckWithItsSummary();
    void countTotalsEveryItemWithTheGlobalExclusions();
    void stopEndsTheCountWithWhatWasCounted();
    void backedUpTotalsComeFromTheHistory_data();
    void backedUpTotalsComeFromTheHistory();
    void missingSourcesAreNamedByTheCountAndTheCheck();
};

void TestProfileScans::checkReportsWhatTheHistoryDoesNotHold_data()
{
    QTest::addColumn<QString>("record"); // the history record of the file ({file} its path)
    QTest::addColumn<QString>("report"); // the reported line without the path; empty: none

    QTest::newRow("never backed up") << QString() << "  : (New File, Size = 1,000 Bytes)";
    QTest::newRow("same size, 10 s older")
        << "{file}|2013-09-21|/t/|1000|2013-09-20 10:11:02|"
        << "  : (New Date = 2013-09-20 10:11:12, Old = 2013-09-20 10:11:02, Size = 1,000 Bytes)";
    // A gap of 3 s counts as the same date, while the 10 s of the row above is reported, so the
    // tolerance lies between the two.
    QTest::newRow("same size, 3 s older") << "{file}|2013-09-21|/t/|1000|2013-09-20 10:11:09|"
                                          << "";
    // The dates agree here, so the size alone gives the file away. Both sizes are plain digits in
    // this line, without the grouping the other lines use.
    QTest::newRow("other size") << "{file}|2013-09-21|/t/|900|2013-09-20 10:11:12|"
                                << "  : (New Size = 1000, Old = 900)";
    // With the size field empty only the date can decide, and an equal date is enough to stay
    // silent.
    QTest::newRow("no size, same date") << "{file}|2013-09-21|/t/||2013-09-20 10:11:12|"
                                        << "";
    QTest::newRow("no size, other date")
        << "{file}|2013-09-21|/t/||2013-09-19 10:11:12|"
        << "  : (New Date = 2013-09-20 10:11:12, Size = 1,000 Bytes)";
}

void TestProfileScans::checkReportsWhatTheHistoryDoesNotHold()
{
    QFETCH(QString, record);
    QFETCH(QString, report);

    EngineFixture f;
    const QString file = f.Root.write("src/docs/a.txt", QByteArray(1000, 'a'), kFileTime);
    const int row = f.AddProfile({f.Source + "docs"});
    // The file's path is known only once the tree exists, so the placeholder is filled in here. An
    // empty record writes no history file at all.
    if (!record.isEmpty())
        f.Root.write("prog/Data/Hist-0001.txt", utf16File({record.replace("{file}", file)}));

    QCOMPARE(f.Engine.CheckNewFiles(row), TScanOutcome::Finished);

    const bool reported = !report.isEmpty();
    QStringList expected = {"Searching files ..."};
    if (reported)
        expected << file + report;
    // The totals cover the file whether or not it was reported; only the two "New" figures follow
    // the report.
    expected << ""
             << QStringLiteral("Total: 1, Size: 1,000 Bytes;  New: %1, New Size: %2")
                    .arg(reported ? "1" : "0", reported ? "1,000 Bytes" : "0 Bytes")
             << "";
    QCOMPARE(f.Front.TextLines, expected);
    QCOMPARE(f.Front.TextBoxFinished, 1);
    // The check only reads.
    QVERIFY(!f.History.IsOpen());
    QVERIFY(f.Log.Lines().isEmpty());
}

void TestProfileScans::closingTheViewerEndsTheCheckWithItsSummary()
{
    EngineFixture f;
    f.Root.write("src/one/a.txt", "a");
    f.Root.write("src/two/b.txt", "b");
    const int row = f.AddProfile({f.Source + "one", f.Source + "two"});
    // Closing the viewer while the first line is being delivered makes the stop exact: a.txt is
    // already reported and the source "two" is still to come.
    f.Front.OnTextLine = [&](const QString &line) {
        if (line.contains("New File"))
            f.Front.TextBoxClosedByUser = true;
    };

    QCOMPARE(f.Engine.CheckNewFiles(row), TScanOutcome::Stopped);

    // Only a.txt is in the totals, and the summary still follows although the scan was cut short.
    QCOMPARE(
        f.Front.TextLines,
        QStringList({"Searching files ...", f.Source + "one/a.txt  : (New File, Size = 1 Bytes)",
                     "", "Total: 1, Size: 1 Bytes;  New: 1, New Size: 1 Bytes", ""}));
    QCOMPARE(f.Front.TextBoxFinished, 1);
}

void TestProfileScans::countTotalsEveryItemWithTheGlobalExclusions()
{
    EngineFixture f;
    f.Root.write("src/one/a.txt", "aaaa");
    f.Root.write("src/one/sub/b.txt", "bb");
    f.Root.write("src/one/Thumbs.db", "excluded by the global list");
    f.Root.write("src/two/c.txt", "c");
    // The second source is a single file, not a folder; both kinds count as one item.
    const int row = f.AddProfile({f.Source + "one", f.Source + "two/c.txt"});

    QCOMPARE(f.Engine.Count(row), TScanOutcome::Finished);

    // The closing figures are 2 items, 4 + 2 + 1 = 7 bytes and 3 files. Thumbs.db adds nothing to
    // either sum.
    QCOMPARE(f.Front.ProgressCalls, QStringList({"ProgressSearchStart Searching files ... 2",
                                                 "ProgressSearchDone Searching Done. 2 7 3"}));
}

void TestProfileScans::stopEndsTheCountWithWhatWasCounted()
{
    EngineFixture f;
    f.Root.write("src/one/a.txt", "aaaa");
    f.Root.write("src/two/b.txt", "bb");
    const int row = f.AddProfile({f.Source + "one", f.Source + "two"});
    // Raised by the first progress report, so the scan ends within the first source.
    f.Front.OnSearchUpdate = [](qint64) { StopFlag = RunFlagOn; };

    QCOMPARE(f.Engine.Count(row), TScanOutcome::Stopped);

    // One item, the 4 bytes of a.txt, one file: b.txt was not reached.
    QCOMPARE(f.Front.ProgressCalls.last(), "ProgressSearchDone Searching Done. 1 4 1");
    // The flag is global to the process. Left on, it would also stop the next operation.
    QCOMPARE(StopFlag.load(), RunFlagOff);
}

void TestProfileScans::backedUpTotalsComeFromTheHistory_data()
{
    QTest::addColumn<QStringList>("records");
    QTest::addColumn<QString>("message");

    QTest::newRow("no history") << QStringList() << "You have backuped  0  Files,  0 Bytes\r\n";
    // The record with size "x" still counts as a file but adds no bytes, so the sum is 1536 bytes,
    // shown as 1.5 KB.
    QTest::newRow("two records, one size unreadable")
        << QStringList({"/a|2013-09-21|/t/|1536|2013-09-20 10:11:12|",
                        "/b|2013-09-21|/t/|x|2013-09-20 10:11:12|"})
        << "You have backuped  2  Files,  1.5 KB\r\n";
}

void TestProfileScans::backedUpTotalsComeFromTheHistory()
{
    QFETCH(QStringList, records);
    QFETCH(QString, message);

    EngineFixture f;
    const int row = f.Store.AddProfile("Photos", QString());
    if (!records.isEmpty())
        f.Root.write("prog/Data/Hist-0001.txt", utf16File(records));

    f.Engine.CountBackedUp(row);

    QCOMPARE(f.Front.Dialogs, QStringList({"Photos: " + message}));
    QVERIFY(!f.History.IsOpen());
}

void TestProfileScans::missingSourcesAreNamedByTheCountAndTheCheck()
{
    EngineFixture f;
    f.Root.write("src/docs/a.txt", "a");
    f.Root.write("src/photos/p.jpg", "p");
    const int row = f.AddProfile({f.Source + "docs", f.Source + "photos"});
    // Renamed after the profile was made, so the profile goes on naming a folder that no longer
    // exists.
    QVERIFY(QDir().rename(f.Source + "photos", f.Source + "photos.old"));
    const QString named =
        "Source missing: " + f.Source + "photos/   (Error = No such file or directory)";

    QCOMPARE(f.Engine.Count(row), TScanOutcome::Incomplete);
    QCOMPARE(f.Front.Dialogs,
             QStringList{"Sources Missing: Sources missing or unreadable: 1\r\n" + named + "\r\n"});

    // The check names the missing source among its text lines, where the count used a dialog. The
    // readable source is still scanned in full.
    QCOMPARE(f.Engine.CheckNewFiles(row), TScanOutcome::Incomplete);
    QVERIFY(f.Front.TextLines.contains(named));
    QCOMPARE(f.Front.TextLines.mid(f.Front.TextLines.size() - 3),
             QStringList({"Total: 1, Size: 1 Bytes;  New: 1, New Size: 1 Bytes",
                          "Sources missing or unreadable: 1", ""}));
}

QTEST_GUILESS_MAIN(TestProfileScans)
#include "tst_profilescans.moc"
