#include "MessagePump.h"

#include "Termination.h"

#include <QCoreApplication>
#include <algorithm>

namespace
{

constexpr qint64 kPassIntervalNs = 10'000'000;
// Reading the clock costs about as much as one step of a filter, so quick steps read it only
// every so many steps; the stride adapts so that the clock is read about this often.
constexpr qint64 kClockReadIntervalNs = 100'000;
constexpr unsigned kLongestStride = 1024;

} // namespace

TMessagePump::TMessagePump(std::function<bool()> stopRequested)
    : m_stopRequested(std::move(stopRequested))
{
    m_sincePass.start();
}

bool TMessagePump::KeepGoing()
{
    if (++m_steps >= m_stride) {
        m_steps = 0;
        const qint64 now = m_sincePass.nsecsElapsed();
        const qint64 sinceRead = now - m_lastRead;
        if (sinceRead > 2 * kClockReadIntervalNs)
            m_stride = std::max(1u, m_stride / 2);
        else if (sinceRead < kClockReadIntervalNs / 2)
            m_stride = std::min(kLongestStride, m_stride * 2);
        m_lastRead = now;
        if (now >= kPassIntervalNs) {
            QCoreApplication::processEvents();
            m_sincePass.restart();
            m_lastRead = 0;
        }
    }
    return !IsApplicationTerminating() && !(m_stopRequested && m_stopRequested());
}
