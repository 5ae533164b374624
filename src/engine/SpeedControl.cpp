/*
 * Measures throughput from a ring of byte counts and tick stamps. Update replaces the oldest
 * sample and derives the speed from a running sum, both under the optional lock, then sleeps after
 * releasing it. Start and Update return at once while disabled, so SetEnabled(true) has to come
 * first.
 */
#include "SpeedControl.h"

#include <QThread>

TSpeedControl::TSpeedControl(bool IsMultiThread, TTickSource tickSource)
    : FNeeLock(IsMultiThread), FTickSource(std::move(tickSource))
{
    SetSampleCount(15);
}

std::unique_lock<std::mutex> TSpeedControl::lock()
{
    return FNeeLock ? std::unique_lock(FCriticalSection) : std::unique_lock<std::mutex>();
}

TSpeedDataSample &TSpeedControl::slot(qint64 i)
{
    return FSpeedSamples[size_t((m_oldest + i) % FSpeedSampleCount)];
}

void TSpeedControl::SetSampleCount(qint64 n)
{
    if (n <= 0 || n + 1 == FSpeedSampleCount)
        return;
    const auto guard = lock();
    // The samples in order from the oldest, then cut or padded with empty slots at the end.
    std::vector<TSpeedDataSample> ordered;
    for (qint64 i = 0; i < FSpeedSampleCount; ++i)
        ordered.push_back(slot(i));
    ordered.resize(size_t(n + 1));
    FSpeedSamples = std::move(ordered);
    FSpeedSampleCount = n + 1;
    m_oldest = 0;
    m_sum = 0;
    for (const TSpeedDataSample &sample : FSpeedSamples)
        m_sum += sample.DataLen;
}

// Takes no lock itself: the mutex is not recursive, and Start and Update already hold it here.
void TSpeedControl::PushSample(qint64 dataLen, qint64 time)
{
    if (!FSpeedLimited)
        return;
    TSpeedDataSample &oldest = slot(0);
    // An empty slot has length 0, so the sum also holds while the ring fills.
    m_sum += dataLen - oldest.DataLen;
    oldest = {dataLen, time};
    m_oldest = (m_oldest + 1) % FSpeedSampleCount;
}

void TSpeedControl::ComputeSpeed()
{
    if (!FSpeedLimited) {
        FCurrentSpeed = 0;
        return;
    }
    qint64 oldestTime = 0;
    // Until the ring is full, the empty slots come first and are passed over.
    for (qint64 i = 0; i < FSpeedSampleCount && oldestTime <= 0; ++i)
        oldestTime = slot(i).Time;
    const qint64 newestTime = slot(FSpeedSampleCount - 1).Time;
    qint64 speed = 0;
    if (oldestTime > 0 && newestTime > 0) {
        const quint32 elapsed = TickDiff(quint32(newestTime), quint32(oldestTime));
        // 3000 bytes in 2000 ms with a factor of 1000 give 1500; adding 0.5 rounds to nearest.
        if (elapsed > 0)
            speed = qint64(double(m_sum) / elapsed * double(FTimeLength) + 0.5);
    }
    FCurrentSpeed = speed;
}

void TSpeedControl::Start()
{
    if (!FSpeedLimited)
        return;
    const auto guard = lock();
    FCurrentSpeed = 0;
    std::fill(FSpeedSamples.begin(), FSpeedSamples.end(), TSpeedDataSample());
    m_oldest = 0;
    m_sum = 0;
    // The zero-length stamp gives the first Update a time to measure from.
    PushSample(0, FTickSource());
}

void TSpeedControl::Update(qint64 ADataLen)
{
    if (!FSpeedLimited)
        return;
    {
        const auto guard = lock();
        PushSample(ADataLen, FTickSource());
        ComputeSpeed();
    }
    if (FCurrentSpeed > FSpeedMax && FSpeedMax > 0)
        QThread::msleep(quint64((FCurrentSpeed - FSpeedMax) / FSpeedMax));
}
