#pragma once

// Counts, sizes and durations as the windows and the log show them. Only the decimal and
// thousands separators follow the user's locale (FormatSettings.h).

#include "FormatSettings.h"

#include <QString>

// `value` in decimal with thousands separators: 1234567 gives '1,234,567'.
QString NumberText(qint64 value, const TFormatSettings &fs = FormatSettings());

// Size with a unit, at most two decimals and thousands separators: '1,023 Bytes', '1 KB',
// '1.5 KB', '1 MB'; from 1 TB on the unit stays TB ('1,024 TB').
QString SizeText(qint64 bytes, const TFormatSettings &fs = FormatSettings());

// Whole kilobytes rounded up, any byte at all counting as 1 KB: '0 KB', '1 KB', '2 KB' for 0,
// 1024 and 1025 bytes; negative sizes give '0 KB'.
QString KBText(qint64 bytes, const TFormatSettings &fs = FormatSettings());

// "5s", '1:05s', '2:03:04s': hours only when there are any, no leading zero; negative counts
// as 0.
QString DurationText(qint64 seconds);
