/*
 * Checks the transfer speed that TSpeedControl reports, with a clock that moves only when a test
 * moves it, so the expected figures are exact. A measuring test enables the control, calls Start()
 * for the first time stamp, advances the clock and passes the bytes moved since then to Update().
 * CurrentSpeed() then gives bytes per second over the samples still held. The rest covers the
 * limits: sample counts that are refused, a tick counter that wraps, and a control that was never
 * enabled.
 */
#include "engine/SpeedControl.h"

#include <QTest>

namespace
{

// A clock the test moves by hand.
struct FakeClock {
    quint32 now = 1000;
    // The returned function reads this object through its pointer, so the clock must outlive the
    // control. The tests declare the clock first for that reason.
    TSpeedControl::TTickSource source()
    {
        return [this] { return now; };
    }
};

} // namespace

class TestSpeedControl : public QObject
{
    Q_OBJECT

private slots:
    void sampleCountHoldsOneSlotMoreThanAsked_data();
    void sampleCountHoldsOneSlotMoreThanAsked();
    void firstSpeedAfterStartCountsFromTheStart();
    void speedCoversOnlyTheLatestSamples();
    void counterWrapGivesNeitherNegativeNorInflatedSpeed();
    void disabledControlMeasuresNothing();
};

void TestSpeedControl::sampleCountHoldsOneSlotMoreThanAsked_data()
{
    QTest::addColumn<qint64>("written");
    QTest::addColumn<qint64>("read");

    // The extra slot holds the start stamp: n samples need n + 1 time stamps to span n intervals.
    QTest::newRow("5000") << qint64(5000) << qint64(5001);
    // 16 is the count a new control reports, so a refused value leaves the setting as it was.
    QTest::newRow("zero is ignored") << qint64(0) << qint64(16);
    QTest::newRow("negative is ignored") << qint64(-3) << qint64(16);
}

void TestSpeedControl::sampleCountHoldsOneSlotMoreThanAsked()
{
    QFETCH(qint64, written);
    QFETCH(qint64, read);
    TSpeedControl control(false);
    control.SetSampleCount(written);
    QCOMPARE(control.SampleCount(), read);
}

void TestSpeedControl::firstSpeedAfterStartCountsFromTheStart()
{
    FakeClock clock;
    TSpeedControl control(false, clock.source());
    control.SetSampleCount(5000);
    control.SetTimeLength(1000);
    control.SetEnabled(true);
    control.Start();
    clock.now += 400;
    control.Update(1000);
    // 1000 bytes in 400 ms.
    QCOMPARE(control.CurrentSpeed(), 2500);
}

void TestSpeedControl::speedCoversOnlyTheLatestSamples()
{
    FakeClock clock;
    TSpeedControl control(false, clock.source());
    control.SetSampleCount(2); // three time stamps
    control.SetTimeLength(1000);
    control.SetEnabled(true);
    control.Start();
    clock.now += 1000;
    // Were this burst still counted at the end, the result would be 1009000 bytes over 4000 ms, or
    // 252250, instead of 4500.
    control.Update(1000000);
    for (int i = 0; i < 3; ++i) {
        clock.now += 1000;
        control.Update(3000);
    }
    // The start stamp and the first burst have left the ring: the three samples left hold 9000
    // bytes, over the 2000 ms from the oldest stamp to the newest.
    QCOMPARE(control.CurrentSpeed(), 4500);
}

void TestSpeedControl::counterWrapGivesNeitherNegativeNorInflatedSpeed()
{
    FakeClock clock;
    // Unsigned subtraction survives the wrap: 0x100 - 0xFFFFFF00 is 0x200, so 512 bytes in 512 ms
    // give 1000 bytes per second.
    clock.now = 0xFFFFFF00u;
    TSpeedControl control(false, clock.source());
    control.SetTimeLength(1000);
    control.SetEnabled(true);
    control.Start();
    clock.now += 0x200u; // wraps to 0x100
    control.Update(512);
    QCOMPARE(control.CurrentSpeed(), 1000);
}

void TestSpeedControl::disabledControlMeasuresNothing()
{
    FakeClock clock;
    TSpeedControl control(false, clock.source());
    // SetEnabled(true) is left out on purpose here. With it, 1000 bytes in 100 ms would give
    // 10000.
    control.Start();
    clock.now += 100;
    control.Update(1000);
    QCOMPARE(control.CurrentSpeed(), 0);
}

QTEST_APPLESS_MAIN(TestSpeedControl)
#include "tst_speedcontrol.moc"
