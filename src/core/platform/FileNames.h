#pragma once

// File names as the program holds them. Linux names are bytes, mostly UTF-8 but not always: an
// old Latin-1 "é" is the lone byte 0xE9. Every path the program hands to the system or takes from
// it goes through this one pair of conversions, so that any name round-trips byte for byte:
// valid UTF-8 becomes its text, and each byte that is not part of valid UTF-8 becomes the code
// point U+DC00 + byte (U+DC80..U+DCFF, lone low surrogates, which no valid UTF-8 decodes to),
// and that code point encodes back to the byte. Such text is stored as it is (the data files
// are UTF-16), and DisplayFileName makes it readable.

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QStringView>
#include <QUrl>

QString FileNameToText(QByteArrayView bytes);
QByteArray TextToFileName(QStringView text);

// The form people read, in windows, logs and terminal output: each byte that is not valid UTF-8
// shows as "\x" and two upper-case hex digits ("caf\xE9.txt"); everything else is unchanged.
QString DisplayFileName(QStringView text);

// A "file:" URL of a local path and back, byte-exact (desktop hand-offs, drag and drop).
QUrl FileNameToUrl(const QString &path);
QString UrlToFileName(const QUrl &url);
