#pragma once

// The program's data files (the profile list, item lists, histories, the log, the global
// exclusions, the settings): read without ever blocking, and replaced whole.
//
// Reading opens without blocking and then refuses anything that is not a regular file: a FIFO
// put in a data file's place would otherwise hang the program for good.
//
// A save writes a temporary file beside the data file, checks every write, the sync to the disk
// and the close, and only then renames it over the data file. On any failure the temporary file
// is removed and the previous file stays as it was, so a full disk, a crash or a power cut
// leaves either the old file or the new one, never a short one.
//
// Neither reads nor writes a data file that others could have put in place (DataFileSafety).

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <memory>

class TFileDescriptor;

// Removes the temporary files that saves killed half-way left in `dataFolder`; only for the
// program that holds the folder's lock, as no save of another can be under way then.
void RemoveLeftSaves(const QString &dataFolder);

// Why a data file could not be read or saved.
struct TDataFileError {
    // Something other than a regular file (a folder, a FIFO, a device) is in the file's place.
    bool NotRegularFile = false;
    // Why the file is not safe to use (others may write it or its folder, a link they made), with
    // the command that mends it; empty when it is.
    QString Danger;
    // The system's error number otherwise.
    int ErrorNumber = 0;

    // The danger, "Not a regular file", or the system's text ("No space left on device").
    QString Text() const;
    // The disk, or the user's quota on it, is full.
    bool NoSpace() const;
};

class TDataFileReader
{
public:
    enum class TOpen {
        Opened,  // a regular file, ready to read
        Missing, // nothing at the path: the data reads as empty
        Failed,  // see Error(); also when the file or its folder is not safe, even if missing
    };

    TDataFileReader();
    ~TDataFileReader();
    TDataFileReader(const TDataFileReader &) = delete;
    TDataFileReader &operator=(const TDataFileReader &) = delete;

    TOpen Open(const QString &fileName);
    // Reads up to `size` bytes; the number read, 0 at the end of the file, -1 on an error.
    qint64 Read(char *data, qint64 size);
    // The rest of the file; false on an error.
    bool ReadAll(QByteArray &bytes);
    const TDataFileError &Error() const { return m_error; }

private:
    std::unique_ptr<TFileDescriptor> m_fd;
    TDataFileError m_error;
};

class TDataFileWriter
{
public:
    explicit TDataFileWriter(const QString &fileName);
    // Removes the temporary file of a save that was not committed.
    ~TDataFileWriter();
    TDataFileWriter(const TDataFileWriter &) = delete;
    TDataFileWriter &operator=(const TDataFileWriter &) = delete;

    // Creates the temporary file. A link to a data file stays a link: its target is replaced.
    bool Open();
    // False once any write has failed (later writes are not tried).
    bool Write(QByteArrayView bytes);
    // Syncs and closes the temporary file and renames it over the data file; false (and the
    // temporary file removed) when any step, or an earlier write, failed.
    bool Commit();
    const TDataFileError &Error() const { return m_error; }

    // Opens, writes `bytes` and commits.
    static bool Replace(const QString &fileName, QByteArrayView bytes, TDataFileError &error);

private:
    bool fail(int errorNumber);
    void discard();

    QString m_fileName;
    QByteArray m_finalName;
    QByteArray m_tempName;
    std::unique_ptr<TFileDescriptor> m_fd;
    TDataFileError m_error;
    bool m_failed = false;
};
