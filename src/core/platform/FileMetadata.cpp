#include "FileMetadata.h"

#include "FileDescriptor.h"
#include "FileNames.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <optional>
#include <sys/xattr.h>
#include <unistd.h>

namespace
{

constexpr char kAclAccess[] = "system.posix_acl_access";
constexpr char kAclDefault[] = "system.posix_acl_default";
// Most files hold no attribute, the rest a few short names: one call on the stack tells.
constexpr size_t kNameListSize = 1024;

// A process's rights do not change while it runs; asking costs a system call each time.
bool runsAsRoot()
{
    static const bool root = ::geteuid() == 0;
    return root;
}

uid_t runner()
{
    static const uid_t user = ::geteuid();
    return user;
}

gid_t runnersGroup()
{
    static const gid_t group = ::getegid();
    return group;
}

bool startsWith(const char *text, const char *start)
{
    return std::strncmp(text, start, std::strlen(start)) == 0;
}

bool isAclName(const char *name)
{
    return std::strcmp(name, kAclAccess) == 0 || std::strcmp(name, kAclDefault) == 0;
}

// The attributes a copy keeps: ACLs and user.* always, trusted.* and security.* as root, who
// alone may set them. Other system.* names are the file system's own.
bool isKeptAttribute(const char *name)
{
    if (isAclName(name) || startsWith(name, "user."))
        return true;
    return runsAsRoot() && (startsWith(name, "trusted.") || startsWith(name, "security."));
}

// The attributes a target loses when its source lacks them: those a copy keeps, but for
// security.*, which a security module may give every new file itself.
bool isRemovableAttribute(const char *name)
{
    return isKeptAttribute(name) && !startsWith(name, "security.");
}

// Hands each attribute name of the open file `fd` to `visit`; none when it holds none, or when
// its file system keeps none.
template <typename Visit> void forEachAttributeName(int fd, Visit &&visit)
{
    char buffer[kNameListSize];
    std::vector<char> large;
    char *names = buffer;
    ssize_t length = ::flistxattr(fd, buffer, sizeof buffer);
    while (length < 0 && errno == ERANGE) {
        const ssize_t needed = ::flistxattr(fd, nullptr, 0);
        if (needed <= 0)
            return;
        large.resize(size_t(needed));
        names = large.data();
        length = ::flistxattr(fd, names, large.size());
    }
    for (ssize_t at = 0; at < length; at += ssize_t(std::strlen(names + at)) + 1)
        visit(static_cast<const char *>(names + at));
}

std::optional<QByteArray> attributeValue(int fd, const char *name)
{
    for (;;) {
        const ssize_t size = ::fgetxattr(fd, name, nullptr, 0);
        if (size < 0)
            return std::nullopt;
        QByteArray value(size, Qt::Uninitialized);
        const ssize_t got = ::fgetxattr(fd, name, value.data(), size_t(value.size()));
        if (got >= 0) {
            value.truncate(got);
            return value;
        }
        // Grown since its size was asked: ask again.
        if (errno != ERANGE)
            return std::nullopt;
    }
}

} // namespace

QString MetadataPartName(TMetadataPart part)
{
    switch (part) {
    case TMetadataPart::Owners:
        return QStringLiteral("owners");
    case TMetadataPart::Permissions:
        return QStringLiteral("permission bits");
    case TMetadataPart::ExtendedAttributes:
        return QStringLiteral("extended attributes");
    case TMetadataPart::Acls:
        return QStringLiteral("ACLs");
    case TMetadataPart::Times:
        return QStringLiteral("times");
    case TMetadataPart::HardLinks:
        return QStringLiteral("hard links");
    case TMetadataPart::Holes:
        return QStringLiteral("holes of sparse files");
    }
    return QString();
}

void TMetadataLoss::Note(TMetadataPart part, int error)
{
    int &noted = Errors[size_t(part)];
    if (noted == 0)
        noted = error;
}

void TMetadataLoss::Add(const TMetadataLoss &other)
{
    for (int part = 0; part < MetadataPartCount; ++part)
        Note(TMetadataPart(part), other.Errors[size_t(part)]);
}

TFileMetadata TFileMetadata::Read(int fd, const struct stat &info, TOwnership ownership)
{
    TFileMetadata metadata;
    metadata.m_info = info;
    metadata.m_ownership = ownership;
    if (ownership == TOwnership::Leave)
        return metadata;
    forEachAttributeName(fd, [&](const char *name) {
        if (!isKeptAttribute(name))
            return;
        if (std::optional<QByteArray> value = attributeValue(fd, name))
            metadata.m_attributes.emplace_back(QByteArray(name), std::move(*value));
    });
    // ACLs after the other attributes: setting one sets the permission bits, which then stay.
    std::stable_partition(metadata.m_attributes.begin(), metadata.m_attributes.end(),
                          [](const auto &attribute) { return !isAclName(attribute.first); });
    return metadata;
}

