#pragma once

// Transfer speed over the most recent samples, optionally held to a limit. The progress
// window uses it with 5000 samples (5001 time stamps) in bytes per second and no limit.
//
// The samples form a ring of SampleCount slots in which a new sample takes the place of the
// oldest, so a push costs the same whatever the count; the speed is the sum of the samples'
// lengths over the time from the oldest stamped slot to the newest one.

#include "core/runloop/Ticks.h"

#include <QtGlobal>
#include <functional>
#include <mutex>
#include <vector>

struct TSpeedDataSample {
    qint64 DataLen = 0;
    // A 32-bit tick count; 0 marks an empty slot.
    qint64 Time = 0;
};

class TSpeedControl
{
public:
    using TTickSource = std::function<quint32()>;

    // `IsMultiThread`: Start, Update and SampleCount changes take a lock. `tickSource` is the
    // clock (tests fix it).
    explicit TSpeedControl(bool IsMultiThread, TTickSource tickSource = TickCount);

    void SetEnabled(bool value) { FSpeedLimited = value; }
    qint64 CurrentSpeed() const { return FCurrentSpeed; }
    // Reads the number of slots: one more than the count last written.
    qint64 SampleCount() const { return FSpeedSampleCount; }
    // n slots + 1, existing samples kept; ignored for n <= 0 or when it changes nothing.
    void SetSampleCount(qint64 n);
    // Factor from bytes per millisecond to the reported unit (1000: bytes per second).
    void SetTimeLength(qint64 value) { FTimeLength = value; }

    // Empties the samples and stamps the start.
    void Start();
    // Records `ADataLen` more bytes now and recomputes the speed; when a limit is set and
    // exceeded, sleeps in proportion.
    void Update(qint64 ADataLen);

private:
    void PushSample(qint64 dataLen, qint64 time);
    void ComputeSpeed();
    // Slot `i` counted from the oldest.
    TSpeedDataSample &slot(qint64 i);
    std::unique_lock<std::mutex> lock();

    bool FSpeedLimited = false;
    qint64 FCurrentSpeed = 0;
    qint64 FSpeedMax = -1;
    std::vector<TSpeedDataSample> FSpeedSamples;
    qint64 FSpeedSampleCount = 0;
    qint64 FTimeLength = 1;
    std::mutex FCriticalSection;
    bool FNeeLock = false;
    TTickSource FTickSource;
    // Index of the oldest slot in FSpeedSamples, and the sum of all slots' lengths.
    qint64 m_oldest = 0;
    qint64 m_sum = 0;
};
