#pragma once

// The texts of the progress window. Sizes are grouped size texts ('1.5 MB', '1,023 Bytes');
// counts are plain decimals.

#include <QString>

// '(Speed: 1.5 MB/s,  Time Left: 1:05s) '; the time left is "-" while the speed is 0 or
// beyond 32 bits.
QString SpeedAndTimeLeftText(qint64 speed, qint64 totalBytes, qint64 doneBytes);
// '(Size: 1.5 MB / 10 MB,   File: 3 / 12) '.
QString SizeAndFilesText(qint64 bytes, qint64 totalBytes, qint64 files, qint64 totalFiles);
// 'Error: 2 (Permission denied)': the last failure's text only while there are errors.
QString ErrorLabelText(qint64 errors, const QString &lastErrorMsg);
// What the speed line says while the user holds the copy: '(Speed: paused,  Time Left: paused) '.
QString PausedSpeedText();
// Search summary: 'Total Files = 12,  Total Size = 3.5 MB'.
QString SearchSummaryText(qint64 files, qint64 size);
// Copy summary: '( Total Copied = 10, Failed = 1 )'.
QString CopySummaryText(qint64 done, qint64 errors);
// Speed line of the copy summary: '(Speed: 1.5 MB/s,  Time Cost: 1:05s) '.
QString SpeedAndTimeCostText(qint64 speed, qint64 elapsedSeconds);
// '(12) ': the files found so far.
QString FoundText(qint64 found);
// '(2 / 5) ': items or files done out of all.
QString DoneOfTotalText(qint64 done, qint64 total);
// `part` of `whole` in percent, rounded half to even; 0 when `whole` is not positive.
int PercentOf(qint64 part, qint64 whole);
