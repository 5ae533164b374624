#pragma once

// Gets backed-up files back: from the copies a profile's history names, or from the versions
// its runs kept, to the files' original places or below another folder. A restore copies the
// way a backup does (a file appears under its name only once complete, a stop or a failure
// keeps what was there), with the same progress, pause and stop, and writes a section of the
// log.
//
// Which files: every file of the history, or those named (a source path, or a folder: every
// file below it). Where: the original place, or below another folder, where each file keeps its
// path below the folder that holds the path named (with nothing named, its whole path). Which
// content: the current copy, or with a date the content that was backed up at that moment (the
// version a later run replaced, or the current copy when none was replaced since).
//
// Copies on an rclone remote ("name:path") come back through rclone: each into a hidden
// temporary name beside its destination, which takes the destination's name once complete; the
// versions kept on the remote are found there.
//
// Nothing is followed that the backup did not follow: a local copy is read only as a regular
// file reached from its backup target without following a link (see BackedUpCopy), and the
// destination's folders below the folder the backup searched (or below the folder named to
// restore to) are opened and made one by one without following a link.

#include "EngineContext.h"
#include "KeptVersions.h"
#include "core/platform/FileTime.h"

#include <QDateTime>
#include <QString>
#include <QStringList>
#include <vector>

class HistoryStore;
class TRemoteCopies;

// What a restore does with a file that is at the destination already.
enum class TRestoreOverwrite {
    Newer,  // replaces it unless it is newer than the copy: a newer file is kept
    Never,  // keeps it
    Always, // replaces it
};

struct TRestoreRequest {
    // Source paths or folders; empty: every file of the history.
    QStringList Paths;
    // The folder to restore below; empty: each file's original place.
    QString ToFolder;
    // The moment whose content is restored; invalid: the current copies.
    QDateTime At;
    TRestoreOverwrite Overwrite = TRestoreOverwrite::Newer;
};

// What was at a destination when a restore was planned: the restore leaves a destination alone
// that has changed since.
struct TDestinationState {
    bool Exists = false;
    // A regular file, with its size and last-write time.
    bool IsFile = false;
    qint64 Size = 0;
    TFileTime Modified = 0;

    bool operator==(const TDestinationState &) const = default;
};

// One file of a restore and what it does.
struct TRestoreFile {
    enum class TAction {
        Restore,      // nothing is at the destination
        Replace,      // the destination is replaced
        KeepNewer,    // the destination is newer than the copy and is kept
        KeepExisting, // the destination exists and the request keeps what exists
        Unchanged,    // the destination already holds the copy's size and time
        NoCopy,       // neither the copy nor a version for the moment asked for is there
    };
    QString Source;
    // The copy or kept version restored.
    QString Copy;
    QString Destination;
    // The folder above the destination from which its folders are opened without following a
    // link: the folder restored to, or at the original place the folder the backup searched (the
    // user's own path, links on the way included, as the backup read it). Ends with "/".
    QString DestinationRoot;
    qint64 Size = 0;
    // The size the history records for the copy; -1 for a kept version, which it does not
    // describe.
    qint64 RecordedSize = -1;
    // Why the copy is not restored although something is there ("The copy is a link", ...); the
    // action is then NoCopy.
    QString Problem;
    TFileTime Modified = 0;
    // When the copy is a kept version: the moment a run replaced it.
    QDateTime VersionReplacedAt;
    // The destination as the plan found it.
    TDestinationState Found;
    TAction Action = TAction::Restore;

    bool Copies() const { return Action == TAction::Restore || Action == TAction::Replace; }
};

// The versions kept of the backed-up copy `copy`, oldest first, then the copy itself (without a
// replacement date) when it is there; a copy on a remote is looked up through `remotes`.
std::vector<TKeptVersion> VersionsOfCopy(const QString &copy, TRemoteCopies &remotes);

// The files `request` restores from `history`, in the history's order, with what each does.
// Copies on remotes are looked up through `remotes`. `itemFolders`: the folders the profile's
// items search, each ending with "/".
std::vector<TRestoreFile> PlanRestore(const HistoryStore &history, const TRestoreRequest &request,
                                      TRemoteCopies &remotes, const QStringList &itemFolders);

// The line that tells what a planned file does: "Restore: COPY  ->  DESTINATION", "Replace: ...",
// "Not overwritten (newer than the copy): DESTINATION", ...
QString RestoreFileText(const TRestoreFile &file);

struct TRestoreResult {
    // Files copied, failed and kept as they were, and the bytes copied.
    qint64 Restored = 0;
    qint64 Errors = 0;
    qint64 Kept = 0;
    qint64 Bytes = 0;
    bool Stopped = false;
    // errno of the destination's failure that ended the restore (no space, read-only file
    // system, I/O error); 0 when none did.
    int TargetError = 0;
};

// Copies the files of `plan` that it restores, with progress, pause and stop, and writes the
// log section of the restore of the profile `profileName`. A destination that is no longer as
// the plan found it is left alone and counted as failed. Copies on remotes come through
// `remotes`.
TRestoreResult RestoreFiles(TEngineContext &context, const QString &profileName,
                            const TRestoreRequest &request, const std::vector<TRestoreFile> &plan,
                            TRemoteCopies &remotes);
