/*
 * Walks from a root folder down a relative path, one component at a time, and then works on
 * entries relative to the one descriptor it keeps open. The two public opening calls share one
 * walk, which differs only in whether missing folders are made. New content gets its place through
 * a temporary name and a rename, so that a name holds either its old entry or the finished new
 * one. Failures travel as errno values, which is why errno is copied before any clean-up call that
 * could change it. Helpers without state of their own do the folder reading, the recursive removal
 * and the link checks.
 */
#include "TargetFolder.h"

#include "FileNames.h"
#include "OwnFiles.h"
#include "RandomLetters.h"

#include <cerrno>
#include <climits>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>
#include <utility>
#include <vector>

namespace
{

// A random temporary name is 23 bytes long: a dot, 8 letters and the 14 bytes of ".fernhold-part".
constexpr int kRandomNameLength = 8;
constexpr int kRandomNameAttempts = 16;
// Ends like every temporary name of ours, so that no search finds it should it be left behind.
constexpr char kCaseProbe[] = ".Fernhold-Case-Probe.fernhold-part";

// Swaps ASCII letters only and leaves other bytes alone: ".Fernhold-Case" becomes
// ".fERNHOLD-cASE". The probe's name is plain ASCII, so that is enough.
QByteArray caseSwapped(const char *name)
{
    QByteArray swapped(name);
    for (char &c : swapped) {
        if (c >= 'a' && c <= 'z')
            c = char(c - 'a' + 'A');
        else if (c >= 'A' && c <= 'Z')
            c = char(c - 'A' + 'a');
    }
    return swapped;
}

// O_NOFOLLOW guards only the last component of a path, so these flags keep links out only when
// each call is given a single name, not "a/b".
constexpr int kFolderFlags = O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC;

// False also when the entry cannot be looked at. The call may change errno, so callers save the
// error they want to report first.
bool isLink(int folderFd, const char *name)
{
    struct stat st;
    return ::fstatat(folderFd, name, &st, AT_SYMLINK_NOFOLLOW) == 0 && S_ISLNK(st.st_mode);
}

TTargetFolder::TEntry entryOf(const struct stat &info)
{
    using TKind = TTargetFolder::TEntry::TKind;
    if (S_ISREG(info.st_mode))
        return {TKind::RegularFile, qint64(info.st_size), FileTimeOf(info.st_mtim), 0};
    if (S_ISDIR(info.st_mode))
        return {TKind::Folder, 0, 0, 0};
    return {S_ISLNK(info.st_mode) ? TKind::Link : TKind::Other, 0, 0, 0};
}

// Kind is Missing for every failed look-up, not just for an absent name; Error tells ENOENT from,
// say, EACCES.
TTargetFolder::TEntry missingEntry(int error)
{
    return {TTargetFolder::TEntry::TKind::Missing, 0, 0, error};
}

// The entries of the open folder `fd` (which this closes), "." and ".." left out, each handed to
// `visit` with its name and whether it is a folder (links are not). False when the folder
// cannot be read; errno then says why.
bool forEachEntry(int fd, const std::function<void(const char *name, bool isFolder)> &visit)
{
    DIR *dir = ::fdopendir(fd);
    if (!dir) {
        // A failed fdopendir leaves the descriptor with us; after a success closedir closes it.
        const int error = errno;
        ::close(fd);
        errno = error;
        return false;
    }
    // readdir returns null both at the end and on an error, and only errno tells them apart, so it
    // has to be 0 before the call.
    errno = 0;
    while (const struct dirent *entry = ::readdir(dir)) {
        const char *name = entry->d_name;
        if (name[0] == '.' && (name[1] == 0 || (name[1] == '.' && name[2] == 0)))
            continue;
        bool isFolder = entry->d_type == DT_DIR;
        struct stat info;
        // Some file systems do not report the type with the entry, so it is looked up. If that
        // fails too, the entry counts as no folder.
        if (entry->d_type == DT_UNKNOWN &&
            ::fstatat(::dirfd(dir), name, &info, AT_SYMLINK_NOFOLLOW) == 0)
            isFolder = S_ISDIR(info.st_mode);
        visit(name, isFolder);
        // The visitor may have left an errno behind, which would make a normal end look like a
        // read error.
        errno = 0;
    }
    const int error = errno;
    ::closedir(dir);
    errno = error;
    return error == 0;
}

// Removes the folder `name` of the folder `parent` with everything in it, following no link.
int removeTree(int parent, const char *name)
{
    const int fd = ::openat(parent, name, kFolderFlags);
    if (fd < 0)
        return errno;
    int firstError = 0;
    const auto note = [&firstError](int error) {
        // Keeps the first error, and a 0 changes nothing. If a file cannot be removed (EACCES),
        // the folder's own removal then fails with ENOTEMPTY, but the caller still gets EACCES,
        // the cause.
        if (firstError == 0)
            firstError = error;
    };
    // The names are read first: removing entries while the folder is read may skip some.
    std::vector<std::pair<QByteArray, bool>> entries;
    // Reading closes the descriptor it is given, so it gets a duplicate; `fd` is still needed to
    // remove the entries. After a read error the names found so far are still removed.
    if (!forEachEntry(::dup(fd), [&entries](const char *entry, bool isFolder) {
            entries.emplace_back(entry, isFolder);
        }))
        note(errno);
    for (const auto &[entry, isFolder] : entries) {
        if (isFolder)
            note(removeTree(fd, entry.constData()));
        else if (::unlinkat(fd, entry.constData(), 0) != 0 && errno != ENOENT)
            note(errno);
    }
    ::close(fd);
    if (::unlinkat(parent, name, AT_REMOVEDIR) != 0)
        note(errno);
    return firstError;
}

} // namespace

