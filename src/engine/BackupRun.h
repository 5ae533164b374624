#pragma once

// One backup of one profile to one target folder: search every item, decide which files are
// new or changed, check the free space, copy with progress, record the history, log what
// happened and store the profile's statistics.

#include "EngineContext.h"
#include "MetadataNotes.h"
#include "NewFileDecision.h"
#include "SharedInodes.h"
#include "TargetIdentity.h"
#include "TargetMapping.h"
#include "WrittenFolders.h"
#include "core/platform/KernelCopy.h"
#include "core/platform/TargetFolder.h"

#include <QDateTime>
#include <QString>
#include <QStringList>
#include <deque>
#include <memory>
#include <optional>
#include <vector>

class LogBuffer;
class TCopyPool;
class TRemoteTarget;
struct TCopyResult;
class TFileSearchers;
struct TSearchError;
struct TSearchRec;

enum class TRunOutcome {
    Done,         // the copy phase ran to its end (copies may have failed: see Errors)
    Stopped,      // the user stopped the search or the copy, or asked to before the run began
    NoNewFiles,   // nothing to copy
    NoSpace,      // the new files do not fit on the target disk, or the run's records on the
                  // disk of the Data folder
    TargetFailed, // an error that every later copy would meet ended the copy phase: TargetError
    TargetUnreachable, // a remote target (rclone) did not answer; nothing was copied
};

struct TBackupResult {
    TRunOutcome Outcome = TRunOutcome::Done;
    TDecisionTotals Totals;
    // Files processed (failed ones included) and their bytes: the progress through the work list.
    qint64 Done = 0;
    qint64 Bytes = 0;
    // The copies that arrived, complete under their names, and their bytes: what summaries,
    // the log and notifications count as copied.
    qint64 Copied = 0;
    qint64 CopiedBytes = 0;
    // The files that failed.
    qint64 Errors = 0;
    // The first of the run's records (its history, its log, the profile's statistics) that
    // could not be saved, or the target disk failing to take the copies: the run did not
    // succeed, whatever its outcome. Empty when everything was saved.
    QString SaveError;
    // That failure was a full disk.
    bool SaveNoSpace = false;

    void NoteSaveFailure(const QString &message, bool noSpace);
    // Links to folders stored in the target (made or replaced; those found unchanged are not
    // counted), and those that failed. Links are no files: they count here and in the log only.
    qint64 FolderLinks = 0;
    qint64 LinkErrors = 0;
    // Items and folders the search could not read: missing, unreadable, paths too long.
    qint64 SourceErrors = 0;
    // errno of the target's failure that ended the copy phase (no space, read-only file system,
    // I/O error); 0 when none did.
    int TargetError = 0;
    // Previous copies the run replaced and kept in its version folder.
    qint64 KeptVersions = 0;
    // Files that changed while they were copied: their copies stay in the target, but no history
    // record claims them, so the next run copies them again.
    qint64 Changed = 0;
    // Links found in place of the version folder or of a run folder, which pruning left alone.
    qint64 VersionLinks = 0;
    // The backup target was gone or another one as the run ended (unmounted, replaced): nothing
    // of the run is recorded.
    bool TargetLost = false;

    // Something failed or was left out (the run's status is 1 unless a graver outcome holds).
    bool HasFailures() const;
};

// Notes a record of the run that could not be saved, in the result and as an "Error: " line of
// the log.
void LogSaveFailure(TBackupResult &result, LogBuffer &log, const QString &message, bool noSpace);
// False when the local backup target `target` (a remote is not checked) is no longer the one
// `atStart` describes; the result and the log then say so, once.
bool TargetStillThere(TBackupResult &result, LogBuffer &log, const QString &target,
                      const TTargetFingerprint &atStart);

class TBackupRun
{
public:
    // `CheckInHist`: the confirmation's history check box.
    TBackupRun(TEngineContext &context, bool CheckInHist);
    ~TBackupRun();

