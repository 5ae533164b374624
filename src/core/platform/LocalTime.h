#pragma once

// Conversion between moments (seconds since the epoch) and the local calendar time of the
// system's zone, through the C library.

#include <QtGlobal>
#include <optional>

struct TLocalTime {
    int Year = 0;
    int Month = 0; // 1..12
    int Day = 0;   // 1..31
    int Hour = 0;  // 0..23
    int Minute = 0;
    int Second = 0;
};

// The local time of a moment; nothing when the C library cannot represent it.
std::optional<TLocalTime> LocalTimeOf(qint64 secsSinceEpoch);
// The moment a local time denotes (in an hour that a clock change repeats, the C library picks
// one of the two); nothing when it cannot be represented. The fields must form a valid date and
// time.
std::optional<qint64> SecsSinceEpochOf(const TLocalTime &local);

// With TZ unset, the C library reads /etc/localtime again on every conversion, which doubles the
// cost of a directory walk. Pointing TZ at that same file keeps the zone and drops the re-reads.
// Call once at start-up, before any other thread runs.
void PinLocalTimeZone();
