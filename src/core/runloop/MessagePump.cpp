/*
 * Rations event processing for long loops through one shared time stamp, whichever loop or poll
 * asks.
 */
#include "MessagePump.h"

#include "Termination.h"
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
    // Unsigned wrap is harmless: now 3 and lastPump 4294967290 differ by 9, so this call does not
    // pump yet.
    if (pumpedOnce && TickDiff(now, lastPump) < kPumpIntervalMs)
        return;
    pumpedOnce = true;
    // Set before the events run, so a handler that calls back in here within the interval returns
    // at once.
    lastPump = now;
    QCoreApplication::processEvents();
}

TMessagePump::TMessagePump(std::function<bool()> stopRequested)
    : m_stopRequested(std::move(stopRequested))
{
}

bool TMessagePump::KeepGoing()
{
    PumpEvents();
    return !IsApplicationTerminating() && !(m_stopRequested && m_stopRequested());
}
