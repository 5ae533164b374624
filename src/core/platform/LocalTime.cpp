/*
 * Converts between epoch seconds and local calendar fields with localtime_r and mktime, shifting
 * tm's years since 1900 and zero-based months each way.
 */
#include "LocalTime.h"

#include <cerrno>
#include <cstdlib>
#include <ctime>

std::optional<TLocalTime> LocalTimeOf(qint64 secsSinceEpoch)
{
    const time_t t = time_t(secsSinceEpoch);
    tm fields{};
    if (localtime_r(&t, &fields) == nullptr)
        return std::nullopt;
    return TLocalTime{fields.tm_year + 1900, fields.tm_mon + 1, fields.tm_mday,
                      fields.tm_hour,        fields.tm_min,     fields.tm_sec};
}

std::optional<qint64> SecsSinceEpochOf(const TLocalTime &local)
{
    tm fields{};
    fields.tm_year = local.Year - 1900;
    fields.tm_mon = local.Month - 1;
    fields.tm_mday = local.Day;
    fields.tm_hour = local.Hour;
    fields.tm_min = local.Minute;
    fields.tm_sec = local.Second;
    // A negative value makes mktime work out from the zone whether summer time applies; 0 would
    // put summer times an hour off.
    fields.tm_isdst = -1;
    // -1 is also the second before the epoch; only errno tells the two apart.
    errno = 0;
    const time_t t = mktime(&fields);
    if (t == time_t(-1) && errno != 0)
        return std::nullopt;
    return qint64(t);
}

void PinLocalTimeZone()
{
    // A zone already set in the environment wins.
    if (getenv("TZ") == nullptr) {
        setenv("TZ", ":/etc/localtime", 1);
        tzset();
    }
}