mode_t TFileMetadata::CreationMode() const
{
    const mode_t bits = m_info.st_mode & 0777;
    return m_info.st_uid == runner() && m_info.st_gid == runnersGroup() ? bits : bits & 0700;
}

TMetadataLoss TFileMetadata::ApplyTo(int fd, const TTarget &target) const
{
    TMetadataLoss loss;
    const bool keep = m_ownership == TOwnership::Keep;
    uid_t owner = target.Info.st_uid;
    gid_t group = target.Info.st_gid;
    // A new owner clears setuid and setgid: the bits are set again below.
    bool bitsCleared = false;
    if (keep && runsAsRoot() && (owner != m_info.st_uid || group != m_info.st_gid)) {
        if (::fchown(fd, m_info.st_uid, m_info.st_gid) == 0) {
            owner = m_info.st_uid;
            group = m_info.st_gid;
            bitsCleared = true;
        } else {
            loss.Note(TMetadataPart::Owners, errno);
        }
    }
    if (keep && target.MayHoldOthers) {
        forEachAttributeName(fd, [&](const char *name) {
            if (!isRemovableAttribute(name) ||
                std::any_of(m_attributes.begin(), m_attributes.end(),
                            [name](const auto &attribute) { return attribute.first == name; }))
                return;
            // Removing an ACL leaves the bits its mask gave: they are set again below.
            if (::fremovexattr(fd, name) == 0)
                bitsCleared = bitsCleared || isAclName(name);
        });
    }
    mode_t mode = m_info.st_mode & 07777;
    const bool folder = S_ISDIR(m_info.st_mode);
    if (!folder && owner != m_info.st_uid)
        mode &= ~mode_t(S_ISUID);
    if (!folder && group != m_info.st_gid)
        mode &= ~mode_t(S_ISGID);
    const bool keepWritable = folder && target.KeepWritable && !runsAsRoot();
    if (keepWritable)
        mode |= S_IRWXU;
    if ((bitsCleared || mode != (target.Info.st_mode & 07777)) && ::fchmod(fd, mode) != 0)
        loss.Note(TMetadataPart::Permissions, errno);
    bool setAcl = false;
    for (const auto &[name, value] : m_attributes) {
        const bool acl = isAclName(name.constData());
        if (::fsetxattr(fd, name.constData(), value.constData(), size_t(value.size()), 0) != 0)
            loss.Note(acl ? TMetadataPart::Acls : TMetadataPart::ExtendedAttributes, errno);
        else
            setAcl = setAcl || acl;
    }
    // An ACL's owner entry may have taken the owner's rights away again.
    if (setAcl && keepWritable && (m_info.st_mode & S_IRWXU) != S_IRWXU)
        (void)::fchmod(fd, mode);
    const timespec times[2] = {m_info.st_atim, m_info.st_mtim};
    if (::futimens(fd, times) != 0)
        loss.Note(TMetadataPart::Times, errno);
    return loss;
}

TMetadataLoss CopyFolderMetadata(const QString &source, const QString &root, QStringView relative,
                                 TOwnership ownership, bool keepWritable)
{
    const TFileDescriptor in(::open(TextToFileName(source).constData(),
                                    O_RDONLY | O_DIRECTORY | O_NONBLOCK | O_CLOEXEC));
    struct stat info;
    if (!in.isOpen() || ::fstat(in.get(), &info) != 0)
        return {};
    const TTargetFolder folder = TTargetFolder::OpenExisting(root, relative);
    TFileMetadata::TTarget target;
    target.MayHoldOthers = true;
    target.KeepWritable = keepWritable;
    if (!folder.IsOpen() || ::fstat(folder.Fd(), &target.Info) != 0)
        return {};
    return TFileMetadata::Read(in.get(), info, ownership).ApplyTo(folder.Fd(), target);
}

TMetadataLoss CopyLinkMetadata(const QString &source, const TTargetFolder &folder,
                               const QString &name, TOwnership ownership)
{
    TMetadataLoss loss;
    struct stat info;
    if (::lstat(TextToFileName(source).constData(), &info) != 0)
        return loss;
    const QByteArray link = TextToFileName(name);
    if (ownership == TOwnership::Keep && runsAsRoot() &&
        ::fchownat(folder.Fd(), link.constData(), info.st_uid, info.st_gid, AT_SYMLINK_NOFOLLOW) !=
            0)
        loss.Note(TMetadataPart::Owners, errno);
    const timespec times[2] = {info.st_atim, info.st_mtim};
    if (::utimensat(folder.Fd(), link.constData(), times, AT_SYMLINK_NOFOLLOW) != 0)
        loss.Note(TMetadataPart::Times, errno);
    return loss;
}
