/*
 * Runs one operation at a time on a profile and wraps each in the same frame: refuse if busy, mark
 * busy, check the row, work, and release through a scope guard. A backup goes further: it settles
 * whether the history can be relied on, lets a run object do the copying, then flushes the target,
 * saves the history and finally the log. A restore plans from the saved history file, or takes a
 * plan already agreed on, before it writes anything. The operations share one context, so the busy
 * flag is what keeps a command started from a pumped event out of a run in progress.
 */
#include "BackupEngine.h"

#include "FrontEnd.h"
#include "ItemSearch.h"
#include "RemoteCopies.h"
#include "RemoteTarget.h"
#include "TargetIdentity.h"
#include "core/DataStore.h"
#include "core/FileError.h"
#include "core/Records.h"
#include "core/platform/AntiSleep.h"
#include "core/platform/FileSystem.h"
#include "core/platform/SystemError.h"
#include "core/runloop/RunFlags.h"
#include "history/BackgroundHistory.h"
#include "history/HistoryStore.h"
#include "logs/LogBuffer.h"

#include <QScopeGuard>

BackupEngine::BackupEngine(DataStore &store, BackgroundHistory &history, LogBuffer &log,
                           FrontEnd &front)
    : BackupEngine(store, history, log, front, AntiSleep())
{
}

BackupEngine::BackupEngine(DataStore &store, BackgroundHistory &history, LogBuffer &log,
                           FrontEnd &front, TAntiSleep &antiSleep)
    : m_context{store, history, log, front, antiSleep}
{
}

// A run reads both through the shared context: the free size before and during copying, and both
// for the profile's statistics. A remote target supplies its own figures instead.
void BackupEngine::SetDiskSpaceQueries(TDiskSpaceQuery free, TDiskSpaceQuery total)
{
    m_context.DiskFree = std::move(free);
    m_context.DiskTotal = std::move(total);
}

// Sets the flag but never clears it: a caller that gets true must set up its scope guard at once,
// so that early returns and exceptions release the engine too.
bool BackupEngine::begin()
{
    if (m_busy) {
        m_context.Front.ProgressToFront();
        return false;
    }
    m_busy = true;
    return true;
}

bool BackupEngine::validRow(int row) const
{
    // A row of -1, no selection, fails the first test.
    return row >= 0 && row < m_context.Store.ProfileList.Count();
}

BackupEngine::TBackupStatus BackupEngine::BackupReadiness(int row)
{
    if (m_busy) {
        m_context.Front.ProgressToFront();
        return TBackupStatus::Busy;
    }
    if (!validRow(row))
        return TBackupStatus::NoProfile;
    if (m_context.Store.ProfileList.GetTokenAsInt(row, "DirCount") <= 0) {
        const bool addNow = m_context.Front.ShowConfirmDialog(
            QStringLiteral("Empty Profile"),
            QStringLiteral("No files or folders need to backup!\r\n\r\nDo you want to add "
                           "files now?"));
        return addNow ? TBackupStatus::AddItems : TBackupStatus::EmptyProfile;
    }
    return TBackupStatus::Ready;
}

BackupEngine::TBackupReport BackupEngine::Backup(int row, const QString &target, bool useHistory)
{
    // Ready never reaches the caller from here: it turns into Ran, and any other status is passed
    // on with an empty result.
    if (const TBackupStatus status = BackupReadiness(row); status != TBackupStatus::Ready)
        return {status, {}};
    m_busy = true;
    const auto idle = qScopeGuard([this] { m_busy = false; });
    return {TBackupStatus::Ran, runBackup(row, target, useHistory)};
}

