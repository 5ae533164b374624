#include "KernelCopy.h"

#include "FileDescriptor.h"
#include "FileNames.h"

#include <cerrno>
#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace
{

// Larger chunks gain nothing measurable in throughput and make Pause and Stop answer later.
constexpr size_t kChunkSize = 1024 * 1024;

// The temporary file, created afresh in the target's folder. A stale one that a killed run left
// behind is replaced; O_NOFOLLOW keeps a link planted under that name from redirecting the write.
class TPartFile
{
public:
    TPartFile(const TTargetFolder &folder, const QString &target) : m_folder(folder.Fd())
    {
        m_name = folder.MakeTemporary(
            target,
            [this](const char *name) {
                m_fd = ::openat(m_folder, name,
                                O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
                return m_fd < 0 ? errno : 0;
            },
            m_error);
    }
    ~TPartFile()
    {
        if (m_fd >= 0)
            ::close(m_fd);
        if (!m_keep && !m_name.isEmpty())
            ::unlinkat(m_folder, m_name.constData(), 0);
    }
    int fd() const { return m_fd; }
    int error() const { return m_error; }
    // Closes the file; false (with errno) when the last write shows its error only now.
    bool close()
    {
        const int fd = m_fd;
        m_fd = -1;
        return ::close(fd) == 0;
    }
    // Renames the file over `target`; false with errno.
    bool renameTo(const QByteArray &target)
    {
        if (::renameat(m_folder, m_name.constData(), m_folder, target.constData()) != 0)
            return false;
        m_keep = true;
        return true;
    }

private:
    int m_folder;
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

bool refusedByKernelCopy(int error)
{
    return error == EXDEV || error == EINVAL || error == ENOSYS || error == EOPNOTSUPP;
}

int copyContent(int in, int out, qint64 size, const std::atomic<int> &cancelFlag,
                const TKernelCopyProgress &progress)
{
    qint64 copied = 0;
    if (cancelled(cancelFlag))
        return ECANCELED;
    if (size > 0 && ::ioctl(out, FICLONE, in) == 0) {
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
    }
}

// Time and permission bits of the source; a file system that cannot keep them still gets the
// content, so failures are ignored.
void keepTimeAndMode(int out, const struct stat &sourceInfo)
{
    const timespec times[2] = {sourceInfo.st_atim, sourceInfo.st_mtim};
    (void)::futimens(out, times);
    (void)::fchmod(out, sourceInfo.st_mode & 0777);
}

TKernelCopyResult failed(int error)
{
    return {false, error};
}

} // namespace

TKernelCopyResult CopyFileReplacing(const QString &source, const TTargetFolder &folder,
                                    const QString &target, const std::atomic<int> &cancelFlag,
                                    const TKernelCopyProgress &progress)
{
    const auto in = TFileDescriptor::openForReading(source);
    if (!in.isOpen())
        return failed(errno);
    struct stat sourceInfo;
    if (::fstat(in.get(), &sourceInfo) != 0)
        return failed(errno);
    if (S_ISDIR(sourceInfo.st_mode))
        return failed(EISDIR);
    if (!S_ISREG(sourceInfo.st_mode))
        return failed(EINVAL);

    // The owner's write bit decides, also for root: a read-only copy is never replaced. A link
    // under the target's name is not followed: the rename replaces the link itself.
    const QByteArray targetName = TextToFileName(target);
    struct stat targetInfo;
    if (::fstatat(folder.Fd(), targetName.constData(), &targetInfo, AT_SYMLINK_NOFOLLOW) == 0) {
        if (S_ISDIR(targetInfo.st_mode))
            return failed(EISDIR);
        if (S_ISREG(targetInfo.st_mode) && (targetInfo.st_mode & S_IWUSR) == 0)
            return failed(EACCES);
    }

    TPartFile part(folder, target);
    if (part.fd() < 0)
        return failed(part.error());
    if (const int error =
            copyContent(in.get(), part.fd(), sourceInfo.st_size, cancelFlag, progress))
        return failed(error);
    keepTimeAndMode(part.fd(), sourceInfo);
    if (!part.close())
        return failed(errno);
    if (!part.renameTo(targetName))
        return failed(errno);
    return {true, 0};
}