QString PartFileNameOf(const QString &name)
{
    return u'.' + name + PartFileSuffix;
}

TTargetFolder::TTargetFolder(TOutcome outcome, int error, const QString &failedAt)
    : m_outcome(outcome), m_error(error), m_failedAt(failedAt)
{
}

// The descriptor is exchanged for -1, so that only one of the two objects closes it. An atomic
// cannot be moved, so the value of the ACL answer is carried over.
TTargetFolder::TTargetFolder(TTargetFolder &&other) noexcept
    : m_fd(std::exchange(other.m_fd, -1)), m_outcome(other.m_outcome), m_error(other.m_error),
      m_failedAt(std::move(other.m_failedAt)), m_device(other.m_device),
      m_passesOnAcl(other.m_passesOnAcl.load())
{
}

TTargetFolder &TTargetFolder::operator=(TTargetFolder &&other) noexcept
{
    // Without this check a self-assignment would close the very descriptor it is meant to keep.
    if (this != &other) {
        if (m_fd >= 0)
            ::close(m_fd);
        m_fd = std::exchange(other.m_fd, -1);
        m_outcome = other.m_outcome;
        m_error = other.m_error;
        m_failedAt = std::move(other.m_failedAt);
        m_device = other.m_device;
        m_passesOnAcl = other.m_passesOnAcl.load();
    }
    return *this;
}

TTargetFolder::~TTargetFolder()
{
    if (m_fd >= 0)
        ::close(m_fd);
}

TTargetFolder TTargetFolder::Open(const QString &root, QStringView relative,
                                  qsizetype madePrivateFrom)
{
    return open(root, relative, true, madePrivateFrom);
}

TTargetFolder TTargetFolder::OpenExisting(const QString &root, QStringView relative)
{
    return open(root, relative, false, -1);
}

