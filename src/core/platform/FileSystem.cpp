/*
 * Answers questions about paths by system calls on the bytes that TextToFileName gives. The plain
 * checks share two helpers: statPath follows a link at the end of the path, lstatPath looks at the
 * link itself, and the callers then test the mode bits. Nothing is cached, so an answer holds only
 * for the moment of the call, and two calls on one path may see different entries.
 */
#include "FileSystem.h"

#include "FileDescriptor.h"
#include "FileNames.h"

#include <QDir>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

namespace
{

// `st` is filled only when this returns true; after false, errno holds the reason, which PathError
// passes on.
bool statPath(const QString &path, struct stat &st)
{
    return ::stat(TextToFileName(path).constData(), &st) == 0;
}

bool lstatPath(const QString &path, struct stat &st)
{
    return ::lstat(TextToFileName(path).constData(), &st) == 0;
}

std::optional<struct statvfs> fileSystemOf(const QString &folder)
{
    struct statvfs fs;
    if (::statvfs(TextToFileName(folder).constData(), &fs) != 0)
        return std::nullopt;
    return fs;
}

} // namespace

void ForceFileFolder(const QString &fileName, unsigned mode)
{
    // Folder by folder with the names' own bytes (a Qt folder call would re-encode them).
    const QByteArray folder = TextToFileName(fileName.first(fileName.lastIndexOf(u'/') + 1));
    // The search starts at 1 so that the root's slash is not taken for a folder to make. For
    // "/a/b/c.txt" the loop makes "/a", then "/a/b". The result of mkdir is ignored because
    // parents that exist already fail with EEXIST and the loop must go on.
    for (qsizetype slash = folder.indexOf('/', 1); slash > 0;
         slash = folder.indexOf('/', slash + 1))
        (void)::mkdir(folder.first(slash).constData(), mode_t(mode));
}

bool PathExists(const QString &path)
{
    struct stat st;
    return statPath(path, st);
}

int PathError(const QString &path)
{
    struct stat st;
    return statPath(path, st) ? 0 : errno;
}

bool FileExists(const QString &path)
{
    struct stat st;
    // Anything but a folder counts, so a device or a pipe is a file here; IsRealFile is the
    // stricter test.
    return statPath(path, st) && !S_ISDIR(st.st_mode);
}

bool FolderExists(const QString &path)
{
    struct stat st;
    return statPath(path, st) && S_ISDIR(st.st_mode);
}

bool IsOwnWritableFolder(const QString &path)
{
    struct stat st;
    return statPath(path, st) && S_ISDIR(st.st_mode) && st.st_uid == ::geteuid() &&
           (st.st_mode & S_IWUSR) != 0;
}

bool IsRealFolder(const QString &path)
{
    struct stat st;
    return lstatPath(path, st) && S_ISDIR(st.st_mode);
}

bool IsRealFile(const QString &path)
{
    struct stat st;
    return lstatPath(path, st) && S_ISREG(st.st_mode);
}

bool IsSymbolicLink(const QString &path)
{
    struct stat st;
    return lstatPath(path, st) && S_ISLNK(st.st_mode);
}

qint64 PathSize(const QString &path)
{
    struct stat st;
    if (statPath(path, st))
        return S_ISREG(st.st_mode) ? qint64(st.st_size) : 0;
    // A dangling link is still an entry of its folder.
    return lstatPath(path, st) ? 0 : -1;
}

bool FileSizeAndTime(const QString &fileName, qint64 &size, TFileTime &time)
{
    // The open proves that the file can be read, and fstat then describes that same file even if
    // the path is replaced meanwhile. `size` and `time` stay untouched on failure.
    const auto fd = TFileDescriptor::openForReading(fileName);
    struct stat st;
    if (!fd.isOpen() || ::fstat(fd.get(), &st) != 0 || !S_ISREG(st.st_mode))
        return false;
    size = st.st_size;
    time = FileTimeOf(st.st_mtim);
    return true;
}

bool RegularFileSizeAndTime(const QString &path, qint64 &size, TFileTime &time)
{
    struct stat st;
    // stat needs no right to read the file itself, so this also answers for files that
    // FileSizeAndTime cannot open.
    if (!statPath(path, st) || !S_ISREG(st.st_mode))
        return false;
    size = st.st_size;
    time = FileTimeOf(st.st_mtim);
    return true;
}

