/*
 * Owns one descriptor, with a negative number standing for none: a move leaves -1 behind, and the
 * destructor and the move assignment close what is still held, so that no descriptor is closed
 * twice.
 */
#include "FileDescriptor.h"

#include "FileNames.h"

#include <cerrno>
#include <fcntl.h>
#include <unistd.h>
#include <utility>

TFileDescriptor TFileDescriptor::openForReading(const QString &path)
{
    return TFileDescriptor(
        ::open(TextToFileName(path).constData(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY));
}

TFileDescriptor::TFileDescriptor(TFileDescriptor &&other) noexcept
    : m_fd(std::exchange(other.m_fd, -1))
{
}

TFileDescriptor &TFileDescriptor::operator=(TFileDescriptor &&other) noexcept
{
    if (this != &other) {
        close();
        m_fd = std::exchange(other.m_fd, -1);
    }
    return *this;
}

TFileDescriptor::~TFileDescriptor()
{
    close();
}

bool TFileDescriptor::close()
{
    if (m_fd < 0)
        return true;
    const int fd = m_fd;
    // Forgotten before the close, so that a failed close is not repeated: Linux has freed the
    // number even then, and another file may already have it.
    m_fd = -1;
    return ::close(fd) == 0;
}

bool TFileDescriptor::writeAll(QByteArrayView bytes) const
{
    const char *data = bytes.data();
    qsizetype left = bytes.size();
    while (left > 0) {
        const ssize_t n = ::write(m_fd, data, size_t(left));
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            return false;
        // A regular file that takes no byte at all cannot take the rest either.
        if (n == 0) {
            errno = EIO;
            return false;
        }
        // After 4096 of 10000 bytes, the next round offers the remaining 5904.
        data += n;
        left -= n;
    }
    return true;
}
