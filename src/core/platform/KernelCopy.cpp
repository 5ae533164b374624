#include "KernelCopy.h"

#include "FileDescriptor.h"
#include "FileNames.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <functional>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace
{

// Larger chunks gain nothing measurable in throughput and make Pause and Stop answer later.
constexpr size_t kChunkSize = 1024 * 1024;

// Unnamed files get their name through /proc, which an unprivileged process needs for linkat.
bool canNameUnnamedFiles()
{
    static const bool can = ::access("/proc/self/fd", X_OK) == 0;
    return can;
}

// How a previous copy is kept: by a hard link where the file system makes them.
enum class TKeepWay {
    Link,     // a hard link in the version folder, then the new copy renamed over the previous
    Exchange, // the two swap names in one step, then the previous one moves to the version folder
    Move,     // the previous one moves to the version folder, then the new one takes its name
};

// Read for each copy that keeps one, so that a test can try each way in turn; a look-up in the
// environment costs nothing beside the renames.
TKeepWay firstKeepWay()
{
    const char *forced = std::getenv("FERNHOLD_KEEP_BY");
    if (forced && std::strcmp(forced, "exchange") == 0)
        return TKeepWay::Exchange;
    if (forced && std::strcmp(forced, "move") == 0)
        return TKeepWay::Move;
    return TKeepWay::Link;
}

// The file system cannot do it this way at all, as opposed to failing this once.
bool refusedByFileSystem(int error)
{
    return error == EPERM || error == EOPNOTSUPP || error == EINVAL || error == ENOSYS ||
           error == EMLINK;
}

// Renames the complete file `part` over the previous copy `target` in `folder`, keeping the
// previous copy in `versions`; false (with errno) leaves the previous copy in place and nothing
// in `versions`. `part` is left for the caller to remove after a failure.
bool renameKeeping(int folder, const QByteArray &part, const QByteArray &target, int versions)
{
    const char *name = target.constData();
    ::unlinkat(versions, name, 0);
    TKeepWay way = firstKeepWay();
    if (way == TKeepWay::Link) {
        if (::linkat(folder, name, versions, name, 0) == 0) {
            if (::renameat(folder, part.constData(), folder, name) == 0)
                return true;
            const int error = errno;
            ::unlinkat(versions, name, 0);
            errno = error;
            return false;
        }
        if (!refusedByFileSystem(errno))
            return false;
        way = TKeepWay::Exchange;
    }
    if (way == TKeepWay::Exchange) {
        if (::renameat2(folder, part.constData(), folder, name, RENAME_EXCHANGE) == 0) {
            if (::renameat(folder, part.constData(), versions, name) == 0)
                return true;
            // The previous copy goes back to its name; the new one is removed with the part.
            const int error = errno;
            ::renameat2(folder, part.constData(), folder, name, RENAME_EXCHANGE);
            errno = error;
            return false;
        }
        if (!refusedByFileSystem(errno))
            return false;
    }
    if (::renameat(folder, name, versions, name) != 0)
        return false;
    if (::renameat(folder, part.constData(), folder, name) == 0)
        return true;
    const int error = errno;
    ::renameat(versions, name, folder, name);
    errno = error;
    return false;
}

// The file the content goes into. Where the target is missing and the file system makes them,
// it is an unnamed file (O_TMPFILE) that gets the target's name once complete: a stop, a failure
// or a killed run leaves nothing behind. Otherwise it is a hidden file created afresh in the
// target's folder, renamed over the target once complete; a stale one that a killed run left
// behind is replaced, and O_NOFOLLOW keeps a link planted under its name from redirecting the
// write.
class TPartFile
{
public:
    // `mode`: the permission bits the copy is to have (less the creation mask, which
    // keepTimeAndMode puts right).
    TPartFile(const TTargetFolder &folder, const QString &target, bool targetMissing,
              const TKeptVersionPlace *keepReplaced, mode_t mode)
        : m_folder(folder), m_target(target), m_keepReplaced(keepReplaced)
    {
        if (targetMissing && canNameUnnamedFiles()) {
            m_fd = ::openat(m_folder.Fd(), ".", O_TMPFILE | O_WRONLY | O_CLOEXEC, mode);
            if (m_fd >= 0)
                return;
        }
        m_name = makeNamed([this, mode](const char *name) {
            m_fd = ::openat(m_folder.Fd(), name,
                            O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, mode);
            return m_fd < 0 ? errno : 0;
        });
    }
    ~TPartFile()
    {
        if (m_fd >= 0)
            ::close(m_fd);
        if (!m_keep && !m_name.isEmpty())
            ::unlinkat(m_folder.Fd(), m_name.constData(), 0);
    }
    int fd() const { return m_fd; }
    int error() const { return m_error; }
    // The previous copy was kept in the version folder.
    bool keptReplaced() const { return m_keptReplaced; }
    // Where a link stood in the way of the version folder; empty when none did.
    const QString &linkInTheWay() const { return m_linkInTheWay; }
    // Puts the complete file under the target's name and closes it; false with errno.
    bool complete(const QByteArray &target)
    {
        if (m_name.isEmpty()) {
            const QByteArray self = "/proc/self/fd/" + QByteArray::number(m_fd);
            if (::linkat(AT_FDCWD, self.constData(), m_folder.Fd(), target.constData(),
                         AT_SYMLINK_FOLLOW) == 0)
                return closeNamed(target);
            if (errno != EEXIST)
                return false;
            // The target appeared since it was looked at: it is replaced in one rename, when it
            // may be.
            bool missing = false;
            if (const int refusal = m_folder.RefusalToReplace(target, missing)) {
                errno = refusal;
                return false;
            }
            m_name = makeNamed([&self, this](const char *name) {
                return ::linkat(AT_FDCWD, self.constData(), m_folder.Fd(), name,
                                AT_SYMLINK_FOLLOW) == 0
                           ? 0
                           : errno;
            });
            if (m_name.isEmpty()) {
                errno = m_error;
                return false;
            }
        }
        if (!closeFile() || !renameOver(target))
            return false;
        m_keep = true;
        return true;
    }

private:
    bool renameOver(const QByteArray &target)
    {
        struct stat info;
        if (m_keepReplaced &&
            ::fstatat(m_folder.Fd(), target.constData(), &info, AT_SYMLINK_NOFOLLOW) == 0) {
            const TTargetFolder versions =
                TTargetFolder::Open(m_keepReplaced->Root, m_keepReplaced->Relative);
            if (!versions.IsOpen()) {
                if (versions.Outcome() == TTargetFolder::TOutcome::LinkInTheWay)
                    m_linkInTheWay = versions.FailedAt();
                errno = versions.Error();
                return false;
            }
            m_keptReplaced = renameKeeping(m_folder.Fd(), m_name, target, versions.Fd());
            return m_keptReplaced;
        }
        return ::renameat(m_folder.Fd(), m_name.constData(), m_folder.Fd(), target.constData()) ==
               0;
    }
    QByteArray makeNamed(const std::function<int(const char *)> &make)
    {
        return m_folder.MakeTemporary(m_target, make, m_error);
    }
    // False (with errno) when the last write shows its error only now.
    bool closeFile()
    {
        const int fd = m_fd;
        m_fd = -1;
        return ::close(fd) == 0;
    }
    // The unnamed file has its name: a close that fails takes it away again.
    bool closeNamed(const QByteArray &target)
    {
        if (closeFile())
            return true;
        const int error = errno;
        ::unlinkat(m_folder.Fd(), target.constData(), 0);
        errno = error;
        return false;
    }

    const TTargetFolder &m_folder;
    const QString &m_target;
    const TKeptVersionPlace *m_keepReplaced;
    bool m_keptReplaced = false;
    QString m_linkInTheWay;
    // Empty while the file is unnamed.
    QByteArray m_name;
    int m_fd = -1;
    int m_error = 0;
    bool m_keep = false;
};

bool cancelled(const std::atomic<int> &cancelFlag)
{
    return cancelFlag.load(std::memory_order_relaxed) != 0;
}

// Plain reads and writes, for file systems and kernels that refuse copy_file_range.
int copyByReadWrite(int in, int out, qint64 size, qint64 &copied,
                    const std::atomic<int> &cancelFlag, const TKernelCopyProgress &progress)
{
    std::vector<char> buffer(kChunkSize);
    for (;;) {
        if (cancelled(cancelFlag))
            return ECANCELED;
        const ssize_t got = ::read(in, buffer.data(), buffer.size());
        if (got < 0) {
            if (errno == EINTR)
                continue;
            return errno;
        }
        if (got == 0)
            return 0;
        for (ssize_t written = 0; written < got;) {
            const ssize_t put = ::write(out, buffer.data() + written, size_t(got - written));
            if (put < 0) {
                if (errno == EINTR)
                    continue;
                return errno;
            }
            written += put;
        }
        copied += got;
        progress(size, copied);
    }
}

// The last file system that refused to clone at all: asking again for every file would cost a
// system call each. A refusal that depends on the pair of files (EXDEV, EINVAL) is not kept.
std::atomic<dev_t> noCloneDevice{0};

bool cloned(int in, int out, dev_t device)
{
    if (device != 0 && noCloneDevice.load(std::memory_order_relaxed) == device)
        return false;
    if (::ioctl(out, FICLONE, in) == 0)
        return true;
    if (errno == EOPNOTSUPP || errno == ENOTTY)
        noCloneDevice.store(device, std::memory_order_relaxed);
    return false;
}

bool refusedByKernelCopy(int error)
{
    return error == EXDEV || error == EINVAL || error == ENOSYS || error == EOPNOTSUPP;
}

int copyContent(int in, int out, dev_t device, qint64 size, const std::atomic<int> &cancelFlag,
                const TKernelCopyProgress &progress)
{
    qint64 copied = 0;
    if (cancelled(cancelFlag))
        return ECANCELED;
    if (size > 0 && cloned(in, out, device)) {
        progress(size, size);
        return 0;
    }
    for (;;) {
        if (cancelled(cancelFlag))
            return ECANCELED;
        const ssize_t got = ::copy_file_range(in, nullptr, out, nullptr, kChunkSize, 0);
        if (got < 0) {
            if (errno == EINTR)
                continue;
            // Refused before anything was copied: the read/write loop does the whole file.
            if (copied == 0 && refusedByKernelCopy(errno))
                return copyByReadWrite(in, out, size, copied, cancelFlag, progress);
            return errno;
        }
        if (got == 0)
            return 0;
        copied += got;
        progress(size, copied);
        // The whole file as it stood when opened: asking once more only to hear the end would
        // cost a system call per file. A file that is still growing changes its time, so the
        // next run takes it again. An empty size may be a file that does not tell its size.
        if (size > 0 && copied == size)
            return 0;
    }
}

// The process's file mode creation mask, which the kernel applies to the mode a file is created
// with. Read from /proc rather than with umask(), which cannot read the mask without setting it
// (a race with the other copy threads); -1 when unknown.
int creationMask()
{
    static const int mask = [] {
        FILE *status = std::fopen("/proc/self/status", "re");
        if (!status)
            return -1;
        char line[256];
        int found = -1;
        while (found < 0 && std::fgets(line, sizeof line, status)) {
            unsigned value = 0;
            if (std::sscanf(line, "Umask: %o", &value) == 1)
                found = int(value);
        }
        std::fclose(status);
        return found;
    }();
    return mask;
}

// Time and permission bits of the source; a file system that cannot keep them still gets the
// content, so failures are ignored. The file was created with the source's permission bits, so
// they need setting again only where the creation mask took some away.
void keepTimeAndMode(int out, const struct stat &sourceInfo)
{
    const timespec times[2] = {sourceInfo.st_atim, sourceInfo.st_mtim};
    (void)::futimens(out, times);
    const mode_t mode = sourceInfo.st_mode & 0777;
    const int mask = creationMask();
    if (mask < 0 || (mode & mode_t(mask)) != 0)
        (void)::fchmod(out, mode);
}

TKernelCopyResult failed(int error)
{
    return {.Error = error};
}

} // namespace

