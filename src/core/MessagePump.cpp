/*
 * Runs pending events first and then tells a long loop whether to go on, so a stop requested by
 * one of those events counts in the same step.
 */
#include "MessagePump.h"

#include "EventPump.h"
#include "Termination.h"

TMessagePump::TMessagePump(std::function<bool()> stopRequested)
    : m_stopRequested(std::move(stopRequested))
{
}

bool TMessagePump::KeepGoing()
{
    PumpEvents();
    return !IsApplicationTerminating() && !(m_stopRequested && m_stopRequested());
}