bool FileSizeAndTime(const QString &fileName, qint64 &size, QDateTime &time)
{
    TFileTime fileTime = 0;
    if (!FileSizeAndTime(fileName, size, fileTime))
        return false;
    time = QDateTime::fromMSecsSinceEpoch(fileTime);
    return true;
}

QDateTime FileOrFolderTime(const QString &path)
{
    // stat fails with ENOTDIR on "a.txt/", so one trailing slash is cut; a lone "/" stays, as
    // cutting it would leave an empty path.
    const bool trailingSlash = path.size() > 1 && path.endsWith(u'/');
    struct stat st;
    if (!statPath(trailingSlash ? path.chopped(1) : path, st))
        return {};
    return QDateTime::fromMSecsSinceEpoch(FileTimeOf(st.st_mtim));
}

QString RealFolderPath(const QString &folder)
{
    char resolved[PATH_MAX];
    if (!::realpath(TextToFileName(folder).constData(), resolved))
        return QString();
    const QString path = FileNameToText(resolved);
    // The root resolves to "/" and must not become "//".
    return path.endsWith(u'/') ? path : path + u'/';
}

QString ResolvedPath(const QString &path)
{
    QByteArray head = TextToFileName(path);
    // Made absolute so that the walk up below can end at "/", which resolves. If getcwd fails, the
    // path stays relative and the loop stops when no slash is left.
    if (!head.startsWith('/')) {
        char current[PATH_MAX];
        if (::getcwd(current, sizeof current))
            head = QByteArray(current) + '/' + head;
    }
    QByteArray rest;
    char resolved[PATH_MAX];
    // Moves the last part from `head` to `rest` until `head` resolves. Where only "/a" exists,
    // "/a/x/y" and "/a/x" fail, then "/a" resolves with `rest` at "x/y/", and cleanPath drops the
    // final slash.
    while (!head.isEmpty()) {
        if (::realpath(head.constData(), resolved))
            return QDir::cleanPath(FileNameToText(QByteArray(resolved) + '/' + rest));
        const qsizetype slash = head.lastIndexOf('/');
        if (slash < 0)
            break;
        rest = head.sliced(slash + 1) + '/' + rest;
        // For "/x" the slash is at 0, and first(0) would be empty and end the loop before the root
        // was tried.
        head = slash == 0 ? QByteArrayLiteral("/") : head.first(slash);
    }
    return QDir::cleanPath(FileNameToText(head));
}

std::optional<QByteArray> LinkText(const QString &path)
{
    QByteArray text(PATH_MAX, Qt::Uninitialized);
    const ssize_t length = ::readlink(TextToFileName(path).constData(), text.data(), text.size());
    if (length < 0)
        return std::nullopt;
    // readlink writes no terminating zero, so the length it returns is the only mark of where the
    // text ends.
    text.truncate(length);
    return text;
}

std::optional<quint64> FileSystemIdOf(const QString &folder)
{
    struct stat st;
    return statPath(folder, st) ? std::optional<quint64>(quint64(st.st_dev)) : std::nullopt;
}

std::optional<qint64> DiskFreeSize(const QString &folder)
{
    const auto fs = fileSystemOf(folder);
    // f_bavail leaves out blocks reserved for root. Both factors are widened before multiplying:
    // 1000 blocks of 4096 bytes give 4096000.
    return fs ? std::optional<qint64>(qint64(fs->f_bavail) * qint64(fs->f_frsize)) : std::nullopt;
}

std::optional<qint64> DiskTotalSize(const QString &folder)
{
    const auto fs = fileSystemOf(folder);
    return fs ? std::optional<qint64>(qint64(fs->f_blocks) * qint64(fs->f_frsize)) : std::nullopt;
}

int SyncFileSystem(const QString &folder)
{
    const int fd =
        ::open(TextToFileName(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0)
        return errno;
    const TFileDescriptor descriptor(fd);
    // The result is worked out before `descriptor` is destroyed, so errno is still the one syncfs
    // set.
    return ::syncfs(fd) == 0 ? 0 : errno;
}