// Holds one descriptor at a time: each component is opened relative to its parent, which is then
// closed. Every early return closes the descriptor it still holds. Folders made before a failure
// stay.
TTargetFolder TTargetFolder::open(const QString &root, QStringView relative, bool makeMissing,
                                  qsizetype madePrivateFrom)
{
    QString reached = root.endsWith(u'/') ? root : root + u'/';
    int fd = ::open(TextToFileName(root).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return TTargetFolder(TOutcome::Failed, errno, reached);
    for (const QStringView component : relative.split(u'/', Qt::SkipEmptyParts)) {
        if (component == u".")
            continue;
        reached += component;
        reached += u'/';
        if (component == u"..") {
            ::close(fd);
            return TTargetFolder(TOutcome::LeavesTarget, EINVAL, reached.chopped(1));
        }
        const QByteArray name = TextToFileName(component.toString());
        int next = ::openat(fd, name.constData(), kFolderFlags);
        if (next < 0 && errno == ENOENT && makeMissing) {
            // The components are views into `relative`, so the pointer difference is the
            // component's offset. With "a/b/c" and 2, "a" (offset 0) is made with 0777 less the
            // umask, while "b" (2) and "c" (4) get 0700.
            const bool madePrivate =
                madePrivateFrom >= 0 && component.data() - relative.data() >= madePrivateFrom;
            // Another program may make it at the same moment: that is as good.
            if (::mkdirat(fd, name.constData(), madePrivate ? 0700 : 0777) != 0 &&
                errno != EEXIST) {
                const int error = errno;
                ::close(fd);
                return TTargetFolder(TOutcome::Failed, error, reached.chopped(1));
            }
            // Opened with the same flags as before, since what stands there now may be another
            // program's entry, even a link.
            next = ::openat(fd, name.constData(), kFolderFlags);
        }
        if (next < 0) {
            const int error = errno;
            // The system may report a link as ENOTDIR instead of ELOOP, so the entry itself is
            // looked at and a link is reported uniformly as ELOOP.
            const bool link = isLink(fd, name.constData());
            ::close(fd);
            return TTargetFolder(link ? TOutcome::LinkInTheWay : TOutcome::Failed,
                                 link ? ELOOP : error, reached.chopped(1));
        }
        ::close(fd);
        fd = next;
    }
    TTargetFolder folder(TOutcome::Opened, 0, QString());
    folder.m_fd = fd;
    struct stat info;
    if (::fstat(fd, &info) == 0)
        folder.m_device = info.st_dev;
    return folder;
}

bool TTargetFolder::PassesOnAcl() const
{
    // Several threads may find -1 and ask at once; they store the same kind of answer, and no
    // other data depends on it, so relaxed order is enough. A failed query counts as no default
    // ACL.
    int passes = m_passesOnAcl.load(std::memory_order_relaxed);
    if (passes < 0) {
        passes = ::fgetxattr(m_fd, "system.posix_acl_default", nullptr, 0) > 0 ? 1 : 0;
        m_passesOnAcl.store(passes, std::memory_order_relaxed);
    }
    return passes == 1;
}

QByteArray TTargetFolder::MakeTemporary(const QString &name,
                                        const std::function<int(const char *)> &make,
                                        int &error) const
{
    QByteArray temporary = TextToFileName(PartFileNameOf(name));
    error = make(temporary.constData());
    // If the old entry cannot be unlinked, as when it is a folder, EEXIST stays, the loop below is
    // skipped and the call fails.
    if (error == EEXIST && ::unlinkat(m_fd, temporary.constData(), 0) == 0)
        error = make(temporary.constData());
    // With a limit of 255 bytes, a name of 250 becomes 265 with its additions and lands here,
    // although the name itself is valid.
    for (int attempt = 0; error == ENAMETOOLONG && attempt < kRandomNameAttempts; ++attempt) {
        temporary = TextToFileName(PartFileNameOf(RandomLetters(kRandomNameLength).toLower()));
        error = make(temporary.constData());
        // A taken random name is turned into the loop's own condition so that another one is
        // tried. Any other error, or success, ends the loop.
        if (error == EEXIST)
            error = ENAMETOOLONG;
    }
    return error == 0 ? temporary : QByteArray();
}

TTargetFolder::TLinkOutcome TTargetFolder::StoreLink(const QString &name, const QByteArray &text,
                                                     int &error) const
{
    const QByteArray target = TextToFileName(name);
    QByteArray present(PATH_MAX, Qt::Uninitialized);
    // Fails when the name is absent or no link, which leads on to storing. The text comes without
    // a closing zero, so only `length` bytes are compared.
    const ssize_t length = ::readlinkat(m_fd, target.constData(), present.data(), present.size());
    if (length >= 0 && QByteArrayView(present.constData(), length) == text)
        return TLinkOutcome::Unchanged;
    const QByteArray temporary = MakeTemporary(
        name,
        [&](const char *temporaryName) {
            return ::symlinkat(text.constData(), m_fd, temporaryName) == 0 ? 0 : errno;
        },
        error);
    if (temporary.isEmpty())
        return TLinkOutcome::Failed;
    // The rename replaces a file or link in one step, but fails when a folder has the name; the
    // temporary link is then removed again.
    if (::renameat(m_fd, temporary.constData(), m_fd, target.constData()) != 0) {
        error = errno;
        ::unlinkat(m_fd, temporary.constData(), 0);
        return TLinkOutcome::Failed;
    }
    return TLinkOutcome::Stored;
}

int TTargetFolder::RefusalToReplace(const QString &name, bool &missing) const
{
    return RefusalToReplace(TextToFileName(name), missing);
}

int TTargetFolder::RefusalToReplace(const QByteArray &fileName, bool &missing) const
{
    struct stat info;
    missing = false;
    if (::fstatat(m_fd, fileName.constData(), &info, AT_SYMLINK_NOFOLLOW) != 0) {
        // Any other look-up failure also returns 0, but with `missing` false.
        missing = errno == ENOENT;
        return 0;
    }
    if (S_ISDIR(info.st_mode))
        return EISDIR;
    // Tests the mode bit rather than asking for access, which root would be granted anyway: 0444
    // is refused, 0644 is not.
    if (S_ISREG(info.st_mode) && (info.st_mode & S_IWUSR) == 0)
        return EACCES;
    return 0;
}

int TTargetFolder::Rename(const QString &from, const QString &to) const
{
    return ::renameat(m_fd, TextToFileName(from).constData(), m_fd,
                      TextToFileName(to).constData()) == 0
               ? 0
               : errno;
}

void TTargetFolder::Remove(const QString &name) const
{
    ::unlinkat(m_fd, TextToFileName(name).constData(), 0);
}

TTargetFolder::TEntry TTargetFolder::EntryOf(const QString &name) const
{
    struct stat info;
    if (::fstatat(m_fd, TextToFileName(name).constData(), &info, AT_SYMLINK_NOFOLLOW) != 0)
        return missingEntry(errno);
    return entryOf(info);
}

TTargetFolder::TEntry TTargetFolder::OpenForReading(const QString &name,
                                                    TFileDescriptor &file) const
{
    const QByteArray fileName = TextToFileName(name);
    // O_NONBLOCK keeps the opening of a FIFO from waiting for a writer, and O_NOCTTY keeps a
    // terminal from becoming the controlling one.
    file = TFileDescriptor(::openat(m_fd, fileName.constData(),
                                    O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
    if (!file.isOpen()) {
        const int error = errno;
        if (error == ELOOP && isLink(m_fd, fileName.constData()))
            return {TEntry::TKind::Link, 0, 0, 0};
        return missingEntry(error);
    }
    struct stat info;
    // Asks the descriptor, not the name, so the answer describes what was opened even if the name
    // has since been given to another entry.
    if (::fstat(file.get(), &info) != 0)
        return missingEntry(errno);
    return entryOf(info);
}

QStringList TTargetFolder::FolderAndLinkNames() const
{
    QStringList names;
    // A descriptor of its own: reading the folder moves its position.
    const int fd = ::openat(m_fd, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return names;
    (void)forEachEntry(fd, [this, &names](const char *name, bool isFolder) {
        if (isFolder || isLink(m_fd, name))
            names.append(FileNameToText(name));
    });
    return names;
}

int TTargetFolder::RemoveTree(const QString &name) const
{
    const QByteArray folderName = TextToFileName(name);
    const int error = removeTree(m_fd, folderName.constData());
    // Opening a link with O_NOFOLLOW | O_DIRECTORY may also fail as "not a folder".
    return error == ENOTDIR && isLink(m_fd, folderName.constData()) ? ELOOP : error;
}

bool TTargetFolder::IgnoresLetterCase() const
{
    // Inode numbers cannot tell (a FUSE driver may number each look-up anew), so the test is
    // whether the swapped name is found only once the probe exists.
    const QByteArray swapped = caseSwapped(kCaseProbe);
    struct stat st;
    ::unlinkat(m_fd, kCaseProbe, 0);
    // The probe was just removed, so a hit here is a separate entry under the swapped name, and
    // finding it later would prove nothing.
    if (::fstatat(m_fd, swapped.constData(), &st, AT_SYMLINK_NOFOLLOW) == 0)
        return false;
    // O_EXCL makes sure that the probe is a new file, not an entry that someone else put there
    // after the removal.
    const int probe =
        ::openat(m_fd, kCaseProbe, O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (probe < 0)
        return false;
    ::close(probe);
    const bool found = ::fstatat(m_fd, swapped.constData(), &st, AT_SYMLINK_NOFOLLOW) == 0;
    ::unlinkat(m_fd, kCaseProbe, 0);
    return found;
}
