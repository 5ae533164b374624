#pragma once

// The versions of replaced copies that a profile keeps when its "KeepVersions" option is a number
// of days: each run that replaces copies keeps the previous ones under
// <backup target>/.fernhold-versions/<run date and time>/ at their own path in the target, a
// plain folder tree that any file manager can browse. A run removes the run folders older than
// the profile's number of days. On an rclone remote the versions lie in the same places, moved
// there on the server.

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
    virtual bool FolderExists(const QString &folder) = 0;
    // The names of the folders in `folder` (which ends with "/"); none when it cannot be listed.
    virtual QStringList FoldersIn(const QString &folder) = 0;
    // A regular file is at `path`: its size and last-write time.
    virtual bool RegularFileSizeAndTime(const QString &path, qint64 &size, TFileTime &time) = 0;
    // Removes `folder` with everything in it; links inside are removed, never followed.
    virtual bool RemoveFolder(const QString &folder) = 0;
};

// The local file system's versions.
TVersionStore &LocalVersions();

// The backup target whose versions hold the copy at `copyPath`: the nearest folder above it that
// holds a version folder; empty when there is none.
QString VersionsRootOf(const QString &copyPath, TVersionStore &store = LocalVersions());

// The versions kept of the copy at `copyPath`, oldest first.
std::vector<TKeptVersion> KeptVersionsOf(const QString &copyPath,
                                         TVersionStore &store = LocalVersions());

// Removes the run folders of `backupTarget`'s versions that were made before `limit`. Returns
// the names of those removed, and adds those that could not be removed to `failed`.
QStringList PruneKeptVersions(const QString &backupTarget, const QDateTime &limit,
                              QStringList &failed, TVersionStore &store = LocalVersions());
