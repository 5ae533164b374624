#pragma once

// A long loop on the main thread that the user can end: events run between its steps (at most
// every 10 ms, see EventPump.h), so the user can still type, click and ask the loop to stop.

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
};
