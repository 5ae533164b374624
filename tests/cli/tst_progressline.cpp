/*
 * Feeds a progress model through either a search or a copy and compares the one-line text made
 * from its view with the exact line expected. The model takes its time from a function the test
 * supplies, so speed and time left do not depend on the real clock.
 */
#include "cli/ProgressLine.h"
#include "core/FormatSettings.h"

#include <QTest>

class TestProgressLine : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { SetFormatSettings(TFormatSettings()); }
    void lineShowsPhaseCountsSpeedAndErrors_data();
    void lineShowsPhaseCountsSpeedAndErrors();
};

void TestProgressLine::lineShowsPhaseCountsSpeedAndErrors_data()
{
    QTest::addColumn<bool>("copying");
    QTest::addColumn<QString>("line");

    QTest::newRow("searching") << false << "Searching files ... (1234) (2 / 4)";
    QTest::newRow("copying") << true
                             << "Copying files ... (Speed: 767 Bytes/s,  Time Left: 1s) "
                                "(Size: 1.5 KB / 2 KB,   File: 1 / 2) Error: 1 (Permission "
                                "denied)";
}

void TestProgressLine::lineShowsPhaseCountsSpeedAndErrors()
{
    QFETCH(bool, copying);
    QFETCH(QString, line);

    quint32 now = 10000;
    // The lambda captures now by reference, so adding to now later moves the model's clock.
    TProgressModel model([&now] { return now; });
    if (copying) {
        model.CopyStart("Copying files ... ", 2048, 2);
        model.SetError("Permission denied");
        now += 500;
        model.FileUpdate(1024, 1024);
        now += 501;
        model.CopyUpdate(1, 1024, 1);
        // Half of the second file, a second later.
        now += 1001;
        // By now 1024 + 512 = 1536 bytes (1.5 KB) took 2002 ms, or 767 bytes a second; the 512
        // bytes left need about 0.67 s, shown as 1s.
        model.FileUpdate(1024, 512);
    } else {
        model.SearchStart("Searching files ...", 4);
        model.SearchUpdate("Searching files ... ", 2, 1234);
    }
    QCOMPARE(ProgressLineText(model.View()), line);
}

QTEST_APPLESS_MAIN(TestProgressLine)
#include "tst_progressline.moc"
