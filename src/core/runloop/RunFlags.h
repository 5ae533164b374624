#pragma once

// The application-wide stop and pause requests of long operations (a backup run, a count, a
// new-file check). The progress window's Stop and Pause buttons set them, the command-line
// tool's Ctrl+C sets the stop request, and the operations poll them at fixed points. Both are
// 0 when off and -1 when on. They are atomics only so that a signal handler may set the stop
// request; everything else reads and writes them on the main thread.

#include <atomic>

inline constexpr int RunFlagOff = 0;
inline constexpr int RunFlagOn = -1;

extern std::atomic<int> StopFlag;
extern std::atomic<int> PauseFlag;

// Stop poll: processes pending events (at most once per 10 ms), then answers whether a stop
// was requested or the application is terminating.
bool UserStopped();

// Answers whether a stop is requested and clears the request: for an operation that ends and
// has seen it. A request nobody has seen stays set, so that the next poll still ends the work.
bool TakeStopRequest();

// Pause poll: returns at once when no pause is requested; otherwise waits in 10 ms slices,
// processing events, until the pause is lifted or a stop is requested.
void WaitWhilePaused();