TBackupResult BackupEngine::runBackup(int row, const QString &folder, bool useHistory)
{
    DataStore &store = m_context.Store;
    LogBuffer &log = m_context.Log;
    const QString idKey = store.ProfileList.GetTokenStr(row, "IDKey");
    const QString name = store.ProfileList.GetTokenStr(row, "Name");
    const auto fileConflict = TFileConflict(store.ProfileList.GetTokenAsInt(row, "FileConflict"));
    // Only the low byte selects the structure: a stored 258 (0x102) is read as 2.
    const auto dirStruct = TDirStruct(store.ProfileList.GetTokenAsInt(row, "DirStruct") & 0xFF);
    // A folder name the record cannot hold would split the profile's record.
    if (IsStorablePath(folder))
        store.UpdateProfileToken(row, QStringLiteral("LastBackupDir"), folder);
    // The run appends names directly to the target and cuts paths by its length, so the slash is
    // required: "/mnt/b" becomes "/mnt/b/". The profile keeps the folder as it was given.
    const QString target = folder.endsWith(u'/') ? folder : folder + u'/';

    // A stop that arrived before this point is kept: the run's first poll ends the run.
    m_context.History.OpenHistory(row);
    log.AddLog(QStringLiteral("***** Backup Start (Profile: ") + name + QStringLiteral(") *****"));
    log.AddLog(QStringLiteral("***** Backup to: ") + target + QStringLiteral("    *****"));
    // The history says nothing about a target that was replaced or wiped since the last run.
    // A remote target is not asked: a run with nothing new makes no request to the server.
    const bool historyStandsForTarget =
        useHistory && (IsRemoteTarget(target) ||
                       CheckTargetIdentity(store, log, idKey, target) != TTargetState::Replaced);
    // Without the history's word the run is told not to check against it. The identity check is
    // skipped both when the history is unwanted and when the target is remote.
    TBackupRun run(m_context, historyStandsForTarget);
    TBackupResult result = run.GoBackup(idKey, target, fileConflict, dirStruct);
    // Comes before the end banner and the log's save, so that a failure here is still written into
    // this run's section of the log.
    saveHistory(result, target, run.TargetAtStart());
    log.AddLog(QStringLiteral("***** Backup End *****"));
    for (int i = 0; i < 3; ++i)
        log.AddLog(QString());
    // Last of the saves, since the steps before it add lines. A failure here can no longer be
    // logged, only noted in the result.
    try {
        log.SaveLog();
    } catch (const FileError &error) {
        // Keeps the first failure only: if saving the history failed earlier, that message is the
        // one shown below.
        result.NoteSaveFailure(QString::fromUtf8(error.what()), error.NoSpace());
    }
    if (!result.SaveError.isEmpty())
        m_context.Front.ShowMessageDialog(QStringLiteral("Error"), result.SaveError);
    return result;
}

void BackupEngine::saveHistory(TBackupResult &result, const QString &target,
                               const TTargetFingerprint &targetAtStart)
{
    // Once more just before the records are written: a summary may have waited for the user.
    if (!TargetStillThere(result, m_context.Log, target, targetAtStart)) {
        // The history stays open after a run: its records of this one must not reach a later
        // save.
        m_context.History.CloseHistory();
        return;
    }
    // The history claims the copies as backed up, so they reach the target disk first: one
    // flush of its file system after the run, not one sync per copied file.
    // A remote copy has arrived once its move to its name was answered.
    if (result.Copied > 0 && !IsRemoteTarget(target)) {
        // Zero means flushed. Saving the history after a failed flush could make later runs skip
        // files whose copies never reached the disk.
        if (const int error = SyncFileSystem(target); error != 0) {
            LogSaveFailure(result, m_context.Log,
                           QStringLiteral("The copies could not be written to the target disk, "
                                          "so the history is not saved: ") +
                               ErrorText(error),
                           IsNoSpaceError(error));
            return;
        }
    }
    // Also reached when nothing was copied; only the flush is skipped then. A failed save is
    // logged and noted, and the run's copy counts stay as they are.
    try {
        m_context.History.SaveHistory();
    } catch (const FileError &error) {
        LogSaveFailure(result, m_context.Log, QString::fromUtf8(error.what()), error.NoSpace());
    }
}

BackupEngine::TRestoreReport BackupEngine::Restore(int row, const TRestoreRequest &request,
                                                   bool dryRun)
{
    return runRestore(row, request, std::nullopt, dryRun);
}

BackupEngine::TRestoreReport BackupEngine::RestorePlan(int row, const TRestoreRequest &request,
                                                       std::vector<TRestoreFile> plan)
{
    return runRestore(row, request, std::move(plan), false);
}

