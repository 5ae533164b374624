#pragma once

// The text form of every data file: UTF-16LE with a byte-order mark and CR LF after every line.
// Lines are read and written in slices, so that a file of a million lines costs little memory
// beyond what its reader keeps of them.

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QStringView>
#include <functional>
#include <vector>

using TLineSink = std::function<void(QStringView line)>;
using TByteSink = std::function<bool(QByteArrayView bytes)>;

// The longest line a data file holds: far longer than any path or record, so that a longer one
// (a damaged or hostile file) is refused before it costs time and memory.
inline constexpr qsizetype MaxDataLineLength = 1024 * 1024;

// Turns the bytes of a file, handed over in slices of any size, into lines: a leading FF FE mark
// is skipped, each CR, LF and CR LF ends a line, text after the last line end is a last line, and
// an odd last byte is dropped. Buffers are reused from slice to slice. A line longer than
// MaxDataLineLength throws TLineTooLong as soon as it is seen, end or not.
class TLineSplitter
{
public:
    struct TLineTooLong {
        qint64 Line; // counted from 1
    };

    explicit TLineSplitter(TLineSink sink) : m_sink(std::move(sink)) {}

    void Feed(QByteArrayView bytes);
    void Finish() { split(true); }

private:
    void appendUnits(QByteArrayView bytes);
    void split(bool final);

    TLineSink m_sink;
    qint64 m_lines = 0;
    QByteArray m_head;
    bool m_markChecked = false;
    std::vector<char16_t> m_text;
    char m_oddByte = 0;
    bool m_hasOddByte = false;
};

// Encodes lines into slices of a file image, each handed to the sink when full: the mark first,
// then each line's text (given in one or several pieces) followed by CR LF.
class TLineWriter
{
public:
    explicit TLineWriter(TByteSink sink);

    // False once the sink has refused a slice.
    bool Append(QStringView text);
    bool EndLine();
    // Hands over what is left.
    bool Finish();

private:
    bool flush();

    TByteSink m_sink;
    std::vector<char16_t> m_slice;
    bool m_ok = true;
};

// Reads the lines of a data file; a missing file has none. `decode` (when given) turns the whole
// file's bytes into the text's first. Without it a large file is read in slices and `keepGoing`
// (when given) is asked after each: false ends the read and the result is false. `bytesRead`
// receives the size read. Throws FileError when the file exists but cannot be read, is not a
// regular file, is not safe to use, or holds a line longer than MaxDataLineLength.
bool ReadLineFile(const QString &fileName, const TLineSink &sink,
                  const std::function<bool()> &keepGoing = {},
                  const std::function<QByteArray(const QByteArray &)> &decode = {},
                  qint64 *bytesRead = nullptr);

// Writes a data file atomically, synced to the disk before it takes the file's name: `write`
// hands the bytes to the sink it is given. Throws FileError when any write (or `write` itself),
// the sync or the rename fails; the previous file is then left as it was and no temporary file
// remains.
void SaveDataFile(const QString &fileName, const std::function<bool(const TByteSink &)> &write);
