/*
 * Holds the stop and pause flags and polls them while events keep running.
 */
#include "RunFlags.h"

#include "Delay.h"
#include "MessagePump.h"
#include "Termination.h"

std::atomic<int> StopFlag{RunFlagOff};
std::atomic<int> PauseFlag{RunFlagOff};

static_assert(std::atomic<int>::is_always_lock_free, "a signal handler sets StopFlag");

bool UserStopped()
{
    PumpEvents();
    return StopFlag != RunFlagOff || IsApplicationTerminating();
}

bool TakeStopRequest()
{
    // A single exchange, so a request set by a signal handler between a read and a clear cannot be
    // lost.
    return StopFlag.exchange(RunFlagOff) != RunFlagOff;
}

void WaitWhilePaused()
{
    while (PauseFlag != RunFlagOff) {
        DelayWithMessages(10);
        // UserStopped leaves StopFlag set, so the caller's own next poll sees the stop too.
        if (PauseFlag == RunFlagOff || UserStopped())
            return;
    }
}
