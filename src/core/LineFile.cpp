/*
 * Moves lines of text between UTF-16LE files and callbacks, one slice at a time. ReadLineFile
 * feeds the bytes it reads to a TLineSplitter, which joins what the slice borders cut apart and
 * calls the sink once per line; Finish has to follow the last Feed, or a last line without a line
 * end is lost. TLineWriter goes the other way and fills slices for a byte sink. SaveDataFile
 * supplies such a sink on top of a file and commits it after the callback has succeeded.
 */
#include "LineFile.h"

#include "FileError.h"
#include "core/platform/DataFile.h"

#include <QSysInfo>
#include <QtEndian>
#include <algorithm>
#include <cstring>

namespace
{

// Reading in slices keeps the peak memory of a large load close to the size of the lines alone;
// small slices also keep the buffers in memory pages that are already mapped.
constexpr qint64 kSliceBytes = 256 * 1024;

} // namespace

void TLineSplitter::Feed(QByteArrayView bytes)
{
    // The first slice may hold a single byte, so two bytes are gathered in m_head before the mark
    // is judged. If they are not FF FE they are the first character and go on as text.
    if (!m_markChecked) {
        const qsizetype take = std::min<qsizetype>(2 - m_head.size(), bytes.size());
        m_head.append(bytes.first(take));
        bytes = bytes.sliced(take);
        if (m_head.size() < 2)
            return;
        m_markChecked = true;
        if (!(uchar(m_head[0]) == 0xFF && uchar(m_head[1]) == 0xFE))
            appendUnits(m_head);
    }
    appendUnits(bytes);
    split(false);
}

void TLineSplitter::appendUnits(QByteArrayView bytes)
{
    if (bytes.isEmpty())
        return;
    // A slice of odd length leaves the low byte of a unit behind. It is joined with the first byte
    // here: 0x41 kept, then 0x00, gives U+0041.
    if (m_hasOddByte) {
        m_text.push_back(char16_t(uchar(m_oddByte) | (uchar(bytes[0]) << 8)));
        bytes = bytes.sliced(1);
        m_hasOddByte = false;
    }
    const qsizetype units = bytes.size() / 2;
    const size_t at = m_text.size();
    m_text.resize(at + size_t(units));
    // Copied as bytes because the source need not be aligned for char16_t, for instance after the
    // one-byte step above.
    std::memcpy(m_text.data() + at, bytes.data(), size_t(units) * 2);
    if constexpr (QSysInfo::ByteOrder == QSysInfo::BigEndian) {
        for (size_t i = at; i < m_text.size(); ++i)
            m_text[i] = qFromLittleEndian(m_text[i]);
    }
    if (bytes.size() % 2) {
        m_oddByte = bytes.back();
        m_hasOddByte = true;
    }
}

void TLineSplitter::split(bool final)
{
    const char16_t *text = m_text.data();
    const size_t n = m_text.size();
    size_t start = 0;
    for (size_t i = 0; i < n; ++i) {
        const char16_t c = text[i];
        if (c != u'\r' && c != u'\n')
            continue;
        // The LF that may pair with a CR at the very end comes with the next slice.
        if (c == u'\r' && i + 1 == n && !final)
            break;
        // m_lines counts the lines already delivered, so the line that fails is the next one.
        if (qsizetype(i - start) > MaxDataLineLength)
            throw TLineTooLong{m_lines + 1};
        ++m_lines;
        // The view points into m_text, which changes after the loop: a sink that keeps the line
        // must copy it.
        m_sink(QStringView(text + start, qsizetype(i - start)));
        if (c == u'\r' && i + 1 < n && text[i + 1] == u'\n')
            ++i;
        start = i + 1;
    }
    // The unfinished rest is measured too; otherwise a file without line ends would pile up in
    // m_text until its end.
    if (qsizetype(n - start) > MaxDataLineLength)
        throw TLineTooLong{m_lines + 1};
    if (final && start < n) {
        ++m_lines;
        m_sink(QStringView(text + start, qsizetype(n - start)));
        start = n;
    }
    // What stays is the start of an unfinished line, with its CR if that came last. The next slice
    // is appended to it and the line is scanned again from its start.
    m_text.erase(m_text.begin(), m_text.begin() + std::ptrdiff_t(start));
}