TKernelCopyResult CopyFileReplacing(const QString &source, const TTargetFolder &folder,
                                    const QString &target, const std::atomic<int> &cancelFlag,
                                    const TKernelCopyProgress &progress, bool targetSeenMissing,
                                    const TKeptVersionPlace *keepReplaced)
{
    const auto in = TFileDescriptor::openForReading(source);
    if (!in.isOpen())
        return failed(errno);
    return CopyFileReplacing(in, folder, target, cancelFlag, progress, targetSeenMissing,
                             keepReplaced);
}

TKernelCopyResult CopyFileReplacing(const TFileDescriptor &in, const TTargetFolder &folder,
                                    const QString &target, const std::atomic<int> &cancelFlag,
                                    const TKernelCopyProgress &progress, bool targetSeenMissing,
                                    const TKeptVersionPlace *keepReplaced)
{
    struct stat sourceInfo;
    if (::fstat(in.get(), &sourceInfo) != 0)
        return failed(errno);
    if (S_ISDIR(sourceInfo.st_mode))
        return failed(EISDIR);
    if (!S_ISREG(sourceInfo.st_mode))
        return failed(EINVAL);

    const QByteArray targetName = TextToFileName(target);
    bool targetMissing = targetSeenMissing;
    if (!targetMissing) {
        if (const int refusal = folder.RefusalToReplace(targetName, targetMissing))
            return failed(refusal);
    }

    TPartFile part(folder, target, targetMissing, keepReplaced, sourceInfo.st_mode & 0777);
    if (part.fd() < 0)
        return failed(part.error());
    if (const int error = copyContent(in.get(), part.fd(), folder.Device(), sourceInfo.st_size,
                                      cancelFlag, progress))
        return failed(error);
    // Read before the time goes onto the copy: a change the copy missed shows here.
    struct stat endInfo;
    if (::fstat(in.get(), &endInfo) != 0)
        return failed(errno);
    keepTimeAndMode(part.fd(), sourceInfo);
    if (!part.complete(targetName)) {
        TKernelCopyResult result = failed(errno);
        result.LinkInTheWay = part.linkInTheWay();
        return result;
    }
    return {.Copied = true,
            .KeptReplaced = part.keptReplaced(),
            .SourceSize = qint64(endInfo.st_size),
            .SourceModified = FileTimeOf(endInfo.st_mtim)};
}
