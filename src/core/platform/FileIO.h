#pragma once

// Small whole-file reads and writes outside the data files: previews of file contents and the
// history export. Failures show only in the results.

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QStringView>

// Reads min(count, size - offset) bytes from `offset` on (nothing when that is not positive)
// and returns true; false, with `data` empty, when the file cannot be opened or read.
bool ReadFilePart(const QString &fileName, QByteArray &data, qint64 count, qint64 offset);

// Creates or replaces the file with `bytes`. An existing read-only file is made writable for its
// owner first; false when that, or any write, fails.
bool WriteFileBytes(const QString &fileName, QByteArrayView bytes);
// WriteFileBytes of the UTF-16LE code units of `text`, without a byte-order mark.
bool WriteFileText(const QString &fileName, QStringView text);
