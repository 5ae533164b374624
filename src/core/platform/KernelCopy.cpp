#include "KernelCopy.h"

#include "FileDescriptor.h"
#include "FileMetadata.h"
#include "FileNames.h"

#include <algorithm>
#include <cerrno>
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
    // `mode`: the permission bits to create the copy with (the creation mask may take some away;
    // its metadata puts them right).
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
    // A further name of the file `from` in the open folder `fromFolder` (a hard link): under a
    // temporary name, which complete() renames as it renames a copy.
    TPartFile(const TTargetFolder &folder, const QString &target,
              const TKeptVersionPlace *keepReplaced, int fromFolder, const QByteArray &from)
        : m_folder(folder), m_target(target), m_keepReplaced(keepReplaced)
    {
        m_name = makeNamed([fromFolder, &from, this](const char *name) {
            return ::linkat(fromFolder, from.constData(), m_folder.Fd(), name, 0) == 0 ? 0 : errno;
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
    // The file is there, named or not, to be completed.
    bool isMade() const { return m_fd >= 0 || !m_name.isEmpty(); }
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
            // Private, as the folders of copies are until they get their sources' modes: a
            // kept version must not be readable where its copy was not.
            const TTargetFolder versions =
                TTargetFolder::Open(m_keepReplaced->Root, m_keepReplaced->Relative, 0);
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
        if (m_fd < 0)
            return true;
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

// Writes all of `length` bytes at `offset`, going on after interruptions and short writes.
int writeAllAt(int out, const char *bytes, size_t length, off_t offset)
{
    while (length > 0) {
        const ssize_t put = ::pwrite(out, bytes, length, offset);
        if (put < 0) {
            if (errno == EINTR)
                continue;
            return errno;
        }
        bytes += put;
        length -= size_t(put);
        offset += put;
    }
    return 0;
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

// Copies the bytes from `offset` up to `end` (the end of the file when negative) of `in` to the
// same place in `out`: by the kernel's copy, or by plain reads and writes where the file system
// or the kernel refuses that before anything was copied. Every piece written passes here, and
// each is reported with the offset it reached in the file of `size` bytes.
int copyRange(int in, int out, qint64 offset, qint64 end, qint64 size,
              const std::atomic<int> &cancelFlag, const TKernelCopyProgress &progress)
{
    loff_t inAt = offset;
    loff_t outAt = offset;
    bool byKernel = true;
    std::vector<char> buffer;
    for (;;) {
        if (cancelled(cancelFlag))
            return ECANCELED;
        const size_t chunk =
            end < 0 ? kChunkSize : size_t(std::min<qint64>(kChunkSize, end - inAt));
        if (chunk == 0)
            return 0;
        ssize_t got = 0;
        if (byKernel) {
            got = ::copy_file_range(in, &inAt, out, &outAt, chunk, 0);
            if (got < 0 && inAt == offset && refusedByKernelCopy(errno)) {
                byKernel = false;
                buffer.resize(kChunkSize);
                continue;
            }
        } else {
            got = ::pread(in, buffer.data(), chunk, inAt);
            if (got > 0) {
                if (const int error = writeAllAt(out, buffer.data(), size_t(got), outAt))
                    return error;
                inAt += got;
                outAt += got;
            }
        }
        if (got < 0) {
            if (errno == EINTR)
                continue;
            return errno;
        }
        if (got == 0)
            return 0;
        progress(size, inAt);
    }
}

// The file takes fewer blocks than its size needs: it has holes (or its data lies in its inode).
bool hasHoles(const struct stat &info)
{
    return info.st_size > 0 && qint64(info.st_blocks) * 512 < qint64(info.st_size);
}

// Copies a file with holes piece by piece: only its data is written, each piece to its place,
// so the holes stay holes; the size is set last (a hole at the end has no data to place).
// `holes` tells whether any was found.
int copyData(int in, int out, qint64 size, const std::atomic<int> &cancelFlag,
             const TKernelCopyProgress &progress, bool &holes)
{
    qint64 at = 0;
    qint64 data = 0;
    while (at < size) {
        const off_t start = ::lseek(in, at, SEEK_DATA);
        if (start < 0 && errno == ENXIO)
            break;
        const off_t hole = start < 0 ? -1 : ::lseek(in, start, SEEK_HOLE);
        if (hole < 0) {
            // The file system cannot tell where data lies: the whole file is copied.
            if (at == 0 && (errno == EINVAL || errno == EOPNOTSUPP))
                return copyRange(in, out, 0, size, size, cancelFlag, progress);
            return errno;
        }
        const qint64 pieceEnd = std::min<qint64>(hole, size);
        if (start >= pieceEnd)
            break;
        if (const int error = copyRange(in, out, start, pieceEnd, size, cancelFlag, progress))
            return error;
        data += pieceEnd - start;
        at = pieceEnd;
    }
    holes = data < size;
    // A file system that cannot extend a file that way (fusefat) takes a last zero byte.
    if (::ftruncate(out, size) != 0) {
        if (const int error = writeAllAt(out, "", 1, off_t(size - 1)))
            return error;
    }
    progress(size, size);
    return 0;
}

// `holes`: the file has holes, which the copy left as holes.
int copyContent(int in, int out, dev_t device, const struct stat &info,
                const std::atomic<int> &cancelFlag, const TKernelCopyProgress &progress,
                bool &holes)
{
    holes = false;
    const qint64 size = info.st_size;
    if (cancelled(cancelFlag))
        return ECANCELED;
    // A clone shares the blocks, holes and all.
    if (size > 0 && cloned(in, out, device)) {
        progress(size, size);
        return 0;
    }
    if (hasHoles(info))
        return copyData(in, out, size, cancelFlag, progress, holes);
    // The whole file as it stood when opened: asking once more only to hear the end would cost a
    // system call per file. A file that is still growing changes its time, so the next run takes
    // it again. An empty size may be a file that does not tell its size: it is read to its end.
    return copyRange(in, out, 0, size > 0 ? size : -1, size, cancelFlag, progress);
}

// Gives the complete copy in `out` the metadata of its source, and tells what its file system
// could not hold: a file system that cannot keep something still gets the content. `holes`: the
// copy left holes where its source has them, which the file system may have filled.
TMetadataLoss keepMetadata(int out, const TFileMetadata &metadata, bool holes,
                           const TTargetFolder &folder, TOwnership ownership, int &error)
{
    TFileMetadata::TTarget target;
    if (::fstat(out, &target.Info) != 0) {
        error = errno;
        return {};
    }
    // Only where a copy may have inherited an ACL that its source lacks is it looked for.
    target.MayHoldOthers = ownership == TOwnership::Keep && folder.PassesOnAcl();
    TMetadataLoss loss = metadata.ApplyTo(out, target);
    if (holes && qint64(target.Info.st_blocks) * 512 >= qint64(target.Info.st_size))
        loss.Note(TMetadataPart::Holes, EOPNOTSUPP);
    return loss;
}

TKernelCopyResult failed(int error)
{
    return {.Error = error};
}

// The part could not take the target's name: errno says why.
TKernelCopyResult incomplete(const TPartFile &part)
{
    TKernelCopyResult result = failed(errno);
    result.LinkInTheWay = part.linkInTheWay();
    return result;
}

} // namespace

TKernelCopyResult CopyFileReplacing(const QString &source, const TTargetFolder &folder,
                                    const QString &target, const std::atomic<int> &cancelFlag,
                                    const TKernelCopyProgress &progress, bool targetSeenMissing,
                                    const TKeptVersionPlace *keepReplaced, TOwnership ownership)
{
    const auto in = TFileDescriptor::openForReading(source);
    if (!in.isOpen())
        return failed(errno);
    return CopyFileReplacing(in, folder, target, cancelFlag, progress, targetSeenMissing,
                             keepReplaced, ownership);
}

TKernelCopyResult CopyFileReplacing(const TFileDescriptor &in, const TTargetFolder &folder,
                                    const QString &target, const std::atomic<int> &cancelFlag,
                                    const TKernelCopyProgress &progress, bool targetSeenMissing,
                                    const TKeptVersionPlace *keepReplaced, TOwnership ownership)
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

    const TFileMetadata metadata = TFileMetadata::Read(in.get(), sourceInfo, ownership);
    TPartFile part(folder, target, targetMissing, keepReplaced, metadata.CreationMode());
    if (part.fd() < 0)
        return failed(part.error());
    bool holes = false;
    if (const int error = copyContent(in.get(), part.fd(), folder.Device(), sourceInfo, cancelFlag,
                                      progress, holes))
        return failed(error);
    // Read before the time goes onto the copy: a change the copy missed shows here.
    struct stat endInfo;
    if (::fstat(in.get(), &endInfo) != 0)
        return failed(errno);
    int error = 0;
    const TMetadataLoss notKept =
        keepMetadata(part.fd(), metadata, holes, folder, ownership, error);
    if (error != 0)
        return failed(error);
    if (!part.complete(targetName))
        return incomplete(part);
    return {.Copied = true,
            .KeptReplaced = part.keptReplaced(),
            .SourceSize = qint64(endInfo.st_size),
            .SourceModified = FileTimeOf(endInfo.st_mtim),
            .NotKept = notKept};
}

TKernelCopyResult LinkFileReplacing(const TTargetFolder &fromFolder, const QString &from,
                                    const TTargetFolder &folder, const QString &target,
                                    const TKeptVersionPlace *keepReplaced)
{
    const QByteArray targetName = TextToFileName(target);
    bool targetMissing = false;
    if (const int refusal = folder.RefusalToReplace(targetName, targetMissing))
        return failed(refusal);
    TPartFile part(folder, target, keepReplaced, fromFolder.Fd(), TextToFileName(from));
    if (!part.isMade())
        return failed(part.error());
    if (!part.complete(targetName))
        return incomplete(part);
    return {.Copied = true, .KeptReplaced = part.keptReplaced()};
}
