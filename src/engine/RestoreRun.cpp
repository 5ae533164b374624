#include "RestoreRun.h"

#include "BackedUpCopy.h"
#include "FileCopy.h"
#include "FrontEnd.h"
#include "KeptVersions.h"
#include "MetadataNotes.h"
#include "RemoteCopies.h"
#include "SharedInodes.h"
#include "core/DateText.h"
#include "core/TextHelpers.h"
#include "core/platform/FileIdentity.h"
#include "core/platform/FileNames.h"
#include "core/platform/FileSystem.h"
#include "core/platform/SystemError.h"
#include "core/runloop/MessagePump.h"
#include "core/runloop/RunFlags.h"
#include "history/HistoryStore.h"
#include "logs/LogBuffer.h"

#include <QThread>

namespace
{

QString withoutTrailingSlash(const QString &path)
{
    return path.size() > 1 && path.endsWith(u'/') ? path.chopped(1) : path;
}

// The source folder below which a file named by `path` keeps its path at another place: the
// folder that holds `path`.
QString keptBase(const QString &path)
{
    return FolderPart(withoutTrailingSlash(path));
}

// The base of `file` under the paths named (all of them when none is): empty when `file` is
// not named.
QString baseOf(const QString &file, const QStringList &paths)
{
    if (paths.isEmpty())
        return QStringLiteral("/");
    for (const QString &named : paths) {
        const QString path = withoutTrailingSlash(named);
        if (file == path || (file.startsWith(path) && file.size() > path.size() &&
                             (path.endsWith(u'/') || file[path.size()] == u'/')))
            return keptBase(path);
    }
    return QString();
}

// Where the copy `copy` and its versions lie: the local file system, or its remote (nullptr when
// that cannot be used).
TVersionStore *storeOf(const QString &copy, TRemoteCopies &remotes, TLocalVersions &local)
{
    if (IsRemoteTarget(copy))
        return remotes.For(copy);
    return &local;
}

// The size a history record gives; -1 where it holds no number.
qint64 recordedSizeOf(const QString &fileSize)
{
    bool ok = false;
    const qint64 size = fileSize.toLongLong(&ok);
    return ok && size >= 0 ? size : -1;
}

// The folder the backup searched for `source`: the longest of the item folders above it; the
// source's own folder when no item names it any more.
QString itemFolderOf(const QString &source, const QStringList &itemFolders)
{
    QString found = FolderPart(source);
    qsizetype longest = 0;
    for (const QString &folder : itemFolders) {
        if (folder.size() > longest && source.startsWith(folder)) {
            found = folder;
            longest = folder.size();
        }
    }
    return found;
}

// What is at the copy `copy` on a remote, and why it may not be restored (see TCopyLook): a
// remote shows regular files only, and their sizes.
TCopyLook lookAtRemoteCopy(const QString &copy, qint64 recordedSize, TVersionStore &store)
{
    TCopyLook look;
    look.Missing = !store.CopySizeAndTime(copy, look.Size, look.Modified);
    if (!look.Missing)
        look.Problem = SizeProblem(look.Size, recordedSize);
    return look;
}

// The copy of `file` to restore: the current copy, or with a moment, the version a run replaced
// after it (the current copy when none was). False when there is none that was backed up by
// then; a copy that is there but not fit to restore sets the file's Problem.
bool chooseCopy(TRestoreFile &file, const QDateTime &at, TRemoteCopies &remotes,
                TLocalVersions &local)
{
    TVersionStore *store = storeOf(file.Copy, remotes, local);
    if (!store)
        return false;
    if (at.isValid()) {
        for (const TKeptVersion &version : KeptVersionsOf(file.Copy, *store)) {
            if (version.ReplacedAt <= at)
                continue;
            file.Copy = version.Path;
            file.RecordedSize = -1;
            file.VersionReplacedAt = version.ReplacedAt;
            break;
        }
    }
    const TCopyLook look = IsRemoteTarget(file.Copy)
                               ? lookAtRemoteCopy(file.Copy, file.RecordedSize, *store)
                               : local.LookAt(file.Copy, file.RecordedSize);
    file.Size = look.Size;
    file.Modified = look.Modified;
    file.Problem = look.Problem;
    return !look.Missing && (!at.isValid() || file.Modified <= at.toMSecsSinceEpoch());
}

TDestinationState destinationStateOf(const QString &destination)
{
    TDestinationState state;
    state.Exists = PathExists(destination);
    state.IsFile = state.Exists && RegularFileSizeAndTime(destination, state.Size, state.Modified);
    return state;
}

TRestoreFile::TAction actionFor(const TRestoreFile &file, const TRestoreRequest &request)
{
    const TDestinationState &found = file.Found;
    if (!found.Exists)
        return TRestoreFile::TAction::Restore;
    switch (request.Overwrite) {
    case TRestoreOverwrite::Always:
        return TRestoreFile::TAction::Replace;
    case TRestoreOverwrite::Never:
        return TRestoreFile::TAction::KeepExisting;
    case TRestoreOverwrite::Newer:
        break;
    }
    if (found.IsFile && found.Size == file.Size && TimesClose(found.Modified, file.Modified))
        return TRestoreFile::TAction::Unchanged;
    if (found.IsFile && found.Modified > file.Modified &&
        !TimesClose(found.Modified, file.Modified))
        return TRestoreFile::TAction::KeepNewer;
    return TRestoreFile::TAction::Replace;
}

} // namespace

