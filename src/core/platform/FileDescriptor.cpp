#include "FileDescriptor.h"

#include "FileNames.h"

#include <fcntl.h>
#include <unistd.h>

TFileDescriptor TFileDescriptor::openForReading(const QString &path)
{
    return TFileDescriptor(
        ::open(TextToFileName(path).constData(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY));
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
    m_fd = -1;
    return ::close(fd) == 0;
}
