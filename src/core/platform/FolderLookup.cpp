#include "FolderLookup.h"

#include "FileNames.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

TFolderLookup::TFolderLookup(const QString &folder)
{
    m_fd = ::open(TextToFileName(folder).constData(), O_PATH | O_DIRECTORY | O_CLOEXEC);
    if (m_fd < 0)
        m_error = errno;
}

TFolderLookup::~TFolderLookup()
{
    if (m_fd >= 0)
        ::close(m_fd);
}

TPathState TFolderLookup::StateOf(const QString &name) const
{
    struct stat st;
    if (m_fd < 0 || ::fstatat(m_fd, TextToFileName(name).constData(), &st, 0) != 0)
        return {};
    if (S_ISREG(st.st_mode))
        return {TPathState::RegularFile, qint64(st.st_size), FileTimeOf(st.st_mtim)};
    return {S_ISDIR(st.st_mode) ? TPathState::Folder : TPathState::Other, 0, 0};
}
