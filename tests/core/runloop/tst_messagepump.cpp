// Long loops keep the program alive: events run between their steps, and a stop asked for from
// such an event, or the end of the program, ends the loop.

#include "core/runloop/MessagePump.h"
#include "core/runloop/Termination.h"

#include <QElapsedTimer>
#include <QTest>
#include <QTimer>

namespace
{

// Steps the loop for up to `ms`; true when the loop was told to end before.
bool loopEndsWithin(TMessagePump &pump, int ms)
{
    QElapsedTimer timer;
    timer.start();
    while (timer.elapsed() < ms) {
        if (!pump.KeepGoing())
            return true;
    }
    return false;
}

} // namespace

class TestMessagePump : public QObject
{
    Q_OBJECT
private slots:
    void eventsRunBetweenTheSteps()
    {
        bool fired = false;
        QTimer::singleShot(0, this, [&] { fired = true; });
        TMessagePump pump;
        QVERIFY(!loopEndsWithin(pump, 100));
        QVERIFY(fired);
    }

    void slowStepsLetEventsRunEveryTime()
    {
        bool fired = false;
        QTimer::singleShot(0, this, [&] { fired = true; });
        TMessagePump pump;
        for (int step = 0; step < 2 && !fired; ++step) {
            QTest::qSleep(12);
            pump.KeepGoing();
        }
        QVERIFY(fired);
    }

    void aStopAskedForByAnEventEndsTheLoop()
    {
        bool stop = false;
        QTimer::singleShot(20, this, [&] { stop = true; });
        TMessagePump pump([&] { return stop; });
        QVERIFY(loopEndsWithin(pump, 5000));
    }

    // Last: the end of the program cannot be taken back.
    void theEndOfTheProgramEndsTheLoop()
    {
        QTimer::singleShot(20, this, [] { RequestApplicationTermination(); });
        TMessagePump pump;
        QVERIFY(loopEndsWithin(pump, 5000));
    }
};

QTEST_GUILESS_MAIN(TestMessagePump)
#include "tst_messagepump.moc"
