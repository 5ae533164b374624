/*
 * Reads data files through a checked descriptor and saves them through a temporary file that is
 * renamed into place. Both classes ask DataFileDanger before they touch the path, and both keep
 * the cause of a failure in a TDataFileError. A writer goes through Open, Write and Commit in that
 * order; its first failure is remembered, blocks the later steps and leaves the temporary file to
 * discard. RemoveLeftSaves recognises by name what a killed save could not remove itself.
 */
#include "DataFile.h"

#include "DataFileSafety.h"
#include "FileDescriptor.h"
#include "FileNames.h"
#include "SystemError.h"

#include <QRandomGenerator>
#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace
{

// Hidden and ending like every temporary file of the program, so that no search (the Data
// folder may lie inside a backed-up folder) ever picks one up.
const QByteArray kTempSuffix = QByteArrayLiteral(".fernhold-part");
constexpr int kTempNameAttempts = 16;
constexpr qsizetype kTagLength = 8;

QByteArray randomTag()
{
    static const char kDigits[] = "0123456789abcdefghijklmnopqrstuvwxyz";
    QByteArray tag(kTagLength, '0');
    // The size minus one leaves out the string's closing zero byte.
    for (char &c : tag)
        c = kDigits[QRandomGenerator::global()->bounded(int(sizeof(kDigits) - 1))];
    return tag;
}

// The path a save replaces: a link to a data file stays a link, and its target gets the bytes.
QByteArray finalPath(const QByteArray &path)
{
    // Renaming onto a link would replace the link itself, so the save needs the path of its
    // target.
    char resolved[PATH_MAX];
    struct stat st;
    if (::lstat(path.constData(), &st) == 0 && S_ISLNK(st.st_mode) &&
        ::realpath(path.constData(), resolved))
        return QByteArray(resolved);
    return path;
}

// A save's temporary file: "." + the data file's name + "." + tag + the suffix.
bool isSaveLeftover(QByteArrayView name)
{
    // For '.log.a1b2c3d4.fernhold-part' this is 27 - 14 - 8 - 1 = 4, the dot after 'log'. A name
    // that is too short gives a value below 2 and is refused before it is used as an index.
    const qsizetype tagDot = name.size() - kTempSuffix.size() - kTagLength - 1;
    return name.startsWith('.') && name.endsWith(kTempSuffix) && tagDot > 1 && name[tagDot] == '.';
}

} // namespace

void RemoveLeftSaves(const QString &dataFolder)
{
    DIR *folder = ::opendir(TextToFileName(dataFolder).constData());
    if (!folder)
        return;
    while (const struct dirent *entry = ::readdir(folder)) {
        // Links and folders with a matching name stay: the entry itself is examined, not what it
        // points to.
        struct stat st;
        if (isSaveLeftover(entry->d_name) &&
            ::fstatat(::dirfd(folder), entry->d_name, &st, AT_SYMLINK_NOFOLLOW) == 0 &&
            S_ISREG(st.st_mode))
            (void)::unlinkat(::dirfd(folder), entry->d_name, 0);
    }
    ::closedir(folder);
}

QString TDataFileError::Text() const
{
    if (!Danger.isEmpty())
        return Danger;
    return NotRegularFile ? QStringLiteral("Not a regular file") : ErrorText(ErrorNumber);
}

// ErrorNumber says something only when neither of the other two causes is set.
bool TDataFileError::NoSpace() const
{
    return Danger.isEmpty() && !NotRegularFile && IsNoSpaceError(ErrorNumber);
}

// Constructor and destructor are defined here because the unique_ptr needs the complete
// TFileDescriptor, which the header only declares.
TDataFileReader::TDataFileReader() = default;

TDataFileReader::~TDataFileReader() = default;

