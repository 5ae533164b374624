/*
 * Reads part of a file into memory, and writes files either in place or through a temporary file
 * renamed over the target. The piecewise writer is used in the order create, write, close; it
 * keeps its first failure and refuses writes after it, and the in-place whole-file write is one
 * pass through it. The replacing write works on a descriptor directly and returns an errno instead
 * of a text.
 */
#include "FileIO.h"

#include "FileDescriptor.h"
#include "FileNames.h"
#include "SystemError.h"
#include "TargetFolder.h"

#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace
{

// Read-only is the owner's missing write bit; a file the user cannot make writable stays as it
// is and the write is not tried.
bool clearReadOnly(const QByteArray &name)
{
    // A file that is missing or cannot be looked at counts as success: the open that follows
    // creates it or fails with its own reason.
    struct stat st;
    if (::stat(name.constData(), &st) != 0 || (st.st_mode & S_IWUSR) != 0)
        return true;
    // The mask 07777 carries the setuid, setgid and sticky bits over; 0444 becomes 0644.
    return ::chmod(name.constData(), (st.st_mode & 07777) | S_IWUSR) == 0;
}

// Reads until `size` bytes are in or the file ends; the number read, -1 on an error.
qint64 readAt(int fd, char *data, qint64 size, qint64 offset)
{
    qint64 done = 0;
    while (done < size) {
        const ssize_t n = ::pread(fd, data + done, size_t(size - done), off_t(offset + done));
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            return -1;
        if (n == 0)
            break;
        done += n;
    }
    return done;
}

} // namespace

bool ReadFilePart(const QString &fileName, QByteArray &data, qint64 count, qint64 offset)
{
    data.clear();
    const auto fd = TFileDescriptor::openForReading(fileName);
    struct stat st;
    if (!fd.isOpen() || offset < 0 || ::fstat(fd.get(), &st) != 0 || S_ISDIR(st.st_mode))
        return false;
    // With a size of 100, an offset of 90 and a count of 50, 10 bytes are wanted; from offset 100
    // on there are none, which is a success with empty data.
    const qint64 wanted = std::min<qint64>(count, st.st_size - offset);
    if (wanted <= 0)
        return true;
    data.resize(wanted);
    const qint64 got = readAt(fd.get(), data.data(), wanted, offset);
    if (got < 0) {
        data.clear();
        return false;
    }
    // A file that shrank since fstat gives what is left.
    data.truncate(got);
    return true;
}

bool WriteFileBytes(const QString &fileName, QByteArrayView bytes)
{
    TFileWriter writer;
    return writer.Create(fileName, true) && writer.Write(bytes) && writer.Close();
}

int ReplaceFileBytes(const QString &fileName, QByteArrayView bytes)
{
    const QByteArray name = TextToFileName(fileName);
    const qsizetype slash = fileName.lastIndexOf(u'/');
    // The same folder, because a rename cannot cross file systems. Without a slash the index is
    // -1, so the folder part is empty and the whole text is the name.
    const QByteArray part =
        TextToFileName(fileName.first(slash + 1) + PartFileNameOf(fileName.sliced(slash + 1)));
    // O_EXCL refuses a name that already exists, even a link, so the bytes go into a file created
    // here.
    const int flags = O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC;
    int fd = ::open(part.constData(), flags, 0644);
    // A part file left behind is removed and the open tried once more; a second failure is
    // returned.
    if (fd < 0 && errno == EEXIST && ::unlink(part.constData()) == 0)
        fd = ::open(part.constData(), flags, 0644);
    if (fd < 0)
        return errno;
    TFileDescriptor file(fd);
    int error = 0;
    // The rename comes last, after every byte is written and the close has succeeded, so a failure
    // before it leaves the old file untouched.
    if (!file.writeAll(bytes) || !file.close() || ::rename(part.constData(), name.constData()) != 0)
        error = errno != 0 ? errno : EIO;
    // The errno is already saved, so the unlink cannot alter the result.
    if (error != 0)
        ::unlink(part.constData());
    return error;
}

TFileWriter::TFileWriter() = default;

TFileWriter::~TFileWriter() = default;

bool TFileWriter::Create(const QString &fileName, bool makeWritable)
{
    // Closes a file still open from an earlier call and lets the writer be used again after a
    // failure.
    m_fd.reset();
    m_error.clear();
    const QByteArray name = TextToFileName(fileName);
    if (makeWritable && !clearReadOnly(name))
        return fail();
    m_fd = std::make_unique<TFileDescriptor>(
        ::open(name.constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666));
    return m_fd->isOpen() || fail();
}

bool TFileWriter::Write(QByteArrayView bytes)
{
    if (!m_fd || !m_fd->isOpen() || !m_error.isEmpty())
        return false;
    return m_fd->writeAll(bytes) || fail();
}

bool TFileWriter::Close()
{
    if (!m_fd || !m_fd->isOpen())
        return false;
    // The file is closed even after a failed write, but the result is then false.
    const bool closed = m_fd->close() || fail();
    return closed && m_error.isEmpty();
}

// Returns false so that a step can be written as "step || fail()".
bool TFileWriter::fail()
{
    if (m_error.isEmpty())
        m_error = LastErrorText();
    return false;
}
