/*
 * Steps through one folder with readdir and answers questions about the entry it stands on. The
 * constructor opens the folder and Next moves on; the name, type and detail calls read the current
 * entry, so they may be used only after Next has returned true. A failure to open or read ends the
 * listing and leaves its errno behind. Types and details are looked up relative to the open
 * folder, not through its path again.
 */
#include "DirectoryListing.h"

#include "FileNames.h"
#include "FileTime.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace
{

bool isDotOrDotDot(const char *name)
{
    return name[0] == '.' && (name[1] == '\0' || (name[1] == '.' && name[2] == '\0'));
}

bool isAscii(const char *text, size_t length)
{
    for (size_t i = 0; i < length; ++i) {
        if (static_cast<unsigned char>(text[i]) >= 0x80)
            return false;
    }
    return true;
}

} // namespace

TDirectoryListing::TDirectoryListing(const QString &folder)
{
    const int fd = ::open(TextToFileName(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) {
        m_error = errno;
        return;
    }
    // From here on the stream owns the descriptor, and closedir closes both; it is closed by hand
    // only when no stream could be made.
    m_dir = ::fdopendir(fd);
    if (!m_dir) {
        // Saved before the close, which may change errno.
        m_error = errno;
        ::close(fd);
    }
}

TDirectoryListing::~TDirectoryListing()
{
    if (m_dir)
        ::closedir(m_dir);
}

bool TDirectoryListing::Next()
{
    if (!m_dir)
        return false;
    // readdir tells its end from an error only by errno.
    errno = 0;
    while ((m_entry = ::readdir(m_dir)) != nullptr) {
        if (!isDotOrDotDot(m_entry->d_name))
            return true;
    }
    // Still 0 when the entries simply ran out.
    m_error = errno;
    return false;
}

void TDirectoryListing::DecodeName(QString &name) const
{
    const char *bytes = m_entry->d_name;
    const size_t length = std::strlen(bytes);
    if (!isAscii(bytes, length)) {
        name = FileNameToText(QByteArrayView(bytes, qsizetype(length)));
        return;
    }
    // ASCII converts into the buffer that the previous name left, unless someone still shares it.
    if (name.isDetached()) {
        // Resizing to 0 keeps the capacity, so the append allocates only for a name longer than
        // the buffer.
        name.resize(0);
        name.append(QLatin1StringView(bytes, qsizetype(length)));
    } else {
        name = QString::fromLatin1(bytes, qsizetype(length));
    }
}

bool TDirectoryListing::IsRealFolder() const
{
    // Some file systems do not fill in the type; only then is a system call spent on it. Neither
    // way follows a link.
    if (m_entry->d_type != DT_UNKNOWN)
        return m_entry->d_type == DT_DIR;
    struct stat st;
    return ::fstatat(::dirfd(m_dir), m_entry->d_name, &st, AT_SYMLINK_NOFOLLOW) == 0 &&
           S_ISDIR(st.st_mode);
}

bool TDirectoryListing::ReadDetails(TDirEntryDetails &details, int *error) const
{
    const int fd = ::dirfd(m_dir);
    struct stat st;
    if (::fstatat(fd, m_entry->d_name, &st, AT_SYMLINK_NOFOLLOW) != 0) {
        if (error)
            *error = errno;
        return false;
    }
    // When the target cannot be reached, `st` keeps the link's own mode and time, and the entry
    // becomes a system file of size 0.
    bool brokenLink = false;
    const bool link = S_ISLNK(st.st_mode);
    if (link) {
        struct stat target;
        if (::fstatat(fd, m_entry->d_name, &target, 0) == 0)
            st = target;
        else
            brokenLink = true;
    }

    // A link named ".cache" to a folder its owner may write gives 2 + 16 + 1024 = 1042; a writable
    // regular file "a.txt" gives 32.
    int attr = HasHiddenName() ? faHidden : 0;
    if (!(st.st_mode & S_IWUSR))
        attr |= faReadOnly;
    const bool regular = !brokenLink && S_ISREG(st.st_mode);
    if (regular)
        attr |= faArchive;
    else if (!brokenLink && S_ISDIR(st.st_mode))
        attr |= link ? faDirectory | faFolderLink : faDirectory;
    else
        attr |= faSysFile;

    details.Attr = attr;
    details.Size = regular ? qint64(st.st_size) : 0;
    details.TimeMs = FileTimeOf(st.st_mtim);
    // For a link these are the target's numbers. The reset matters when a caller reuses `details`
    // from entry to entry.
    if (regular && st.st_nlink > 1)
        details.Shared = TFileIdentity{quint64(st.st_dev), quint64(st.st_ino)};
    else
        details.Shared.reset();
    return true;
}
