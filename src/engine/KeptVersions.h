#pragma once

// The versions of replaced copies that a profile keeps when its "KeepVersions" option is a number
// of days: each run that replaces copies keeps the previous ones under
// <backup target>/.fernhold-versions/<run date and time>/ at their own path in the target, a
// plain folder tree that any file manager can browse. A run removes the run folders older than
// the profile's number of days. On an rclone remote the versions lie in the same places, moved
// there on the server.
//
// On a local disk nothing in the version folder is followed: whoever may write the target could
// put a link there (the version folder itself, or a run folder, pointing at the sources), and
// pruning through it would empty the folder behind it. A link is left alone and named instead.

#include "BackedUpCopy.h"
#include "core/platform/FileTime.h"
#include "core/platform/KernelCopy.h"

#include <QDateTime>
#include <QString>
#include <QStringList>
#include <vector>

// The name of the version folder of a run that started at `moment`: "2026-03-01_14-05-09",
// which sorts in time order and is a valid name on every file system.
QString VersionFolderName(const QDateTime &moment);
// The moment the version folder `name` stands for; invalid when `name` is no such name.
QDateTime VersionFolderTime(const QString &name);

// Where the run whose version folder is `runFolder` keeps the previous copies of the target
// folder `targetFolder`, which lies below `backupTarget` (both end with "/").
TKeptVersionPlace VersionPlaceOf(const QString &backupTarget, const QString &runFolder,
                                 const QString &targetFolder);

// One kept version of a copy.
struct TKeptVersion {
    // When the run that replaced it started: the version was the current copy until then.
    QDateTime ReplacedAt;
    QString Path;
    qint64 Size = 0;
    TFileTime Modified = 0;
};

// Where versions are looked up and removed: the local file system, or an rclone remote (whose
// paths are "name:folder/...").
class TVersionStore
{
public:
    virtual ~TVersionStore() = default;
    // A folder (not a link to one) is at `folder`.
    virtual bool FolderExists(const QString &folder) = 0;
    // A symbolic link is at `path`; never on a remote, which rclone shows without links.
    virtual bool IsLink(const QString &) { return false; }
    // The names of the folders in `folder` (which ends with "/"); none when it cannot be listed.
    // Links are listed too (RemoveRunFolder leaves them alone), but nothing in a link's place.
    virtual QStringList FoldersIn(const QString &folder) = 0;
    // A copy or a kept version is at `path`: its size and last-write time. On a local disk that is
    // whatever stands there, looked at without following a link (a restore refuses anything but
    // a regular file, whose size and time alone are given); on a remote a regular file.
    virtual bool CopySizeAndTime(const QString &path, qint64 &size, TFileTime &time) = 0;
    enum class TRemoval {
        Removed,
        Failed,
        LinkLeftAlone, // a link stood in place of the run folder or the version folder
    };
    // Removes the run folder `run` of the versions kept in `backupTarget` with everything in it.
    // Links inside are removed, never followed; a link in place of the run folder or of the
    // version folder is left alone, and `link` names it.
    virtual TRemoval RemoveRunFolder(const QString &backupTarget, const QString &run,
                                     QString &link) = 0;
};

// The local file system's versions, looked at without following links (see TBackedUpCopies,
// whose folders it keeps open: keep one for one operation).
class TLocalVersions : public TVersionStore
{
public:
    bool FolderExists(const QString &folder) override;
    bool IsLink(const QString &path) override;
    QStringList FoldersIn(const QString &folder) override;
    bool CopySizeAndTime(const QString &path, qint64 &size, TFileTime &time) override;
    TRemoval RemoveRunFolder(const QString &backupTarget, const QString &run,
                             QString &link) override;
    // What a restore finds at the copy or version `path` (see TBackedUpCopies::LookAt).
    TCopyLook LookAt(const QString &path, qint64 recordedSize);

private:
    TBackedUpCopies m_copies;
};

// The backup target whose versions hold the copy at `copyPath`: the nearest folder above it that
// holds a version folder; empty when there is none.
QString VersionsRootOf(const QString &copyPath, TVersionStore &store);

// The versions kept of the copy at `copyPath`, oldest first.
std::vector<TKeptVersion> KeptVersionsOf(const QString &copyPath, TVersionStore &store);

struct TPruneResult {
    // The names of the run folders removed, and of those that could not be removed.
    QStringList Removed;
    QStringList Failed;
    // The links found in place of the version folder or of a run folder due for removal, left
    // alone.
    QStringList LinksLeftAlone;
};
// Removes the run folders of `backupTarget`'s versions that were made before `limit`: real
// folders whose names are exactly run folder names.
TPruneResult PruneKeptVersions(const QString &backupTarget, const QDateTime &limit,
                               TVersionStore &store);