TDataFileReader::TOpen TDataFileReader::Open(const QString &fileName)
{
    m_error = {};
    // Checked before the file is looked for, so a danger gives Failed even where nothing exists
    // yet.
    m_error.Danger = DataFileDanger(fileName);
    if (!m_error.Danger.isEmpty())
        return TOpen::Failed;
    // O_NONBLOCK: opening a FIFO for reading would otherwise wait for a writer that never comes.
    const int fd =
        ::open(TextToFileName(fileName).constData(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
    if (fd < 0) {
        if (errno == ENOENT)
            return TOpen::Missing;
        m_error.ErrorNumber = errno;
        return TOpen::Failed;
    }
    m_fd = std::make_unique<TFileDescriptor>(fd);
    struct stat st;
    // Examines the opened file rather than the path, so the answer holds for exactly what will be
    // read.
    if (::fstat(fd, &st) != 0) {
        // Saved before the reset, as closing the descriptor may change errno.
        m_error.ErrorNumber = errno;
        m_fd.reset();
        return TOpen::Failed;
    }
    if (!S_ISREG(st.st_mode)) {
        m_error.NotRegularFile = true;
        m_fd.reset();
        return TOpen::Failed;
    }
    return TOpen::Opened;
}

qint64 TDataFileReader::Read(char *data, qint64 size)
{
    if (!m_fd)
        return -1;
    for (;;) {
        const ssize_t n = ::read(m_fd->get(), data, size_t(size));
        if (n >= 0)
            return n;
        // A signal that interrupts the read is no error; the read is repeated.
        if (errno != EINTR) {
            m_error.ErrorNumber = errno;
            return -1;
        }
    }
}

bool TDataFileReader::ReadAll(QByteArray &bytes)
{
    bytes.clear();
    constexpr qint64 kSlice = 64 * 1024;
    for (;;) {
        const qsizetype start = bytes.size();
        bytes.resize(start + kSlice);
        const qint64 n = Read(bytes.data() + start, kSlice);
        // Cuts the slice back to what arrived. A short read does not end the loop, only 0 or an
        // error does; after an error, bytes keeps what was read before it.
        bytes.resize(start + std::max<qint64>(n, 0));
        if (n <= 0)
            return n == 0;
    }
}

TDataFileWriter::TDataFileWriter(const QString &fileName) : m_fileName(fileName) {}

TDataFileWriter::~TDataFileWriter()
{
    discard();
}

bool TDataFileWriter::Open()
{
    m_error.Danger = DataFileDanger(m_fileName);
    if (!m_error.Danger.isEmpty()) {
        m_failed = true;
        return false;
    }
    m_finalName = finalPath(TextToFileName(m_fileName));
    mode_t mode = DataFileMode;
    bool existing = false;
    struct stat st;
    if (::stat(m_finalName.constData(), &st) == 0) {
        if (!S_ISREG(st.st_mode)) {
            m_error.NotRegularFile = true;
            m_failed = true;
            return false;
        }
        existing = true;
        mode = st.st_mode & 07777;
    }
    const qsizetype slash = m_finalName.lastIndexOf('/');
    // The temporary file lies in the target's own folder because rename cannot cross file systems:
    // '/d/log' gives '/d/.log.' plus tag and suffix.
    const QByteArray stem = m_finalName.left(slash + 1) + '.' + m_finalName.mid(slash + 1) + '.';
    int fd = -1;
    for (int attempt = 0; fd < 0 && attempt < kTempNameAttempts; ++attempt) {
        m_tempName = stem + randomTag() + kTempSuffix;
        // O_EXCL refuses a name that is already taken, even by a link. Only that case is worth
        // another tag; other errors end the loop.
        fd = ::open(m_tempName.constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC,
                    DataFileMode);
        if (fd < 0 && errno != EEXIST)
            break;
    }
    if (fd < 0) {
        // No file of ours has this name, so discard must not find it and unlink it.
        m_tempName.clear();
        return fail(errno);
    }
    m_fd = std::make_unique<TFileDescriptor>(fd);
    // The replacement keeps the permissions of the file it replaces.
    if (existing && ::fchmod(fd, mode) != 0)
        return fail(errno);
    return true;
}

bool TDataFileWriter::Write(QByteArrayView bytes)
{
    if (m_failed || !m_fd)
        return false;
    // fail returns false, so a failed write records its error and yields false in one expression.
    return m_fd->writeAll(bytes) || fail(errno);
}

bool TDataFileWriter::Commit()
{
    if (m_failed || !m_fd) {
        discard();
        return false;
    }
    // The bytes reach the disk before the name does: after a power cut the file is either the
    // old one or the whole new one.
    if (::fsync(m_fd->get()) != 0 || !m_fd->close() ||
        ::rename(m_tempName.constData(), m_finalName.constData()) != 0) {
        // Records errno first, since the close and unlink in discard may change it.
        fail(errno);
        discard();
        return false;
    }
    m_fd.reset();
    // The name is gone after the rename; clearing it leaves the destructor nothing to remove.
    m_tempName.clear();
    return true;
}

bool TDataFileWriter::Replace(const QString &fileName, QByteArrayView bytes, TDataFileError &error)
{
    TDataFileWriter writer(fileName);
    const bool saved = writer.Open() && writer.Write(bytes) && writer.Commit();
    // Copied on success too, where it reports no cause. If Open or Write failed, the writer's
    // destructor removes the temporary file.
    error = writer.Error();
    return saved;
}

bool TDataFileWriter::fail(int errorNumber)
{
    // Keeps the first error, which is the cause; later ones may only follow from it.
    if (!m_failed)
        m_error.ErrorNumber = errorNumber;
    m_failed = true;
    return false;
}

// Can be called repeatedly, as Commit and then the destructor do: the second call finds no
// descriptor and no name.
void TDataFileWriter::discard()
{
    m_fd.reset();
    if (!m_tempName.isEmpty())
        ::unlink(m_tempName.constData());
    m_tempName.clear();
}
