#pragma once

// The lines the command-line tool and the running desktop program exchange over the
// single-instance socket when the tool hands a command over. Each line is a word and its
// fields, separated by single spaces and ended by "\n"; every field is percent-encoded from the
// bytes TextToFileName makes of it, so that any path or name round-trips byte for byte.
//
// The tool's first line is the request: "fernhold-command", the protocol version, the tool's
// Data folder, the command and its fields. A program that speaks another version answers
// "unsupported" and closes.

#include <QByteArray>
#include <QString>
#include <QStringList>

inline constexpr int CommandProtocolVersion = 1;

struct TChannelLine {
    QString Word;
    QStringList Fields;
};

QByteArray EncodeChannelLine(const QString &word, const QStringList &fields = {});
// A line without its "\n"; a line without a word gives an empty Word.
TChannelLine DecodeChannelLine(const QByteArray &line);

// The request line of a command of the tool, and whether a line is one.
QByteArray EncodeCommandRequest(const QString &dataFolder, const QStringList &command);
bool IsCommandRequest(const QByteArray &line);
