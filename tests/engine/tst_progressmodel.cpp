/*
 * Drives the progress window's model without a window: each test feeds it the reports a search or
 * copy run would send and reads the resulting texts, bars and flags from View(). The model takes
 * its time from a tick source, and most copy tests pass a FakeClock so that speeds and the
 * once-a-second label refresh come out exact. StopFlag and PauseFlag are global, so a test that
 * raises them must put them back. The text helpers are checked on their own first.
 */
#include "core/FormatSettings.h"
#include "core/runloop/RunFlags.h"
#include "engine/ProgressModel.h"
#include "engine/ProgressTexts.h"

#include <QTest>

namespace
{

// A millisecond counter that moves only when a test adds to it. The source captures this object's
// address, so the clock has to be declared before the model and outlive it.
struct FakeClock {
    quint32 now = 50000;
    TSpeedControl::TTickSource source()
    {
        return [this] { return now; };
    }
};

constexpr qint64 kMB = 1024 * 1024;

} // namespace

class TestProgressModel : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { SetFormatSettings(TFormatSettings()); }

    void speedAndTimeLeftText_data();
    void speedAndTimeLeftText();
    void sizeAndFilesText();
    void errorLabel_data();
    void errorLabel();
    void creatingTheWindowClearsPauseButKeepsAStopRequest();
    void searchPhaseShowsCountsAndSummary();
    void copyLabelsChangeAtMostOnceASecond();
    void chunkReportsMoveBarsAndSpeedButZeroByteFilesDoNot();
    void copySummaryShowsExactTotalsAndFailuresInRed();
};

void TestProgressModel::speedAndTimeLeftText_data()
{
    QTest::addColumn<qint64>("speed");
    QTest::addColumn<qint64>("total");
    QTest::addColumn<qint64>("done");
    QTest::addColumn<QString>("text");

    // No speed means no estimate: a dash stands in for the division by zero.
    QTest::newRow("no speed") << qint64(0) << qint64(100) << qint64(0)
                              << "(Speed: 0 Bytes/s,  Time Left: -) ";
    // 2^32 bytes per second is 4 GB/s; cut to 32 bits it would read 0. Nothing is left to copy, so
    // the time is a dash again.
    QTest::newRow("speed beyond 32 bits")
        << (qint64(1) << 32) << qint64(0) << qint64(0) << "(Speed: 4 GB/s,  Time Left: -) ";
    // 5 / 2 = 2.5 s goes to the even 2, while 7 / 2 = 3.5 s in the next row goes to the even 4.
    QTest::newRow("half rounds to even, down")
        << qint64(2) << qint64(5) << qint64(0) << "(Speed: 2 Bytes/s,  Time Left: 2s) ";
    QTest::newRow("half rounds to even, up")
        << qint64(2) << qint64(7) << qint64(0) << "(Speed: 2 Bytes/s,  Time Left: 4s) ";
    // 200 - 102.5 = 97.5 MB are left, and at 1.5 MB/s that takes 65 s, shown as 1:05.
    QTest::newRow("minutes") << 3 * kMB / 2 << 200 * kMB << 102 * kMB + kMB / 2
                             << "(Speed: 1.5 MB/s,  Time Left: 1:05s) ";
}

void TestProgressModel::speedAndTimeLeftText()
{
    QFETCH(qint64, speed);
    QFETCH(qint64, total);
    QFETCH(qint64, done);
    QFETCH(QString, text);
    QCOMPARE(SpeedAndTimeLeftText(speed, total, done), text);
}

void TestProgressModel::sizeAndFilesText()
{
    QCOMPARE(SizeAndFilesText(3 * kMB / 2, 10 * kMB, 3, 12),
             "(Size: 1.5 MB / 10 MB,   File: 3 / 12) ");
}

void TestProgressModel::errorLabel_data()
{
    QTest::addColumn<qint64>("errors");
    QTest::addColumn<QString>("lastError");
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("red");

    // An error text set earlier stays hidden as long as the count is zero.
    QTest::newRow("none") << qint64(0) << "Permission denied"
                          << "Error: 0" << false;
    QTest::newRow("with text") << qint64(2) << "Permission denied"
                               << "Error: 2 (Permission denied)" << true;
    QTest::newRow("without text") << qint64(1) << ""
                                  << "Error: 1" << true;
}

void TestProgressModel::errorLabel()
{
    QFETCH(qint64, errors);
    QFETCH(QString, lastError);
    QFETCH(QString, text);
    QFETCH(bool, red);

    FakeClock clock;
    TProgressModel model(clock.source());
    model.CopyStart("Copying files ... ", 100, 3);
    model.SetError(lastError);
    // Labels refresh only when more than 1000 ms have passed, so with 1000 the error label would
    // still hold its earlier text.
    clock.now += 1001;
    model.CopyUpdate(1, 10, errors);
    QCOMPARE(model.View().ErrorText, text);
    QCOMPARE(model.View().ErrorRed, red);
    QVERIFY(model.View().ErrorVisible);
}

void TestProgressModel::creatingTheWindowClearsPauseButKeepsAStopRequest()
{
    StopFlag = RunFlagOn;
    PauseFlag = RunFlagOn;
    TProgressModel model;
    // A stop that came just before the window opened still ends the operation.
    QCOMPARE(StopFlag.load(), RunFlagOn);
    QCOMPARE(PauseFlag.load(), RunFlagOff);
    // Lowered by hand because the model leaves it up, and later tests share the flag.
    StopFlag = RunFlagOff;
}

