#include "MessagePump.h"

#include "Termination.h"

#include <QCoreApplication>

namespace
{

constexpr qint64 kPassIntervalMs = 10;
// Reading the clock costs about as much as one step of a filter, so it is read every few steps.
constexpr unsigned kStepsPerClockRead = 32;

} // namespace

TMessagePump::TMessagePump(std::function<bool()> stopRequested)
    : m_stopRequested(std::move(stopRequested))
{
    m_sincePass.start();
}

bool TMessagePump::KeepGoing()
{
    if (++m_steps % kStepsPerClockRead == 0 && m_sincePass.elapsed() >= kPassIntervalMs) {
        QCoreApplication::processEvents();
        m_sincePass.restart();
    }
    return !IsApplicationTerminating() && !(m_stopRequested && m_stopRequested());
}
