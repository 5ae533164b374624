#pragma once

// The engine's entry points for the main window and the command-line tool: a profile's backup
// into a given folder, its count, its new-file check and its backed-up totals. Only one of
// them runs at a time (they share the searcher, the progress window, StopFlag and the
// background history): a command that arrives while another runs only brings the progress
// window to the front.

#include "BackupRun.h"
#include "EngineContext.h"
#include "ProfileScans.h"
#include "RestoreRun.h"

#include <QString>
#include <optional>

class BackupEngine
{
public:
    // `antiSleep` keeps the computer awake during a run (the application-wide one by default).
    BackupEngine(DataStore &store, BackgroundHistory &history, LogBuffer &log, FrontEnd &front);
    BackupEngine(DataStore &store, BackgroundHistory &history, LogBuffer &log, FrontEnd &front,
                 TAntiSleep &antiSleep);

    // True while a backup, a count or a check runs.
    bool Busy() const { return m_busy; }

    // Free and total bytes of a target folder's file system (the system's figures unless set).
    void SetDiskSpaceQueries(TDiskSpaceQuery free, TDiskSpaceQuery total);

    enum class TBackupStatus {
        Ran,          // the run took place: see Result
        Ready,        // a backup can start (only from BackupReadiness)
        Busy,         // another operation runs; the progress window was brought forward
        NoProfile,    // no profile at that row
        EmptyProfile, // the profile has no items and the user does not want to add any now
        AddItems,     // the profile has no items and the user wants to add them now
    };
    struct TBackupReport {
        TBackupStatus Status = TBackupStatus::Ran;
        TBackupResult Result;
    };
    // Whether a backup of the profile at `row` (-1: none selected) can start now: Ready, or why
    // not. A profile without items makes the front end ask whether to add some now.
    TBackupStatus BackupReadiness(int row);
    // Backs up the profile at `row` into the existing folder `target` once BackupReadiness
    // allows it: stores the folder in the profile, opens the profile's history, runs the backup
    // between the log's start and end banners, and saves the history and the log. `useHistory`
    // lets the history stand for a scan of the target (when the target is the one it knows). A
    // record that cannot be saved is shown in a message ("Error") and noted in the result's
    // SaveError; the previous file stays as it was.
    TBackupReport Backup(int row, const QString &target, bool useHistory);

    // The count of files and sizes, the new-file check and the count of backed-up files for the
    // profile at `row`. Nothing, when there is no such profile or another operation runs.
    struct TRestoreReport {
        TBackupStatus Status = TBackupStatus::Ran;
        // The files of the request and what each does.
        std::vector<TRestoreFile> Plan;
        TRestoreResult Result;
        // The log could not be saved (see TBackupResult).
        QString SaveError;
        bool SaveNoSpace = false;
        // Why copies on a remote could not be reached or listed: nothing was restored.
        QString RemoteFailure;
    };
    // Restores what `request` names from the history of the profile at `row`, writing a section
    // of the log; with `dryRun` only tells what it would do (Plan) and changes nothing. Status
    // Busy or NoProfile when it cannot start.
    TRestoreReport Restore(int row, const TRestoreRequest &request, bool dryRun);
    // Carries out `plan`, which a dry run of Restore made for `request` and the user agreed to
    // (perhaps with KeepNewer files turned into Replace): the plan is not made again, and a
    // destination that changed since it was made is left alone.
    TRestoreReport RestorePlan(int row, const TRestoreRequest &request,
                               std::vector<TRestoreFile> plan);

    std::optional<TScanOutcome> Count(int row);
    std::optional<TScanOutcome> CheckNewFiles(int row);
    void CountBackedUp(int row);

private:
    // Marks an operation as running for its lifetime; false (and the progress window brought
    // forward) when one runs already.
    bool begin();
    bool validRow(int row) const;
    TBackupResult runBackup(int row, const QString &folder, bool useHistory);
    // Flushes the target's file system and saves the history, unless the target is no longer the
    // one the run started with (then the run's records are dropped); a failure is noted in
    // `result` and in the log.
    void saveHistory(TBackupResult &result, const QString &target,
                     const TTargetFingerprint &targetAtStart);
    // Restores `agreedPlan`, or plans the restore of `request` first (and with `dryRun` only
    // plans).
    TRestoreReport runRestore(int row, const TRestoreRequest &request,
                              std::optional<std::vector<TRestoreFile>> agreedPlan, bool dryRun);

    TEngineContext m_context;
    bool m_busy = false;
};