    // `BackupTarget` ends with "/"; it is a local folder or an rclone remote ("name:folder/").
    // The history of the profile must be open. A profile that
    // keeps versions ("KeepVersions": days) keeps each copy the run replaces, and the run
    // removes the versions older than that.
    TBackupResult GoBackup(const QString &IDKey, const QString &BackupTarget,
                           TFileConflict FileConflict, TDirStruct DirStruct);
    // The local target as the run started, to be checked again before anything is recorded.
    const TTargetFingerprint &TargetAtStart() const { return m_targetAtStart; }

private:
    // The phases of the run; their outcome is left in m_result.
    void runPhases(const QString &IDKey, TDirStruct DirStruct, quint32 startTick);
    bool BackupFileFound(TFileSearchers &Searcher, const QString &Path, const TSearchRec &Rec);
    void searchItems(const QString &IDKey, TDirStruct DirStruct);
    // Keeps the link to a folder found as `Rec` in `Path` as a link in the target.
    void storeFolderLink(const QString &Path, const TSearchRec &Rec);
    // The target folder `folder` (below the backup target) of the item whose target folder is
    // `targetBase` and whose folder is `basePath`, opened and made as needed (private where
    // TWrittenFolders says); the last one stays open, since files come folder by folder.
    std::shared_ptr<const TTargetFolder>
    openTargetFolder(const QString &folder, const QString &targetBase, QStringView basePath);
    // Where the copy of `item` keeps the copy it replaces; none when the profile keeps no
    // versions.
    const TKeptVersionPlace *versionPlaceOf(const TWorkItem &item);
    // Logs the versions the run kept and removes those older than the profile keeps them.
    void finishVersions();
    // The source of `item` changed after the run read it, so `copy` may hold other content than
    // a record would claim.
    static bool changedSinceRead(const TWorkItem &item, const TCopyResult &copy);
    void logFailure(const QString &source, const QString &target, const QString &text);
    // False, after telling the user, when the new files do not fit.
    bool checkFreeSpace();
    // False, after telling the user, when the disk of the Data folder has no room for the
    // run's history and log.
    bool checkDataFreeSpace(const QString &IDKey);
    // Copies the work list: small files on the copy pool, several at a time, larger ones one
    // by one here with progress inside the file. Every file is recorded in work-list order.
    // True when the loop was ended by a stop.
    bool copyFiles();
    // The same for a remote target: each file one rclone job, several in flight; a pause starts
    // no new job and lets those under way finish.
    bool copyFilesRemote();
    struct TRemoteCopy;
    TRemoteCopy startRemoteCopy(const TWorkItem &item);
    // Notes the end of the copy's job, once it has ended, and gives the copy its name. True when
    // the job was seen to end now.
    bool pollRemoteCopy(TRemoteCopy &copy);
    // Ends the jobs under way and waits for them; those that had arrived stay copied.
    void stopRemoteCopies(std::deque<TRemoteCopy> &copies);
    // The copy window and the status line at the start of the copy phase.
    void startCopyPhase();
    // The status line that names a large file as its copy starts.
    void announceLargeFile(const TWorkItem &item);
    // The target's free and total bytes: its file system's, or the remote storage's.
    std::optional<qint64> targetFree();
    std::optional<qint64> targetTotal();
    // True, after telling the user, when a remote target stopped answering.
    bool remoteFailed();
    // The remote target could not be used: the search and the run end.
    bool remoteLost() const;
    // A file's copy handed to the pool, or its failure when no copy is to be made.
    struct TPendingCopy;
    TPendingCopy startCopy(TCopyPool &pool, const TWorkItem &item);
    // Waits for the pool's copy, keeping the windows alive; a stop abandons the copies.
    TCopyResult finishCopy(TCopyPool &pool, const TPendingCopy &pending);
    // Copies the file here, reporting each chunk; another name of a file copied before in the
    // run (a hard link in the source) is linked to that copy instead.
    TCopyResult copyHere(const TWorkItem &item);
    // The open target folder of `item` and the target's name in it; false, with the failure in
    // `failure`, when no copy is to be made (its target path is taken, or its folder cannot be
    // opened).
    bool prepareCopy(const TWorkItem &item, std::shared_ptr<const TTargetFolder> &folder,
                     QString &name, TCopyResult &failure);
    // Notes what an arrived copy means beyond the history: the folder it was written into, the
    // first copy of a file with several names, the metadata its target could not hold.
    void noteArrival(const TWorkItem &item, const TCopyResult &copy);
    // Counts the file and records its copy in the history, or logs its failure. A failed save is
    // noted in the result; the run goes on to save its history and log. False when the file's
    // failure ends the whole copy phase.
    bool recordCopy(const TWorkItem &item, const TCopyResult &copy);
    // Logs what the search could not read and counts it.
    void reportSourceErrors(const std::vector<TSearchError> &errors);
    // The lines a summary adds for the sources that could not be read; empty when none.
    QString sourceErrorNote() const;
    // The one message for a copy phase that a target's failure ended.
    void showTargetFailure();
    void storeStatistics(const QString &IDKey);
    void storeStatisticsOf(const QString &IDKey);
    void showClosingStatus(quint32 startTick);
    // Sets the run's outcome and tells the front end, before a summary or message waits for the
    // user.
    void announceEnd(TRunOutcome outcome);

    TEngineContext &m_context;
    bool m_checkInHist;
    std::optional<TNewFileDecision> m_decision;
    // The work list: one entry per file to copy, in search order.
    TWorkList FileList;
    qint64 TotalDir = 0;
    TBackupResult m_result;
    QString m_backupTarget;
    // The run's remote target; none for a local folder.
    std::unique_ptr<TRemoteTarget> m_remote;
    // The decision's look-ups in a local target folder; none for a remote one.
    std::unique_ptr<TLocalTargets> m_localTargets;
    QString m_idKey;
    QString m_openFolderPath;
    std::shared_ptr<const TTargetFolder> m_openFolder;
    // The item being searched: its folder and its target folder, both ending with "/".
    QString m_itemBasePath;
    QString m_itemTargetBase;
    // Whether copies keep owners, attributes and ACLs (the profile's "SkipOwners" turns it off).
    TOwnership m_ownership = TOwnership::Keep;
    // The run's files with several names in the source, the target folders it wrote into, and
    // what the target could not hold; none for a remote target.
    TSharedInodes m_sharedInodes;
    std::optional<TWrittenFolders> m_writtenFolders;
    std::optional<TMetadataNotes> m_metadataNotes;
    // Days the profile keeps versions; 0 when it keeps none.
    qint64 m_keepDays = 0;
    QDateTime m_runStart;
    TKeptVersionPlace m_versionPlace;
    // The local target as the run started.
    TTargetFingerprint m_targetAtStart;
    // The first few source errors, for the message that names them.
    QStringList m_sourceErrorTexts;
};
