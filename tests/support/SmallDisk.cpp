/*
 * Mounts a tmpfs of a fixed size over a folder, so that a test can run out of disk space without
 * touching a real disk. The constructor records whether the mount worked, and the destructor
 * unmounts only in that case. Fill() then leaves an exact amount of space free.
 */
#include "SmallDisk.h"

#include <QByteArray>
#include <QFile>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/mount.h>
#include <sys/statvfs.h>
#include <unistd.h>

namespace
{
constexpr qint64 kPage = 4096;
} // namespace

SmallDisk::SmallDisk(int sizeKiB, const QString &folder)
    : m_path(folder.isEmpty() ? m_temporary.path() : folder)
{
    if (!m_path.endsWith(u'/'))
        m_path += u'/';
    // As a folder the program makes, not tmpfs's own 1777: a Data folder that every user may
    // write is refused.
    const QByteArray options = "size=" + QByteArray::number(sizeKiB) + "k,mode=0755";
    if (::mount("tmpfs", QFile::encodeName(m_path).constData(), "tmpfs", 0, options.constData()) ==
        0)
        m_mounted = true;
    else
        m_reason = QStringLiteral("A tmpfs cannot be mounted here (%1); run the tests as root.")
                       .arg(QString::fromLocal8Bit(std::strerror(errno)));
}

SmallDisk::~SmallDisk()
{
    // MNT_DETACH takes the mount out of the tree even while files on it are still open.
    if (m_mounted)
        ::umount2(QFile::encodeName(m_path).constData(), MNT_DETACH);
}

QString SmallDisk::Path() const
{
    return m_path;
}

bool SmallDisk::Fill(qint64 freeBytes)
{
    const QByteArray filler = QFile::encodeName(Path() + QStringLiteral("filler"));
    // O_TRUNC empties an earlier filler, so Fill() can be called again with another amount.
    const int fd = ::open(filler.constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (fd < 0)
        return false;
    const QByteArray page(kPage, 'x');
    qint64 written = 0;
    for (;;) {
        const ssize_t n = ::write(fd, page.constData(), size_t(kPage));
        if (n <= 0)
            break;
        written += n;
    }
    // Whole pages only, then give back what the test asks for.
    const qint64 kept = written / kPage * kPage - freeBytes;
    // With 1048576 bytes written and 8192 asked for, the filler is cut to 1040384, which frees two
    // pages. Asking for more than was written makes `kept` negative and fails.
    const bool done = kept >= 0 && ::ftruncate(fd, kept) == 0;
    ::close(fd);
    struct statvfs fs;
    // Free space is counted in whole blocks, so an amount that is not a multiple of the block size
    // gives false.
    return done && ::statvfs(filler.constData(), &fs) == 0 &&
           qint64(fs.f_bavail) * qint64(fs.f_frsize) == freeBytes;
}
