#pragma once

// Keeps the windows alive from inside a long loop on the main thread: pending events run between
// the loop's steps, so the user can still type, click and ask the loop to stop. They run about
// every 10 ms, whether a step takes nanoseconds (a filter) or milliseconds (reading a file),
// since processing events costs far more than one quick step.

#include <QElapsedTimer>
#include <functional>

class TMessagePump
{
public:
    // `stopRequested` is asked after every step.
    explicit TMessagePump(std::function<bool()> stopRequested = {});

    // One step of the loop: lets pending events run when their time has come. False when the
    // loop should end: a stop was requested or the application is terminating.
    bool KeepGoing();

private:
    std::function<bool()> m_stopRequested;
    QElapsedTimer m_sincePass;
    qint64 m_lastRead = 0;
    // The clock is read every m_stride steps.
    unsigned m_stride = 1;
    unsigned m_steps = 0;
};
