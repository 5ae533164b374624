#pragma once

// One file's copy within a backup run: the kernel copy of the platform layer with the
// progress routine that reports each chunk to the progress window, keeps the windows alive and
// holds the copy while the user pauses. A stop reaches the copy through StopFlag, which it
// reads before every chunk.

#include "core/platform/KernelCopy.h"
#include "core/platform/TargetFolder.h"

#include <QString>

class FrontEnd;

struct TCopyResult {
    bool Copied = false;
    // The system's error number of the failure (0 for a failure that has none).
    int Error = 0;
    // Why the copy failed: "User Break. " when a stop was requested, else the system's text.
    QString FailureText = {};
    // The previous copy was kept in the version folder.
    bool KeptReplaced = false;
    // The source's size and last-write time once it was copied (see TKernelCopyResult).
    qint64 SourceSize = 0;
    TFileTime SourceModified = 0;
    // What the target could not hold of the source's metadata.
    TMetadataLoss NotKept = {};
};

// Copies `Source` to the file named `Target` in the open target folder. An existing target is
// replaced only when the copy succeeds. `TargetSeenMissing`: the decision found no target. With
// `KeepReplaced` the previous copy is kept there. `Ownership`: whether the copy keeps its
// source's owner, attributes and ACLs.
TCopyResult CopyOneFile(const QString &Source, const TTargetFolder &Folder, const QString &Target,
                        FrontEnd &frontEnd, bool TargetSeenMissing = false,
                        const TKeptVersionPlace *KeepReplaced = nullptr,
                        TOwnership Ownership = TOwnership::Keep);
// The same from a source the caller has opened and checked.
TCopyResult CopyOneFile(const TFileDescriptor &Source, const TTargetFolder &Folder,
                        const QString &Target, FrontEnd &frontEnd, bool TargetSeenMissing = false);

// The outcome of a kernel copy as the run reports it.
TCopyResult CopyResultOf(const TKernelCopyResult &result);

// Why a target folder could not be opened: a path that leaves the backup target, a symbolic link
// in the way, or the system's text for the error (as CopyFailureText gives it).
TCopyResult TargetFolderFailure(const TTargetFolder &Folder);
// The failure of a copy that met a symbolic link at `path` where a folder belongs.
TCopyResult LinkInTheWayFailure(int Error, const QString &path);

// The failure text for the system error `error`: its message without trailing blanks, control
// characters and dots, or "User Break. " while a stop is requested.
QString CopyFailureText(int error);
// The log line of a copy from `source` to `target` that failed with `failure`, in backups and
// restores alike.
QString CopyFailureLine(const QString &source, const QString &target, const QString &failure);