std::vector<TKeptVersion> VersionsOfCopy(const QString &copy, TRemoteCopies &remotes)
{
    TLocalVersions local;
    TVersionStore *store = storeOf(copy, remotes, local);
    if (!store)
        return {};
    std::vector<TKeptVersion> versions = KeptVersionsOf(copy, *store);
    TKeptVersion current;
    current.Path = copy;
    if (store->CopySizeAndTime(copy, current.Size, current.Modified))
        versions.push_back(std::move(current));
    return versions;
}

std::vector<TRestoreFile> PlanRestore(const HistoryStore &history, const TRestoreRequest &request,
                                      TRemoteCopies &remotes, const QStringList &itemFolders)
{
    std::vector<TRestoreFile> plan;
    TLocalVersions local;
    const QString toFolder = request.ToFolder.isEmpty() || request.ToFolder.endsWith(u'/')
                                 ? request.ToFolder
                                 : request.ToFolder + u'/';
    for (int row = 0; row < history.Count(); ++row) {
        TRestoreFile file;
        // Only the files asked for are read in full: one file of a large history is restored
        // as quickly as a folder of it.
        file.Source = history.File(row).trimmed();
        const QString base = baseOf(file.Source, request.Paths);
        if (base.isEmpty())
            continue;
        const THistoryRecord record = history.Record(row);
        file.Copy = record.TargetDir + file.Source.sliced(file.Source.lastIndexOf(u'/') + 1);
        file.RecordedSize = recordedSizeOf(record.FileSize);
        file.Destination =
            toFolder.isEmpty() ? file.Source : toFolder + file.Source.sliced(base.size());
        file.DestinationRoot =
            toFolder.isEmpty() ? itemFolderOf(file.Source, itemFolders) : toFolder;
        file.Found = destinationStateOf(file.Destination);
        file.Action = chooseCopy(file, request.At, remotes, local) && file.Problem.isEmpty()
                          ? actionFor(file, request)
                          : TRestoreFile::TAction::NoCopy;
        plan.push_back(std::move(file));
    }
    return plan;
}

QString RestoreFileText(const TRestoreFile &file)
{
    const QString copy = DisplayFileName(file.Copy);
    const QString destination = DisplayFileName(file.Destination);
    switch (file.Action) {
    case TRestoreFile::TAction::Restore:
        return QStringLiteral("Restore: ") + copy + QStringLiteral("  ->  ") + destination;
    case TRestoreFile::TAction::Replace:
        return QStringLiteral("Replace: ") + copy + QStringLiteral("  ->  ") + destination;
    case TRestoreFile::TAction::KeepNewer:
        return QStringLiteral("Not overwritten (newer than the copy): ") + destination;
    case TRestoreFile::TAction::KeepExisting:
        return QStringLiteral("Not overwritten (exists): ") + destination;
    case TRestoreFile::TAction::Unchanged:
        return QStringLiteral("Unchanged: ") + destination;
    case TRestoreFile::TAction::NoCopy:
        if (!file.Problem.isEmpty())
            return CopyFailureLine(copy, destination, file.Problem);
        return QStringLiteral("Error: No copy to restore: ") + DisplayFileName(file.Source);
    }
    return QString();
}

