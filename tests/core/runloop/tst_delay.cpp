/*
 * Checks that DelayWithMessages waits for the asked time while handling events, and that a
 * termination request cuts it short. The request is state of the whole process, so the third test
 * sets it and the fourth relies on finding it set.
 */
#include "core/runloop/Delay.h"
#include "core/runloop/Termination.h"
#include "core/runloop/Ticks.h"

#include <QTest>
#include <QTimer>

class TestDelay : public QObject
{
    Q_OBJECT

private slots:
    void delayWaitsLongerThanAsked();
    void eventsAreHandledDuringTheDelay();
    // The termination request cannot be taken back: these two run last.
    void terminationRequestedDuringTheDelayEndsIt();
    void delayReturnsAtOnceWhenTerminating();
};

void TestDelay::delayWaitsLongerThanAsked()
{
    const quint32 start = TickCount();
    DelayWithMessages(10);
    // Ticks are whole milliseconds: from 0.9 to 10.0 they read 0 and 10, though only 9.1 passed. A
    // difference above 10 proves the full wait.
    QVERIFY(TickDiff(TickCount(), start) > 10);
}

void TestDelay::eventsAreHandledDuringTheDelay()
{
    bool fired = false;
    QTimer::singleShot(0, this, [&fired] { fired = true; });
    DelayWithMessages(20);
    QVERIFY(fired);
}

void TestDelay::terminationRequestedDuringTheDelayEndsIt()
{
    QVERIFY(!IsApplicationTerminating());
    QTimer::singleShot(20, this, [] { RequestApplicationTermination(); });
    const quint32 start = TickCount();
    DelayWithMessages(60000);
    QVERIFY(IsApplicationTerminating());
    QVERIFY(TickDiff(TickCount(), start) < 30000);
}

void TestDelay::delayReturnsAtOnceWhenTerminating()
{
    QVERIFY(IsApplicationTerminating());
    bool fired = false;
    QTimer::singleShot(0, this, [&fired] { fired = true; });
    DelayWithMessages(60000);
    // The timer was already due, so its silence shows that no events were handled.
    QVERIFY(!fired);
}

QTEST_GUILESS_MAIN(TestDelay)
#include "tst_delay.moc"
