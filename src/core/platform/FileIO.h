#pragma once

// Small whole-file reads and writes outside the data files, and files written piece by piece:
// previews of file contents and the history exports. Failures show only in the results.

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QStringView>
#include <memory>

class TFileDescriptor;

// Reads min(count, size - offset) bytes from `offset` on (nothing when that is not positive)
// and returns true; false, with `data` empty, when the file cannot be opened or read.
bool ReadFilePart(const QString &fileName, QByteArray &data, qint64 count, qint64 offset);

// Creates or replaces the file with `bytes`. An existing read-only file is made writable for its
// owner first; false when that, or any write, fails.
bool WriteFileBytes(const QString &fileName, QByteArrayView bytes);
// Puts a small file with `bytes` in place of `fileName` through a temporary file in the same
// folder and a rename, so that a link or anything else planted under that name is replaced,
// never written through. 0 on success, else the errno of the failure.
int ReplaceFileBytes(const QString &fileName, QByteArrayView bytes);

// A file written piece by piece: an export of a large history runs to hundreds of megabytes,
// more than is worth holding in memory at once.
class TFileWriter
{
public:
    TFileWriter();
    ~TFileWriter();
    TFileWriter(const TFileWriter &) = delete;
    TFileWriter &operator=(const TFileWriter &) = delete;

    // Creates or replaces the file; with `makeWritable` an existing read-only file is made
    // writable for its owner first. False when that fails; ErrorText says why.
    bool Create(const QString &fileName, bool makeWritable);
    // False once any write has failed (later writes are not tried).
    bool Write(QByteArrayView bytes);
    // Closes the file; false when it was never created, a write failed or the close failed.
    bool Close();
    // The system's text for the first failure; empty while there is none.
    const QString &ErrorText() const { return m_error; }

private:
    bool fail();

    std::unique_ptr<TFileDescriptor> m_fd;
    QString m_error;
};