namespace
{

// How often a copy from a remote asks rclone how far its job got.
constexpr int kFetchPollMs = 20;

// Copies `file` from its remote to `name` in the open destination folder `folder` (at
// `folderPath`): rclone writes the hidden temporary name, which takes the destination's name once
// the job succeeded. A stop ends the job; a stopped or failed copy leaves the destination as it
// was.
TCopyResult fetchRemoteCopy(const TRestoreFile &file, const TTargetFolder &folder,
                            const QString &folderPath, const QString &name, FrontEnd &front,
                            TRemoteCopies &remotes)
{
    TCopyResult result;
    TRemoteTarget *remote = remotes.For(file.Copy);
    if (!remote) {
        result.FailureText = remotes.Failure();
        return result;
    }
    // As a local copy does: a destination without write permission for its owner, or a folder,
    // is not replaced.
    bool missing = false;
    result.Error = folder.RefusalToReplace(name, missing);
    if (result.Error != 0) {
        result.FailureText = CopyFailureText(result.Error);
        return result;
    }
    const QString part = PartFileNameOf(name);
    // rclone writes by path and would follow a link standing at the temporary name: whatever a
    // killed restore left there goes first.
    folder.Remove(part);
    const std::optional<qint64> job =
        remote->StartFetch(file.Copy, folderPath + part, result.FailureText);
    if (!job)
        return result;
    bool stopAsked = false;
    TRemoteTarget::TJobState state = remote->JobState(*job);
    while (!state.Finished) {
        if (!stopAsked && UserStopped()) {
            remote->StopJob(*job);
            stopAsked = true;
        }
        front.ProgressFileUpdate(file.Size, remote->JobBytes(*job));
        QThread::msleep(kFetchPollMs);
        state = remote->JobState(*job);
    }
    // A copy that completed before the stop reached it takes its name, as a local one would,
    // once it is seen to have arrived whole.
    const QString sizeProblem =
        state.Succeeded ? SizeProblem(folder.EntryOf(part).Size, file.RecordedSize) : QString();
    if (!sizeProblem.isEmpty()) {
        result.FailureText = sizeProblem;
    } else if (state.Succeeded) {
        result.Error = folder.Rename(part, name);
        result.Copied = result.Error == 0;
        if (result.Copied)
            return result;
        result.FailureText = CopyFailureText(result.Error);
    } else if (stopAsked) {
        result.Error = ECANCELED;
        result.FailureText = CopyFailureText(ECANCELED);
    } else {
        result.FailureText = state.Error;
    }
    folder.Remove(part);
    return result;
}

// Copies one file of the plan to its destination, making its folder as needed. Local copies are
// read through `copies`; a copy that is one file with a copy restored before (hard links in the
// target, as in the source) is linked to that file.
TCopyResult restoreOne(const TRestoreFile &file, FrontEnd &front, TRemoteCopies &remotes,
                       TBackedUpCopies &copies, TSharedInodes &restored)
{
    // The user agreed to what the plan found: what changed since is not theirs to lose.
    if (destinationStateOf(file.Destination) != file.Found)
        return {false, 0, QStringLiteral("The destination changed since the restore was planned")};
    const QString folder = FolderPart(file.Destination);
    const QString name = file.Destination.sliced(folder.size());
    // The root is the user's own path; below it nothing is followed, as in a backup target.
    ForceFileFolder(file.DestinationRoot);
    const TTargetFolder open = TTargetFolder::Open(
        file.DestinationRoot, QStringView(folder).sliced(file.DestinationRoot.size()));
    if (!open.IsOpen())
        return TargetFolderFailure(open);
    if (IsRemoteTarget(file.Copy))
        return fetchRemoteCopy(file, open, folder, name, front, remotes);
    TFileDescriptor copy(-1);
    const TCopyLook look = copies.Open(file.Copy, file.RecordedSize, copy);
    if (look.Missing)
        return {false, ENOENT, CopyFailureText(ENOENT)};
    if (!look.Problem.isEmpty())
        return {false, 0, look.Problem};
    const std::optional<TFileIdentity> shared = SharedIdentityOf(copy);
    const TCopyResult result = restored.LinkOrCopy(shared, open, name, nullptr, [&] {
        return CopyOneFile(copy, open, name, front, file.Action == TRestoreFile::TAction::Restore);
    });
    if (shared && result.Copied)
        restored.Arrived(*shared, {file.DestinationRoot, folder.sliced(file.DestinationRoot.size()),
                                   name, result.SourceSize, result.SourceModified});
    return result;
}

} // namespace