// Without an agreed plan, the plan is built here from the saved history, and a dry run stops
// there. With one, the history is not read at all, so what the user agreed to is what is carried
// out.
BackupEngine::TRestoreReport
BackupEngine::runRestore(int row, const TRestoreRequest &request,
                         std::optional<std::vector<TRestoreFile>> agreedPlan, bool dryRun)
{
    TRestoreReport report;
    if (!begin())
        return {TBackupStatus::Busy, {}, {}, {}, false, {}};
    const auto idle = qScopeGuard([this] { m_busy = false; });
    if (!validRow(row))
        return {TBackupStatus::NoProfile, {}, {}, {}, false, {}};
    DataStore &store = m_context.Store;
    // Declared outside the planning branch because the restore below goes on with the same object;
    // with an agreed plan it starts out fresh.
    TRemoteCopies remotes;
    if (agreedPlan) {
        report.Plan = std::move(*agreedPlan);
    } else {
        const QString idKey = store.ProfileList.GetTokenStr(row, "IDKey");
        // A store of its own, loaded from the profile's file, leaves the shared background history
        // as it is.
        HistoryStore history;
        history.LoadList(store.HistFileName(idKey));
        report.Plan = PlanRestore(history, request, remotes, ItemFoldersOf(store, idKey));
        report.RemoteFailure = remotes.Failure();
        // A remote failure ends the restore before any file is written, rather than restoring only
        // the part that could be planned.
        if (dryRun || !report.RemoteFailure.isEmpty())
            return report;
    }
    // Switched on only now, so that planning and dry runs leave the computer's sleep setting
    // alone.
    m_context.AntiSleep.SetEnabled(true);
    report.Result = RestoreFiles(m_context, store.ProfileList.GetTokenStr(row, "Name"), request,
                                 report.Plan, remotes);
    m_context.AntiSleep.SetEnabled(false);
    // The files are restored by now, so a failed save is reported beside the result and does not
    // change it.
    try {
        m_context.Log.SaveLog();
    } catch (const FileError &error) {
        report.SaveError = QString::fromUtf8(error.what());
        report.SaveNoSpace = error.NoSpace();
        m_context.Front.ShowMessageDialog(QStringLiteral("Error"), report.SaveError);
    }
    return report;
}

// Needs no history, unlike the two operations below. An empty answer means busy or no such row,
// not a count of zero.
std::optional<TScanOutcome> BackupEngine::Count(int row)
{
    if (!begin())
        return std::nullopt;
    const auto idle = qScopeGuard([this] { m_busy = false; });
    if (!validRow(row))
        return std::nullopt;
    return CountFiles(m_context, m_context.Store.ProfileList.GetTokenStr(row, "IDKey"));
}

std::optional<TScanOutcome> BackupEngine::CheckNewFiles(int row)
{
    if (!begin())
        return std::nullopt;
    const auto idle = qScopeGuard([this] { m_busy = false; });
    // A history that cannot be opened also gives an empty answer, which callers cannot tell from
    // busy or a bad row.
    if (!validRow(row) || !m_context.History.OpenHistory(row))
        return std::nullopt;
    // Guards run in reverse order: the history is closed first and the busy flag cleared after it,
    // so no other command can start while it is still open.
    const auto close = qScopeGuard([this] { m_context.History.CloseHistory(); });
    // The leading :: is needed: the plain name would find this member function, whose parameter
    // does not match.
    return ::CheckNewFiles(m_context, m_context.Store.ProfileList.GetTokenStr(row, "IDKey"));
}

void BackupEngine::CountBackedUp(int row)
{
    if (!begin())
        return;
    const auto idle = qScopeGuard([this] { m_busy = false; });
    if (!validRow(row) || !m_context.History.OpenHistory(row))
        return;
    // Declared after the busy guard for the same reason as in the new-file check: close first,
    // then release.
    const auto close = qScopeGuard([this] { m_context.History.CloseHistory(); });
    CountBackupedFiles(m_context, m_context.Store.ProfileList.GetTokenStr(row, "Name"));
}
