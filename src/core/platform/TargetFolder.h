#pragma once

// A folder below the backup target, reached without following any symbolic link. Each folder on
// the way is opened with O_NOFOLLOW | O_DIRECTORY relative to the one above it and made when it
// is missing; files and links are then made relative to the open folder. A link planted in the
// target (tgt/src/sub -> /elsewhere) can so never send a write outside it. The backup target
// itself is opened as the user named it. Reads and removals inside the folder follow no link
// either.

#include "FileDescriptor.h"
#include "FileTime.h"

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QStringView>
#include <atomic>
#include <cerrno>
#include <functional>
#include <sys/types.h>

class TTargetFolder
{
public:
    enum class TOutcome {
        Opened,       // the folder is open
        LeavesTarget, // the path has a ".." component: it would lead out of the backup target
        LinkInTheWay, // a symbolic link stands where a folder of the path belongs
        Failed,       // the folder could not be opened or made: Error says why
    };

    // Opens the folder `relative` ("a/b/"; empty for the backup target itself) below the backup
    // target `root`, making the folders that are missing. Empty and "." components are passed
    // over. Folders made from the offset `madePrivateFrom` of `relative` on are private (mode
    // 700) until their owner gives them their final mode; -1: none is.
    static TTargetFolder Open(const QString &root, QStringView relative,
                              qsizetype madePrivateFrom = -1);
    // The same for walks that only read or remove: nothing is made, and a missing folder fails
    // with ENOENT.
    static TTargetFolder OpenExisting(const QString &root, QStringView relative);

    // Not open: Failed with EBADF.
    TTargetFolder() = default;
    TTargetFolder(TTargetFolder &&other) noexcept;
    TTargetFolder &operator=(TTargetFolder &&other) noexcept;
    TTargetFolder(const TTargetFolder &) = delete;
    TTargetFolder &operator=(const TTargetFolder &) = delete;
    ~TTargetFolder();

    TOutcome Outcome() const { return m_outcome; }
    bool IsOpen() const { return m_fd >= 0; }
    int Fd() const { return m_fd; }
    // The file system's device number; 0 when not open.
    dev_t Device() const { return m_device; }
    // errno of the failure (ELOOP for a link in the way, EINVAL for a path leaving the target,
    // "Permission denied" for a folder that cannot be made); 0 when open.
    int Error() const { return m_error; }
    // The path (without a trailing "/") at which the opening stopped; empty when open.
    const QString &FailedAt() const { return m_failedAt; }
    // The folder has a default ACL, which every file made in it inherits. Asked once.
    bool PassesOnAcl() const;

    // Makes a temporary entry for `name` in this folder through `make`, which is handed the
    // temporary name and answers 0 or an errno (EEXIST when the name is taken): first
    // "." + name + ".fernhold-part", replacing a stale one that a killed run left, then, when
    // that is too long for the file system, a short random hidden name with the same ending.
    // Returns the name used; empty, with `error` set, when nothing could be made.
    QByteArray MakeTemporary(const QString &name, const std::function<int(const char *)> &make,
                             int &error) const;

    enum class TLinkOutcome {
        Unchanged, // a link with the same text is already there: left alone
        Stored,    // the link was made, or replaced what was there
        Failed,    // `error` says why (EPERM where the file system holds no links)
    };
    // Makes `name` a symbolic link with `text`, replacing what is there (never a folder) in one
    // rename; nothing is followed.
    TLinkOutcome StoreLink(const QString &name, const QByteArray &text, int &error) const;

    // Why the entry `name` of this folder cannot be replaced by a copy: a folder (EISDIR), or a
    // file without write permission for its owner (EACCES), which is never replaced, whoever
    // runs the copy; 0 when it can. A link is not followed: a rename replaces the link itself.
    // `missing` tells whether there is no entry at all.
    int RefusalToReplace(const QString &name, bool &missing) const;
    // The same for a name already in the file system's bytes.
    int RefusalToReplace(const QByteArray &fileName, bool &missing) const;

    // Gives the entry `from` of this folder the name `to`, replacing the file there in one
    // rename; nothing is followed. 0, or the errno of the failure.
    int Rename(const QString &from, const QString &to) const;
    // Removes the entry `name` of this folder unless it is a folder: a link goes, not what it
    // points to.
    void Remove(const QString &name) const;

    // What stands under a name of this folder, looked at without following a link.
    struct TEntry {
        enum class TKind { Missing, RegularFile, Folder, Link, Other };
        TKind Kind = TKind::Missing;
        // A regular file's size and last-write time.
        qint64 Size = 0;
        TFileTime Modified = 0;
        // errno when nothing could be looked at or opened; 0 otherwise.
        int Error = 0;
    };
    TEntry EntryOf(const QString &name) const;
    // Opens the entry `name` for reading and tells what was opened. A link is not followed (Link,
    // with `file` left closed) and a FIFO or a device does not block the call (Other, open).
    TEntry OpenForReading(const QString &name, TFileDescriptor &file) const;
    // The names of this folder's entries that are folders or links; which links point to
    // folders only following them could tell, which this never does.
    QStringList FolderAndLinkNames() const;
    // Removes the folder `name` of this folder with everything in it. Each folder below is opened
    // relative to the one above without following a link, so a link inside goes, never what it
    // points to; a link in place of `name` itself is left alone (ELOOP). 0, or the errno of the
    // first failure (what could be removed is gone then).
    int RemoveTree(const QString &name) const;

    // True when the folder's file system takes names that differ only in letter case for the
    // same name (vfat, exFAT): a hidden probe file is made and looked up by its case-swapped
    // name. False when the probe cannot be made.
    bool IgnoresLetterCase() const;

private:
    TTargetFolder(TOutcome outcome, int error, const QString &failedAt);
    static TTargetFolder open(const QString &root, QStringView relative, bool makeMissing,
                              qsizetype madePrivateFrom);

    int m_fd = -1;
    TOutcome m_outcome = TOutcome::Failed;
    int m_error = EBADF;
    QString m_failedAt;
    dev_t m_device = 0;
    // PassesOnAcl once asked (-1: not yet); the copies of a run ask from several threads.
    mutable std::atomic<int> m_passesOnAcl{-1};
};

// The name of the temporary file that a copy to `name` writes first: "." + name +
// ".fernhold-part".
QString PartFileNameOf(const QString &name);