TRestoreResult RestoreFiles(TEngineContext &context, const QString &profileName,
                            const TRestoreRequest &request, const std::vector<TRestoreFile> &plan,
                            TRemoteCopies &remotes)
{
    FrontEnd &front = context.Front;
    LogBuffer &log = context.Log;
    TRestoreResult result;
    qint64 totalSize = 0;
    qint64 totalFiles = 0;
    for (const TRestoreFile &file : plan) {
        if (file.Copies()) {
            totalSize += file.Size;
            ++totalFiles;
        }
    }
    log.AddLog(QStringLiteral("***** Restore Start (Profile: ") + profileName +
               QStringLiteral(") *****"));
    log.AddLog(
        QStringLiteral("***** Restore to: ") +
        (request.ToFolder.isEmpty() ? QStringLiteral("the original places") : request.ToFolder) +
        QStringLiteral("    *****"));
    if (request.At.isValid())
        log.AddLog(QStringLiteral("***** Restore as of: ") + DateTimeText(request.At) +
                   QStringLiteral("    *****"));
    front.echoStatus(QStringLiteral("Restoring ..."));
    front.ProgressCopyStart(QStringLiteral("Restoring files ... "), totalSize, totalFiles);
    // The progress through the plan; the result counts what arrived.
    qint64 done = 0;
    qint64 doneBytes = 0;
    // For this restore only: the folders it holds open keep the target's disk busy.
    TBackedUpCopies copies;
    TSharedInodes restored;
    TMetadataNotes notKept(log);
    for (const TRestoreFile &file : plan) {
        if (!file.Copies()) {
            if (file.Action == TRestoreFile::TAction::NoCopy)
                ++result.Errors;
            else
                ++result.Kept;
            log.AddLog(RestoreFileText(file));
            continue;
        }
        if (result.Stopped || result.TargetError != 0)
            continue;
        const TCopyResult copy = restoreOne(file, front, remotes, copies, restored);
        ++done;
        doneBytes += file.Size;
        if (copy.Copied) {
            ++result.Restored;
            result.Bytes += file.Size;
            log.AddLog(RestoreFileText(file));
            notKept.Note(copy.NotKept);
        } else {
            ++result.Errors;
            log.AddLog(CopyFailureLine(file.Copy, file.Destination, copy.FailureText));
            front.ProgressSetError(copy.FailureText);
            if (ErrorEndsBatch(copy.Error))
                result.TargetError = copy.Error;
        }
        front.ProgressCopyUpdate(done, doneBytes, result.Errors);
        PumpEvents();
        WaitWhilePaused();
        if (UserStopped())
            result.Stopped = true;
    }
    result.Stopped = TakeStopRequest() || result.Stopped;
    log.AddLog(QStringLiteral("Restored = %1,  Kept as they were = %2,  Error = %3")
                   .arg(result.Restored)
                   .arg(result.Kept)
                   .arg(result.Errors));
    if (result.TargetError != 0)
        log.AddLog(QStringLiteral("Restore aborted: ") + ErrorText(result.TargetError));
    log.AddLog(QStringLiteral("***** Restore End *****"));
    for (int i = 0; i < 3; ++i)
        log.AddLog(QString());
    front.ProgressCopyDone(result.Stopped ? QStringLiteral("Restore Stopped.")
                                          : QStringLiteral("Restore Done."),
                           result.Restored, result.Bytes, result.Errors);
    if (result.Errors > 0)
        front.ShowLogsWindow();
    front.ProgressClose();
    return result;
}
