#pragma once

// Keeps the windows alive from inside a long loop on the main thread: pending events run between
// the loop's steps, so the user can still type, click and ask the loop to stop. They run at most
// once every 10 ms, because processing events costs far more than one step of a scan.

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
    unsigned m_steps = 0;
};