void TestProgressModel::searchPhaseShowsCountsAndSummary()
{
    TProgressModel model;
    model.SearchStart("Searching files ...", 4);
    QCOMPARE(model.View().Label1, "(0) ");
    QCOMPARE(model.View().Label2, "(0 / 4) ");
    QCOMPARE(model.View().Clip, TProgressClip::Search);
    QVERIFY(!model.View().ErrorVisible);

    // The first label takes the number of files found, the second the items finished out of the 4
    // announced at the start.
    model.SearchUpdate("Searching files ... ", 2, 1234);
    QCOMPARE(model.View().Label1, "(1234) ");
    QCOMPARE(model.View().Label2, "(2 / 4) ");
    QCOMPARE(model.View().Bar2, 2);

    // The file count is shown as plain digits, and 1.5 * 1024 * 1024 bytes become 1.5 MB.
    model.SearchDone("Searching Done.", 3, 3 * kMB / 2, 1300);
    QCOMPARE(model.View().Title, "Searching Done.");
    QCOMPARE(model.View().LabelCopied, "Total Files = 1300,  Total Size = 1.5 MB");
    QVERIFY(model.View().LabelCopiedVisible);
    QCOMPARE(model.View().Label2, "(3 / 4) ");
    QVERIFY(model.View().Finished);
    QVERIFY(!model.View().PauseVisible);
    QCOMPARE(model.Step(), 5);
}

void TestProgressModel::copyLabelsChangeAtMostOnceASecond()
{
    FakeClock clock;
    TProgressModel model(clock.source());
    model.CopyStart("Copying files ... ", 1000, 12);
    const QString initial = model.View().Label2;
    QCOMPARE(initial, "(0 / 12) ");

    struct Step {
        quint32 advance;
        bool changes;
    };
    // Strictly more than 1000 ms since the last change.
    const Step steps[] = {{500, false}, {500, false}, {1, true}, {1000, false}, {1, true}};
    qint64 done = 0;
    QString last = initial;
    for (const Step &step : steps) {
        clock.now += step.advance;
        ++done;
        // Each file brings 10 of the 1000 bytes, which is one percent, so the overall bar equals
        // the number of files done.
        model.CopyUpdate(done, done * 10, 0);
        QCOMPARE(model.View().Label2 != last, step.changes);
        // The overall bar follows every file.
        QCOMPARE(model.View().Bar2, int(done));
        last = model.View().Label2;
    }
    QCOMPARE(last, "(Size: 50 Bytes / 1,000 Bytes,   File: 5 / 12) ");
}

void TestProgressModel::chunkReportsMoveBarsAndSpeedButZeroByteFilesDoNot()
{
    FakeClock clock;
    TProgressModel model(clock.source());
    model.CopyStart("Copying files ... ", 4 * kMB, 2);
    clock.now += 500;
    // Half of a 2 MB file moves the bar to 50, and 1 MB in 500 ms makes 2 MB/s.
    model.FileUpdate(2 * kMB, kMB);
    QCOMPARE(model.View().Bar1, 50);
    QCOMPARE(model.SpeedTest().CurrentSpeed(), 2 * kMB);
    QCOMPARE(model.View().Label1, QString()); // not yet a second

    // 1100 ms have passed, so the labels are due, yet an empty file refreshes neither them nor the
    // bar and speed. The next real chunk does.
    clock.now += 600;
    model.FileUpdate(0, 0);
    QCOMPARE(model.View().Bar1, 50);
    QCOMPARE(model.SpeedTest().CurrentSpeed(), 2 * kMB);
    QCOMPARE(model.View().Label1, QString());

    model.FileUpdate(2 * kMB, 2 * kMB);
    QCOMPARE(model.View().Bar1, 100);
    QCOMPARE(model.View().Label1,
             SpeedAndTimeLeftText(model.SpeedTest().CurrentSpeed(), 4 * kMB, 2 * kMB));
    // The file count is still 0 because only CopyUpdate advances it; the bytes come from the chunk
    // reports, and 2 of 4 MB puts the overall bar at 50.
    QCOMPARE(model.View().Label2, "(Size: 2 MB / 4 MB,   File: 0 / 2) ");
    QCOMPARE(model.View().Bar2, 50);
}

void TestProgressModel::copySummaryShowsExactTotalsAndFailuresInRed()
{
    FakeClock clock;
    TProgressModel model(clock.source());
    model.CopyStart("Copying files ... ", 300, 3);
    model.CopyUpdate(1, 100, 0);
    model.SetError("No space left on device");
    // 65000 ms later the summary shows a cost of 1:05. No chunk was ever reported, so the speed
    // stays 0.
    clock.now += 65000;
    model.CopyDone("Copy Done.", 3, 300, 1);

    const TProgressView &view = model.View();
    QCOMPARE(view.LabelCopied, "( Total Copied = 3, Failed = 1 )");
    QVERIFY(view.LabelCopiedRed);
    QCOMPARE(view.Label1, "(Speed: 0 Bytes/s,  Time Cost: 1:05s) ");
    QCOMPARE(view.Label2, "(3 / 3) ");
    QCOMPARE(view.Bar2, 100);
    QCOMPARE(view.ErrorText, "Error: 1 (No space left on device)");
    QVERIFY(view.Finished);
}

QTEST_APPLESS_MAIN(TestProgressModel)
#include "tst_progressmodel.moc"
