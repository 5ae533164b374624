#pragma once

// Dates and date-times as the data files, the windows and the log write them: "yyyy-mm-dd" and
// "yyyy-mm-dd hh:nn:ss" in local time, hours 00..23, ":" written as the user's time separator.
//
// Two forms of a moment: QDateTime (an invalid one means "no date") for the windows, and
// TFileTime for the per-file work of a search or a backup, which handles up to a million files
// and so converts with the C library and formats by hand.

#include "FormatSettings.h"
#include "core/platform/FileTime.h"

#include <QDateTime>
#include <QLocale>
#include <QString>
#include <QStringView>
#include <optional>

// "yyyy-mm-dd"; empty for an invalid value.
QString DateText(const QDateTime &value);
// "yyyy-mm-dd hh:nn:ss"; empty for an invalid value.
QString DateTimeText(const QDateTime &value, const TFormatSettings &fs = FormatSettings());
QString DateTimeText(TFileTime time, const TFormatSettings &fs = FormatSettings());

// A moment in the user's own form, as the locale writes it: its short date, a blank and its long
// time without the time zone ('9/20/13 3:04:05 PM' in the United States, '20.09.13 15:04:05' in
// Germany); the date alone at exactly midnight. Empty for an invalid value.
QString LocaleDateTimeText(const QDateTime &value, const QLocale &locale = QLocale());

// Midnight of the date that `s` holds as year-month-day with "-" between the numbers
// ('2013-09-23', '2013-9-3'); invalid for any other text, a trailing time part included.
QDateTime TextToDate(QStringView s);
// The moment a text of the exact form "yyyy-mm-dd hh:nn:ss" denotes (":" or the user's time
// separator); nothing for any other text, so that it never compares as the same time.
std::optional<TFileTime> TextToFileTime(QStringView s,
                                        const TFormatSettings &fs = FormatSettings());

// True when the two moments lie less than 5 whole seconds apart, in either direction. An
// invalid QDateTime is close to nothing: a time that could not be read never makes a file look
// unchanged.
bool TimesClose(const QDateTime &a, const QDateTime &b);
bool TimesClose(TFileTime a, TFileTime b);
