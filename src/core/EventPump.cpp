/*
 * Lets Qt handle pending events, throttled by tick state kept between calls.
 */
#include "EventPump.h"

#include "Ticks.h"

#include <QCoreApplication>

namespace
{
constexpr quint32 kPumpIntervalMs = 10;
quint32 lastPump = 0;
bool pumpedOnce = false;
} // namespace

void PumpEvents()
{
    const quint32 now = TickCount();
    if (pumpedOnce && TickDiff(now, lastPump) < kPumpIntervalMs)
        return;
    // Recorded before processing, so a nested call within the interval returns at once.
    pumpedOnce = true;
    lastPump = now;
    QCoreApplication::processEvents();
}
