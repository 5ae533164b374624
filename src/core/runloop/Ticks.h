#pragma once

// A 32-bit millisecond tick counter for measuring elapsed times. It wraps after about 49.7
// days, so elapsed times are always taken with TickDiff.

#include <QtGlobal>

// Milliseconds of the monotonic clock, truncated to 32 bits: never jumps with the wall clock.
quint32 TickCount();

// now - start modulo 2^32, which bridges one wrap of the counter.
inline quint32 TickDiff(quint32 now, quint32 start)
{
    return now - start;
}
