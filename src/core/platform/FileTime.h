#pragma once

#include <QtGlobal>

// A file's last-write time as milliseconds since the epoch: the form the per-file work of a
// search or a backup keeps, because it costs nothing to compare and converts only when shown.
using TFileTime = qint64;