TLineWriter::TLineWriter(TByteSink sink) : m_sink(std::move(sink))
{
    // The reserved capacity is the slice size: Append flushes when it is reached, and clear()
    // keeps it, so the vector does not reallocate.
    m_slice.reserve(size_t(kSliceBytes / 2));
    // The mark waits in the first slice, so a file without any line still gets it when Finish is
    // called.
    m_slice.push_back(u'\uFEFF');
}

bool TLineWriter::flush()
{
    if constexpr (QSysInfo::ByteOrder == QSysInfo::BigEndian) {
        for (char16_t &c : m_slice)
            c = qToLittleEndian(c);
    }
    // After one refusal m_ok stays false and the sink is not called again.
    m_ok = m_ok && m_sink(QByteArrayView(reinterpret_cast<const char *>(m_slice.data()),
                                         qsizetype(m_slice.size() * 2)));
    m_slice.clear();
    return m_ok;
}

bool TLineWriter::Append(QStringView text)
{
    while (m_ok && !text.isEmpty()) {
        if (m_slice.size() == m_slice.capacity() && !flush())
            break;
        const qsizetype take =
            std::min<qsizetype>(text.size(), qsizetype(m_slice.capacity() - m_slice.size()));
        m_slice.insert(m_slice.end(), text.utf16(), text.utf16() + take);
        text = text.sliced(take);
    }
    return m_ok;
}

bool TLineWriter::EndLine()
{
    return Append(u"\r\n");
}

bool TLineWriter::Finish()
{
    return flush();
}

bool ReadLineFile(const QString &fileName, const TLineSink &sink,
                  const std::function<bool()> &keepGoing,
                  const std::function<QByteArray(const QByteArray &)> &decode, qint64 *bytesRead)
{
    qint64 total = 0;
    if (bytesRead)
        *bytesRead = 0;
    TDataFileReader file;
    switch (file.Open(fileName)) {
    case TDataFileReader::TOpen::Missing:
        return true;
    case TDataFileReader::TOpen::Failed:
        throw FileError::cannotRead(fileName, file.Error());
    case TDataFileReader::TOpen::Opened:
        break;
    }
    TLineSplitter splitter(sink);
    try {
        if (decode) {
            QByteArray raw;
            if (!file.ReadAll(raw))
                throw FileError::cannotRead(fileName, file.Error());
            total = raw.size();
            // An empty file skips `decode` altogether, so that function need not handle empty
            // input.
            if (total > 0)
                splitter.Feed(decode(raw));
        } else {
            QByteArray slice(kSliceBytes, Qt::Uninitialized);
            qint64 got;
            while ((got = file.Read(slice.data(), slice.size())) > 0) {
                total += got;
                splitter.Feed(QByteArrayView(slice.constData(), got));
                // An ended read returns before Finish, so the unfinished line is not delivered and
                // `bytesRead` stays 0.
                if (keepGoing && !keepGoing())
                    return false;
            }
            if (got < 0)
                throw FileError::cannotRead(fileName, file.Error());
        }
        if (total > 0)
            splitter.Finish();
    } catch (const TLineSplitter::TLineTooLong &tooLong) {
        // Named, not shown: the line may be megabytes long.
        throw FileError(QStringLiteral("Cannot open file \"%1\". Line %2 is longer than %3 "
                                       "characters; no data file holds such a line.")
                            .arg(fileName)
                            .arg(tooLong.Line)
                            .arg(MaxDataLineLength),
                        FileError::TKind::Read);
    }
    if (bytesRead)
        *bytesRead = total;
    return true;
}

void SaveDataFile(const QString &fileName, const std::function<bool(const TByteSink &)> &write)
{
    TDataFileWriter file(fileName);
    // Commit is reached only when Open and `write` have both succeeded; any earlier failure goes
    // straight to the exception.
    const bool saved =
        file.Open() && write([&file](QByteArrayView bytes) { return file.Write(bytes); });
    if (!saved || !file.Commit())
        throw FileError::cannotSave(fileName, file.Error());
}
