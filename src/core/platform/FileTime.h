#pragma once

#include <QtGlobal>
#include <ctime>

// A file's last-write time as milliseconds since the epoch: the form the per-file work of a
// search or a backup keeps, because it costs nothing to compare and converts only when shown.
using TFileTime = qint64;

// A time as the file system keeps it (stat's st_mtim), in that form.
inline TFileTime FileTimeOf(const struct timespec &time)
{
    return TFileTime(time.tv_sec) * 1000 + time.tv_nsec / 1000000;
}
