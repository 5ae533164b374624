/*
 * Checks how the shared stop and pause flags steer a running job: polling for a stop, waiting out
 * a pause, and turning an interrupt signal into a stop request. Timers play the user's part, so
 * they fire only if the function under test handles events.
 */
#include "core/platform/StopSignals.h"
#include "core/runloop/RunFlags.h"

#include <QTest>
#include <QTimer>
#include <csignal>

class TestRunFlags : public QObject
{
    Q_OBJECT

private slots:
    // Runs after each test, as a flag left on would stop or pause the next one.
    void cleanup()
    {
        StopFlag = RunFlagOff;
        PauseFlag = RunFlagOff;
    }

    void stopPollAnswersTheStopRequest();
    void pauseWaitsUntilResumed();
    void stopEndsAPause();
    void interruptSignalRequestsAStop();
};

void TestRunFlags::stopPollAnswersTheStopRequest()
{
    QVERIFY(!UserStopped());
    // A Stop press arrives as an event: the poll processes it before answering.
    QTimer::singleShot(0, [] { StopFlag = RunFlagOn; });
    QTRY_VERIFY(UserStopped());
}

void TestRunFlags::pauseWaitsUntilResumed()
{
    PauseFlag = RunFlagOn;
    bool resumed = false;
    QTimer::singleShot(30, [&] {
        resumed = true;
        PauseFlag = RunFlagOff;
    });
    WaitWhilePaused();
    QVERIFY(resumed);
}

void TestRunFlags::stopEndsAPause()
{
    PauseFlag = RunFlagOn;
    QTimer::singleShot(30, [] { StopFlag = RunFlagOn; });
    WaitWhilePaused();
    // The stop ends the wait without clearing the pause.
    QCOMPARE(PauseFlag.load(), RunFlagOn);
    QCOMPARE(StopFlag.load(), RunFlagOn);
}

void TestRunFlags::interruptSignalRequestsAStop()
{
    InstallStopSignalHandlers();
    // raise() returns after the handler has run, so the flag can be checked at once.
    std::raise(SIGINT);
    QCOMPARE(StopFlag.load(), RunFlagOn);
}

QTEST_GUILESS_MAIN(TestRunFlags)
#include "tst_runflags.moc"
