#pragma once

// What a copy keeps of a file or folder beside its content, as rsync -aHAX keeps it: owner and
// group, permission bits (setuid, setgid and sticky included), extended attributes, POSIX ACLs
// (the kernel's system.posix_acl_access and system.posix_acl_default attributes) and times. It
// is read from an open source and given to an open target, in backups and restores alike, in
// the order that keeps each: the owner first (a new owner clears setuid and setgid), then the
// permission bits, the extended attributes, the ACLs, and the times last.
//
// Owners are kept where the run may set them: root keeps every owner and group; anyone else's
// copies are theirs. A copy whose owner or group could not be kept loses setuid or setgid, as cp
// does: it must not run with rights that its source gave only to its own owner or group. user.*
// attributes are always kept; trusted.* and security.* only by root, the only one who may set them.
//
// What a target cannot hold (vfat has no owners, no attributes, few permission bits) never fails
// the copy: it is reported as a loss, which the caller logs.

#include "TargetFolder.h"

#include <QByteArray>
#include <QString>
#include <QStringView>
#include <array>
#include <sys/stat.h>
#include <utility>
#include <vector>

// A piece of metadata that a target may be unable to hold.
enum class TMetadataPart {
    Owners,
    Permissions,
    ExtendedAttributes,
    Acls,
    Times,
    HardLinks,
    Holes,
};
constexpr int MetadataPartCount = 7;

// How a log names the part: "owners", "permission bits", "extended attributes", "ACLs", "times",
// "hard links", "holes of sparse files".
QString MetadataPartName(TMetadataPart part);

// The parts a target could not hold, each with the first error that said so (0: kept).
struct TMetadataLoss {
    std::array<int, MetadataPartCount> Errors{};

    void Note(TMetadataPart part, int error);
    void Add(const TMetadataLoss &other);
    int ErrorOf(TMetadataPart part) const { return Errors[size_t(part)]; }
};

// Whether copies keep owners, extended attributes and ACLs, or leave them to the target (a disk
// that many users share, where the target's own rules should hold). Permission bits and times
// are kept either way.
enum class TOwnership { Keep, Leave };

class TFileMetadata
{
public:
    // The metadata of the open file or folder `fd`, whose status is `info`.
    static TFileMetadata Read(int fd, const struct stat &info, TOwnership ownership);

    // The permission bits to create a copy with: the source's where the copy's owner and group
    // are the source's from the start, else only the owner's, so that nobody reads the copy
    // before it has its owner.
    mode_t CreationMode() const;

    // What the target is before it gets the metadata: its status, and whether it may hold
    // attributes or ACLs that the source lacks (a folder of an earlier run, a file that inherited
    // its folder's default ACL), which then go.
    struct TTarget {
        struct stat Info;
        bool MayHoldOthers = false;
        // A folder that this run writes into again: when the runner is not root, its owner (the
        // runner) keeps the right to read, write and enter it, whatever the source's bits say.
        bool KeepWritable = false;
    };
    // Gives the open file or folder `fd` this metadata; returns what could not be kept.
    TMetadataLoss ApplyTo(int fd, const TTarget &target) const;

private:
    struct stat m_info;
    TOwnership m_ownership = TOwnership::Keep;
    // Extended attributes and ACLs, by name, as the source holds them.
    std::vector<std::pair<QByteArray, QByteArray>> m_attributes;
};

// Gives the folder `relative` below `root` (reached without following a link) the metadata of
// the folder `source`; `keepWritable` as TTarget::KeepWritable. A folder that cannot be read or
// reached is left as it is.
TMetadataLoss CopyFolderMetadata(const QString &source, const QString &root, QStringView relative,
                                 TOwnership ownership, bool keepWritable);

// Gives the symbolic link `name` in `folder` the owner (where the run may set it) and the times
// of the link `source`, which neither follows.
TMetadataLoss CopyLinkMetadata(const QString &source, const TTargetFolder &folder,
                               const QString &name, TOwnership ownership);
