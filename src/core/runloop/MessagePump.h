#pragma once

// Long loops run on the main thread and keep the windows alive: events run between their steps,
// so the user can still type, click and ask the loop to stop. Processing events costs far more
// than one found file or one copied chunk, so it happens at most once per 10 ms.

#include <functional>

// Lets pending events run when their time has come. The loops call this per found file and per
// copied chunk.
void PumpEvents();

// A long loop that the user can end.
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
