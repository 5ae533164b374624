#include "BackupRun.h"

#include "CopyPool.h"
#include "FileCopy.h"
#include "FrontEnd.h"
#include "ItemSearch.h"
#include "KeptVersions.h"
#include "RemoteTarget.h"
#include "RunNotice.h"
#include "core/DataStore.h"
#include "core/FileError.h"
#include "core/NumberText.h"
#include "core/TextHelpers.h"
#include "core/platform/AntiSleep.h"
#include "core/platform/FileNames.h"
#include "core/platform/FileSystem.h"
#include "core/platform/OwnFiles.h"
#include "core/platform/SystemError.h"
#include "core/runloop/MessagePump.h"
#include "core/runloop/RunFlags.h"
#include "core/runloop/Termination.h"
#include "core/runloop/Ticks.h"
#include "history/BackgroundHistory.h"
#include "logs/LogBuffer.h"
#include "search/FileSearchers.h"

#include <QDate>
#include <QScopeGuard>
#include <QThread>
#include <algorithm>

namespace
{

const QString kSearchCaption = QStringLiteral("Searching files ...");
const QString kSearchUpdateCaption = QStringLiteral("Searching files ... ");
// Files above 50 MiB name themselves in the status line while they are copied.
constexpr qint64 kStatusLineSize = 52428800;
constexpr int kStatusPathLength = 72;
// Files copied in one chunk go to the copy pool; larger ones are copied one by one, with their
// progress inside the file, and the pool waits for them.
constexpr qint64 kPooledFileSize = 1024 * 1024;
// Copies handed to the pool ahead of the one the run records next, per worker.
constexpr size_t kQueuedPerWorker = 4;
// The longest the run waits for a copy before it lets the windows' events run.
constexpr int kWaitSliceMs = 10;
// rclone jobs in flight to a remote target: many small files go in parallel, since each waits
// on the server's round trips far more than on the link. Measured on a loopback SFTP server
// with 2,000 files of 2 KB: 8 jobs 12.2 s, 16 jobs 10.5 s (rclone copy: 2.7 s).
constexpr size_t kRemoteJobsInFlight = 16;
// Copies that arrived and wait to be recorded behind one still under way (a large file): the
// jobs in flight go on meanwhile, up to this many.
constexpr size_t kRemoteCopiesAhead = 64;
// The wait between two looks at jobs of which none ended: a look costs one loopback request per
// job, and a small file's job ends within a few milliseconds.
constexpr int kRemotePollMs = 5;

// Room for what a save of the run's records adds to the Data folder beyond the old files and
// the new history records: the log lines of the run, the profile list and the settings.
constexpr qint64 kDataSpaceMargin = 64 * 1024;
// UTF-16 characters of a history record beyond its source path and target folder: the
// separators, the dates, the size and the line end.
constexpr qint64 kRecordExtraChars = 64;

// The bytes a history record of `item` takes in the file.
qint64 recordBytes(const TWorkItem &item)
{
    const TWorkFolder &folder = *item.Folder;
    const qint64 source = folder.Path.size() + item.NameLength;
    const qint64 targetFolder = folder.TargetBase.size() + source - folder.BasePathLen;
    return 2 * (source + targetFolder + kRecordExtraChars);
}

} // namespace

void TBackupResult::NoteSaveFailure(const QString &message, bool noSpace)
{
    if (!SaveError.isEmpty())
        return;
    SaveError = message;
    SaveNoSpace = noSpace;
}

bool TBackupResult::HasFailures() const
{
    return Errors > 0 || SourceErrors > 0 || LinkErrors > 0 || Changed > 0 || VersionLinks > 0;
}

void LogSaveFailure(TBackupResult &result, LogBuffer &log, const QString &message, bool noSpace)
{
    result.NoteSaveFailure(message, noSpace);
    log.AddLog(QStringLiteral("Error: ") + message);
}

bool TargetStillThere(TBackupResult &result, LogBuffer &log, const QString &target,
                      const TTargetFingerprint &atStart)
{
    if (result.TargetLost)
        return false;
    if (IsRemoteTarget(target) || TargetFingerprintOf(target) == atStart)
        return true;
    result.TargetLost = true;
    LogSaveFailure(result, log, QStringLiteral("The target disappeared during the backup"), false);
    return false;
}

TBackupRun::TBackupRun(TEngineContext &context, bool CheckInHist)
    : m_context(context), m_checkInHist(CheckInHist)
{
}

TBackupRun::~TBackupRun() = default;

TBackupResult TBackupRun::GoBackup(const QString &IDKey, const QString &BackupTarget,
                                   TFileConflict FileConflict, TDirStruct DirStruct)
{
    FrontEnd &front = m_context.Front;
    m_result = TBackupResult();
    m_backupTarget = BackupTarget;
    m_idKey = IDKey;
    m_openFolderPath.clear();
    m_openFolder.reset();
    m_sourceErrorTexts.clear();
    m_sharedInodes = TSharedInodes();
    m_metadataNotes.emplace(m_context.Log);
    FileList.clear();
    m_context.AntiSleep.SetEnabled(true);
    const quint32 startTick = TickCount();
    if (IsRemoteTarget(BackupTarget))
        m_remote = std::make_unique<TRemoteTarget>(BackupTarget);
    m_targetAtStart = m_remote ? TTargetFingerprint() : TargetFingerprintOf(BackupTarget);
    if (!m_remote)
        m_writtenFolders.emplace(BackupTarget);
    else
        m_writtenFolders.reset();
    const auto finish = qScopeGuard([this, &front] {
        SharedFileSearchers().Reset(true);
        front.ProgressClose();
        FileList.clear();
        m_context.AntiSleep.SetEnabled(false);
        // The rclone daemon ends with the run.
        if (m_remote)
            m_remote->RemoveLeftParts();
        // The decision looks up nothing more; its open target folder keeps the disk busy.
        m_decision.reset();
        m_localTargets.reset();
        m_remote.reset();
    });
    // Probed once per run: a target that ignores letter case holds "Case.txt" and "case.txt" as
    // one file, which the decision must know to keep one source from overwriting another. A
    // remote is taken as it names its files (asking would cost a request to the server).
    const bool ignoresCase = !m_remote && TTargetFolder::Open(BackupTarget, {}).IgnoresLetterCase();
    int row = -1;
    const bool found = m_context.Store.ProfileList.Seek(IDKey, row);
    m_keepDays =
        found ? std::max<qint64>(m_context.Store.ProfileList.GetTokenAsInt(row, "KeepVersions"), 0)
              : 0;
    m_ownership = found && m_context.Store.ProfileList.GetTokenAsBoolean(row, "SkipOwners")
                      ? TOwnership::Leave
                      : TOwnership::Keep;
    m_runStart = QDateTime::currentDateTime();
    m_versionPlace = {};
    if (!m_remote)
        m_localTargets = std::make_unique<TLocalTargets>(BackupTarget);
    m_decision.emplace(m_context.History, m_context.Log, FileConflict, m_checkInHist, ignoresCase,
                       m_keepDays > 0,
                       m_remote ? static_cast<TTargetLookup &>(*m_remote) : *m_localTargets);

    runPhases(IDKey, DirStruct, startTick);
    // Also after a stop or a failure: the folders made private get their own metadata.
    if (m_writtenFolders)
        m_metadataNotes->Note(m_writtenFolders->Finish(m_ownership));
    // The run has seen the stop and ends because of it; one that came after its last poll still
    // turns the run into a stopped one rather than being lost.
    if (TakeStopRequest() &&
        (m_result.Outcome == TRunOutcome::Done || m_result.Outcome == TRunOutcome::NoNewFiles))
        m_result.Outcome = TRunOutcome::Stopped;
    return m_result;
}

void TBackupRun::runPhases(const QString &IDKey, TDirStruct DirStruct, quint32 startTick)
{
    FrontEnd &front = m_context.Front;
    searchItems(IDKey, DirStruct);
    if (m_result.SourceErrors > 0) {
        m_context.Log.AddLog(SourceErrorCountText(m_result.SourceErrors));
        m_context.Log.AddLog(QString());
    }
    m_result.Totals = m_decision->Totals();
    const TDecisionTotals &totals = m_result.Totals;
    front.echoStatus(QStringLiteral("Total Files: %1 , New Files: %2 , New Size: %3 ")
                         .arg(totals.TotalFile)
                         .arg(totals.NewFileCount)
                         .arg(SizeText(totals.NewFileSize)));
    if (remoteFailed())
        return;
    if (UserStopped()) {
        announceEnd(TRunOutcome::Stopped);
        return;
    }
    if (totals.NewFileCount == 0) {
        announceEnd(TRunOutcome::NoNewFiles);
        front.ShowMessageDialog(QStringLiteral("No New Files"),
                                QStringLiteral("Files found: ") +
                                    QString::number(totals.TotalFile) +
                                    QStringLiteral("\r\nNew files: 0\r\n\r\n"
                                                   "No new files need to backup!\r\n") +
                                    sourceErrorNote());
        if (m_result.HasFailures())
            front.ShowLogsWindow();
        return;
    }
    front.ProgressClose();
    if (m_remote && !m_remote->Connect() && remoteFailed())
        return;
    if (!checkFreeSpace() || !checkDataFreeSpace(IDKey))
        return;

    const bool stopped = m_remote ? copyFilesRemote() : copyFiles();
    const TRunOutcome outcome = stopped                     ? TRunOutcome::Stopped
                                : m_result.TargetError != 0 ? TRunOutcome::TargetFailed
                                                            : TRunOutcome::Done;
    if (TargetStillThere(m_result, m_context.Log, m_backupTarget, m_targetAtStart))
        storeStatistics(IDKey);
    m_context.Log.AddLog(
        QStringLiteral("Copied = %1,  Error = %2").arg(m_result.Copied).arg(m_result.Errors));
    if (outcome == TRunOutcome::TargetFailed)
        m_context.Log.AddLog(QStringLiteral("Copy aborted: ") + ErrorText(m_result.TargetError) +
                             QStringLiteral(" on the target; the remaining files were not copied"));
    m_context.AntiSleep.SetEnabled(false);
    announceEnd(outcome);
    if (!IsApplicationTerminating()) {
        if (m_result.Outcome == TRunOutcome::TargetFailed)
            showTargetFailure();
        else
            front.ProgressCopyDone(QStringLiteral("Copy Done."), m_result.Copied,
                                   m_result.CopiedBytes, m_result.Errors);
        if (m_result.SourceErrors > 0)
            front.ShowMessageDialog(QStringLiteral("Sources Missing"), sourceErrorNote().sliced(2));
        if (m_result.HasFailures())
            front.ShowLogsWindow();
    }
    showClosingStatus(startTick);
}

bool TBackupRun::remoteLost() const
{
    return m_remote && !m_remote->Failure().isEmpty();
}

bool TBackupRun::remoteFailed()
{
    if (!remoteLost())
        return false;
    m_context.Log.AddLog(QStringLiteral("Error: ") + m_remote->Failure());
    announceEnd(TRunOutcome::TargetUnreachable);
    m_context.Front.ShowMessageDialog(QStringLiteral("Backup Target Unreachable"),
                                      m_remote->Failure() +
                                          QStringLiteral("\r\n\r\nNothing was copied.\r\n"));
    return true;
}

void TBackupRun::announceEnd(TRunOutcome outcome)
{
    m_result.Outcome = outcome;
    // Before the end is told: a link found there fails the run. A remote is pruned only by a run
    // that talked to it: with the history, a run that finds nothing changed makes no request to
    // the server at all.
    if (m_keepDays > 0 && outcome != TRunOutcome::Stopped && !UserStopped() &&
        !m_result.TargetLost && (!m_remote || m_remote->Connected()))
        finishVersions();
    const DataStore &store = m_context.Store;
    const QString name = store.ProfileList.GetTokenStr(store.FindProfile(m_idKey), "Name");
    m_context.Front.BackupEnded(MakeRunNotice(name, {BackupEngine::TBackupStatus::Ran, m_result}));
}

void TBackupRun::searchItems(const QString &IDKey, TDirStruct DirStruct)
{
    const TStrList items = LoadItemList(m_context.Store, IDKey, m_context.Log);
    const TProfileSearch profile = ProfileSearchOf(m_context.Store, IDKey, m_backupTarget);
    m_context.Front.ProgressSearchStart(kSearchCaption, items.Count());
    const TFileSearchersMethod found = [this](TFileSearchers &searcher, const QString &path,
                                              const TSearchRec &rec) {
        return BackupFileFound(searcher, path, rec);
    };
    // Every item's target base first: an item whose base overlaps another's must keep track of
    // the target paths its files take.
    QStringList targetBases;
    for (int i = 0; i < items.Count(); ++i) {
        const TItemSearch item = ItemSearchOf(items, i);
        QString NewDirBase = item.TargetDir;
        MapTargetBase(item.BasePath, m_backupTarget, NewDirBase, DirStruct);
        targetBases.append(NewDirBase);
    }
    const Qt::CaseSensitivity targetCase =
        m_decision->TargetIgnoresCase() ? Qt::CaseInsensitive : Qt::CaseSensitive;
    for (int i = 0; i < items.Count(); ++i) {
        TotalDir = i + 1;
        if (UserStopped() || remoteLost())
            break;
        const TItemSearch item = ItemSearchOf(items, i);
        const QString &NewDirBase = targetBases[i];
        m_itemBasePath = item.BasePath;
        m_itemTargetBase = NewDirBase;
        bool overlaps = false;
        for (int other = 0; other < targetBases.size() && !overlaps; ++other)
            overlaps = other != i && TargetBasesOverlap(NewDirBase, targetBases[other], targetCase);
        const size_t before = FileList.size();
        m_decision->SetItem(item.BasePath, NewDirBase, overlaps || m_decision->TargetIgnoresCase());
        for (const TAvoidedFolder &avoided : AvoidedFoldersIn(item, profile))
            m_context.Log.AddLog(QStringLiteral("Not searched (") + avoided.Kind +
                                 QStringLiteral("): ") + avoided.Path);
        reportSourceErrors(SearchItem(SharedFileSearchers(), item,
                                      m_context.Store.GlobalExcludeList, profile, found,
                                      m_decision->TargetFoldersToReadAlong()));
        m_decision->DecidePending(FileList);
        m_context.Log.AddLog(QStringLiteral("(New Files = %1)  ").arg(FileList.size() - before) +
                             item.BasePath + item.Mask + QStringLiteral("   --->   ") + NewDirBase);
        m_context.Log.AddLog(QString());
        m_context.Front.ProgressSearchUpdate(kSearchUpdateCaption, TotalDir,
                                             m_decision->Totals().TotalFile);
    }
}

bool TBackupRun::BackupFileFound(TFileSearchers &Searcher, const QString &Path,
                                 const TSearchRec &Rec)
{
    WaitWhilePaused();
    if (UserStopped() || remoteLost()) {
        Searcher.StopSearch();
        return false;
    }
    if ((Rec.Attr & faFolderLink) != 0) {
        storeFolderLink(Path, Rec);
        return false;
    }
    if ((Rec.Attr & faDirectory) != 0) {
        if (Rec.Name == u".") {
            m_context.Front.echoStatus(QStringLiteral("Searching: ") + Path +
                                       QStringLiteral(" ..."));
            m_context.Front.ProgressSearchUpdate(kSearchUpdateCaption, TotalDir,
                                                 m_decision->Totals().TotalFile);
        }
        return false;
    }
    return m_decision->Decide(Path, Rec, FileList);
}

void TBackupRun::storeFolderLink(const QString &Path, const TSearchRec &Rec)
{
    const QString source = Path + Rec.Name;
    const QString folder = m_decision->TargetFolderOf(Path);
    const QString target = folder + Rec.Name;
    const auto failed = [&](const QString &text) {
        ++m_result.LinkErrors;
        logFailure(source, target, text);
    };
    if (m_remote)
        return failed(QStringLiteral("A link to a folder cannot be kept on a remote target"));
    const QString takenBy = m_decision->TakeTarget(target, source);
    if (!takenBy.isEmpty())
        return failed(TargetTakenText(takenBy));
    const std::optional<QByteArray> text = LinkText(source);
    if (!text)
        return failed(CopyFailureText(errno));
    const std::shared_ptr<const TTargetFolder> open =
        openTargetFolder(folder, m_itemTargetBase, m_itemBasePath);
    if (!open->IsOpen())
        return failed(TargetFolderFailure(*open).FailureText);
    int error = 0;
    switch (open->StoreLink(Rec.Name, *text, error)) {
    case TTargetFolder::TLinkOutcome::Unchanged:
        return;
    case TTargetFolder::TLinkOutcome::Stored:
        m_metadataNotes->Note(CopyLinkMetadata(source, *open, Rec.Name, m_ownership));
        m_writtenFolders->Note(m_itemTargetBase, m_itemBasePath.size(), Path);
        ++m_result.FolderLinks;
        m_context.Log.AddLog(QStringLiteral("Folder link: ") + target + QStringLiteral("  ->  ") +
                             DisplayFileName(FileNameToText(*text)));
        return;
    case TTargetFolder::TLinkOutcome::Failed:
        return failed(CopyFailureText(error));
    }
}

const TKeptVersionPlace *TBackupRun::versionPlaceOf(const TWorkItem &item)
{
    if (m_keepDays <= 0)
        return nullptr;
    m_versionPlace =
        VersionPlaceOf(m_backupTarget, VersionFolderName(m_runStart), item.TargetFolder());
    return &m_versionPlace;
}

void TBackupRun::finishVersions()
{
    LogBuffer &log = m_context.Log;
    const QString folder = m_backupTarget + VersionsFolderName + u'/';
    if (m_result.KeptVersions > 0)
        log.AddLog(QStringLiteral("Replaced copies kept: %1 in ").arg(m_result.KeptVersions) +
                   folder + VersionFolderName(m_runStart) + u'/');
    TLocalVersions local;
    const TPruneResult pruned =
        PruneKeptVersions(m_backupTarget, m_runStart.addDays(-m_keepDays),
                          m_remote ? static_cast<TVersionStore &>(*m_remote) : local);
    for (const QString &run : pruned.Removed)
        log.AddLog(QStringLiteral("Versions older than %1 days removed: ").arg(m_keepDays) +
                   folder + run + u'/');
    for (const QString &run : pruned.Failed)
        log.AddLog(QStringLiteral("Error: Versions older than %1 days could not be removed: ")
                       .arg(m_keepDays) +
                   folder + run + u'/');
    for (const QString &link : pruned.LinksLeftAlone)
        log.AddLog(QStringLiteral("Error: ") + link + QStringLiteral(" is a link, left alone"));
    m_result.VersionLinks += pruned.LinksLeftAlone.size();
}

bool TBackupRun::changedSinceRead(const TWorkItem &item, const TCopyResult &copy)
{
    return copy.SourceSize != item.Size || copy.SourceModified != item.Time;
}

std::shared_ptr<const TTargetFolder>
TBackupRun::openTargetFolder(const QString &folder, const QString &targetBase, QStringView basePath)
{
    if (folder != m_openFolderPath || !m_openFolder || !m_openFolder->IsOpen()) {
        Q_ASSERT(folder.startsWith(m_backupTarget));
        m_openFolder = std::make_shared<TTargetFolder>(
            TTargetFolder::Open(m_backupTarget, QStringView(folder).sliced(m_backupTarget.size()),
                                m_writtenFolders->PrivateFrom(targetBase, basePath)));
        m_openFolderPath = folder;
    }
    return m_openFolder;
}

void TBackupRun::logFailure(const QString &source, const QString &target, const QString &text)
{
    m_context.Log.AddLog(CopyFailureLine(source, target, text));
    m_context.Front.ProgressSetError(text);
}

bool TBackupRun::checkFreeSpace()
{
    const TDecisionTotals &totals = m_result.Totals;
    LogBuffer &log = m_context.Log;
    const std::optional<qint64> free = targetFree();
    if (free && totals.NewNeedSize > *free) {
        announceEnd(TRunOutcome::NoSpace);
        m_context.Front.ShowMessageDialog(
            QStringLiteral("Insufficient disk space"),
            QStringLiteral("New files need space: ") + SizeText(totals.NewNeedSize) +
                QStringLiteral("\r\n\r\nTarget disk free space: ") + SizeText(*free) +
                QStringLiteral("\r\n\r\nNot enough free space on target disk, copy aborted."));
        return false;
    }
    log.AddLog(QStringLiteral("New files : ") + QString::number(totals.NewFileCount));
    log.AddLog(QStringLiteral("New files size: ") + SizeText(totals.NewFileSize));
    log.AddLog(QStringLiteral("Target disk free space: ") +
               (free ? SizeText(*free) : QStringLiteral("unknown")));
    log.AddLog(QStringLiteral("New files need space: ") + SizeText(totals.NewNeedSize));
    log.AddLog(QString());
    return true;
}

bool TBackupRun::checkDataFreeSpace(const QString &IDKey)
{
    const DataStore &store = m_context.Store;
    // Each save writes the whole new file beside the old one before it replaces it.
    qint64 need = kDataSpaceMargin;
    for (const QString &file : {store.HistFileName(IDKey), store.LogsFileName})
        need += std::max<qint64>(PathSize(file), 0);
    for (size_t i = 0; i < FileList.size(); ++i)
        need += recordBytes(FileList[i]);
    const std::optional<qint64> free = DiskFreeSize(store.DataFolder());
    if (!free || need <= *free)
        return true;
    announceEnd(TRunOutcome::NoSpace);
    m_context.Front.ShowMessageDialog(
        QStringLiteral("Insufficient disk space"),
        QStringLiteral("Data folder needs space: ") + SizeText(need) +
            QStringLiteral("\r\n\r\nData disk free space: ") + SizeText(*free) +
            QStringLiteral("\r\n\r\nNot enough free space on the disk of the Data folder, "
                           "copy aborted."));
    return false;
}

struct TBackupRun::TPendingCopy {
    const TWorkItem *Item = nullptr;
    // Empty when Failure holds the outcome, or when the file is linked to an earlier copy.
    std::shared_ptr<TCopyPool::TCopy> Copy;
    TCopyResult Failure;
    bool LinkWhenDue = false;
};

std::optional<qint64> TBackupRun::targetFree()
{
    return m_remote ? m_remote->FreeSize() : m_context.DiskFree(m_backupTarget);
}

std::optional<qint64> TBackupRun::targetTotal()
{
    return m_remote ? m_remote->TotalSize() : m_context.DiskTotal(m_backupTarget);
}

void TBackupRun::startCopyPhase()
{
    m_context.Front.echoStatus(QStringLiteral("Copying ..."));
    m_context.Front.ProgressCopyStart(QStringLiteral("Copying files ... "),
                                      m_result.Totals.NewFileSize, m_result.Totals.NewFileCount);
}

void TBackupRun::announceLargeFile(const TWorkItem &item)
{
    if (item.Size > kStatusLineSize)
        m_context.Front.echoStatus(QStringLiteral("Copying ") +
                                   ShortenPath(item.Source(), kStatusPathLength) +
                                   QStringLiteral(" : ") + SizeText(item.Size));
}

bool TBackupRun::copyFiles()
{
    FrontEnd &front = m_context.Front;
    startCopyPhase();
    const int workers = std::max(m_context.Store.CopyWorkers, 1);
    TCopyPool pool(workers);
    std::deque<TPendingCopy> pending;
    // The copies in flight never need more than half the room the target had when the copy
    // phase began, less what has been copied since: on a disk that is nearly full the files go
    // one by one, so which of them finds it full does not depend on timing.
    const std::optional<qint64> room = m_context.DiskFree(m_backupTarget);
    qint64 pendingBytes = 0;
    const auto joinsTheCopiesInFlight = [&](const TWorkItem &item) {
        if (item.Size > kPooledFileSize)
            return false;
        return pending.empty() || !room || pendingBytes + item.Size <= (*room - m_result.Bytes) / 2;
    };
    size_t next = 0;
    bool stopped = false;
    // After a stop or a failure of the target nothing new starts; the copies already under way
    // end, and those that arrived are still recorded.
    bool ended = false;
    while (!pending.empty() || (!ended && next < FileList.size())) {
        // Files end in the order they were found: those before the pending ones are recorded
        // and never read again.
        FileList.ReleaseBefore(next - pending.size());
        while (!ended && next < FileList.size() &&
               pending.size() < size_t(workers) * kQueuedPerWorker &&
               joinsTheCopiesInFlight(FileList[next])) {
            pendingBytes += FileList[next].Size;
            pending.push_back(startCopy(pool, FileList[next++]));
        }
        const TWorkItem *item = nullptr;
        TCopyResult copy;
        if (pending.empty()) {
            item = &FileList[next++];
            copy = copyHere(*item);
        } else {
            item = pending.front().Item;
            copy = finishCopy(pool, pending.front());
            pendingBytes -= item->Size;
            pending.pop_front();
        }
        if (ended && !copy.Copied)
            continue;
        const bool goOn = recordCopy(*item, copy);
        front.ProgressCopyUpdate(m_result.Done, m_result.Bytes, m_result.Errors);
        if (ended)
            continue;
        if (!goOn) {
            ended = true;
            pool.Abandon();
            continue;
        }
        PumpEvents();
        WaitWhilePaused();
        if (UserStopped()) {
            stopped = ended = true;
            pool.Abandon();
        }
    }
    return stopped;
}

TBackupRun::TPendingCopy TBackupRun::startCopy(TCopyPool &pool, const TWorkItem &item)
{
    TPendingCopy pending;
    pending.Item = &item;
    std::shared_ptr<const TTargetFolder> folder;
    QString name;
    if (!prepareCopy(item, folder, name, pending.Failure))
        return pending;
    // Another name of a file that an earlier copy of the run took: linked to that copy once it
    // has arrived, when its turn comes.
    const std::optional<TFileIdentity> shared = item.SharedIdentity();
    if (shared && m_sharedInodes.ClaimedBefore(*shared)) {
        pending.LinkWhenDue = true;
        return pending;
    }
    pending.Copy = pool.Start(item.Source(), std::move(folder), name, item.TargetSeenMissing,
                              versionPlaceOf(item), m_ownership);
    return pending;
}

TCopyResult TBackupRun::finishCopy(TCopyPool &pool, const TPendingCopy &pending)
{
    if (pending.LinkWhenDue)
        return copyHere(*pending.Item);
    if (!pending.Copy)
        return pending.Failure;
    const TCopyPool::TCopy &copy = *pending.Copy;
    while (!copy.IsDone()) {
        pool.WaitFor(copy, kWaitSliceMs);
        PumpEvents();
        if (StopFlag != RunFlagOff || IsApplicationTerminating())
            pool.Abandon();
    }
    const TCopyResult result = CopyResultOf(copy.Result());
    if (result.Copied && pending.Item->Size > 0)
        m_context.Front.ProgressFileUpdate(pending.Item->Size, pending.Item->Size);
    return result;
}

TCopyResult TBackupRun::copyHere(const TWorkItem &item)
{
    announceLargeFile(item);
    std::shared_ptr<const TTargetFolder> folder;
    QString name;
    TCopyResult copy;
    if (!prepareCopy(item, folder, name, copy))
        return copy;
    const TKeptVersionPlace *keepReplaced = versionPlaceOf(item);
    return m_sharedInodes.LinkOrCopy(item.SharedIdentity(), *folder, name, keepReplaced, [&] {
        return CopyOneFile(item.Source(), *folder, name, m_context.Front, item.TargetSeenMissing,
                           keepReplaced, m_ownership);
    });
}

struct TBackupRun::TRemoteCopy {
    const TWorkItem *Item = nullptr;
    // The rclone job; none when the copy failed before one started.
    std::optional<qint64> Job;
    bool Done = false;
    TCopyResult Result;
    // The first copy in work-list order that a stop broke off: logged, as the copy a local run
    // was making when the stop came; the others that did not arrive are not.
    bool BrokenOff = false;
};

bool TBackupRun::copyFilesRemote()
{
    FrontEnd &front = m_context.Front;
    startCopyPhase();
    m_context.Log.AddLog(NotKeptOnRemoteText());
    std::deque<TRemoteCopy> pending;
    size_t next = 0;
    bool stopped = false;
    // After a stop nothing new starts; the copies that arrived are still recorded.
    bool ended = false;
    size_t inFlight = 0;
    while (!pending.empty() || (!ended && next < FileList.size())) {
        // The files before the pending ones are recorded and never read again.
        FileList.ReleaseBefore(next - pending.size());
        while (!ended && PauseFlag == RunFlagOff && next < FileList.size() &&
               inFlight < kRemoteJobsInFlight && pending.size() < kRemoteCopiesAhead) {
            pending.push_back(startRemoteCopy(FileList[next++]));
            inFlight += pending.back().Done ? 0 : 1;
        }
        size_t justEnded = 0;
        for (TRemoteCopy &copy : pending)
            justEnded += pollRemoteCopy(copy) ? 1 : 0;
        inFlight -= justEnded;
        // Recorded in work-list order, as the local copies are.
        while (!pending.empty() && pending.front().Done) {
            const TRemoteCopy copy = std::move(pending.front());
            pending.pop_front();
            if (ended && !copy.Result.Copied && !copy.BrokenOff)
                continue;
            if (copy.Result.Copied && copy.Item->Size > 0)
                front.ProgressFileUpdate(copy.Item->Size, copy.Item->Size);
            recordCopy(*copy.Item, copy.Result);
            front.ProgressCopyUpdate(m_result.Done, m_result.Bytes, m_result.Errors);
        }
        if (!pending.empty() && pending.front().Job && pending.front().Item->Size > kPooledFileSize)
            front.ProgressFileUpdate(pending.front().Item->Size,
                                     m_remote->JobBytes(*pending.front().Job));
        if (pending.empty())
            WaitWhilePaused();
        else if (justEnded == 0)
            QThread::msleep(kRemotePollMs);
        if (!ended && UserStopped()) {
            stopped = ended = true;
            stopRemoteCopies(pending);
        }
    }
    return stopped;
}

TBackupRun::TRemoteCopy TBackupRun::startRemoteCopy(const TWorkItem &item)
{
    TRemoteCopy copy;
    copy.Item = &item;
    if (!item.TakenBy().isEmpty()) {
        copy.Done = true;
        copy.Result.FailureText = TargetTakenText(item.TakenBy());
        return copy;
    }
    announceLargeFile(item);
    QString error;
    copy.Job = m_remote->StartCopy(item.Source(), item.Target(), error);
    if (!copy.Job) {
        copy.Done = true;
        copy.Result.FailureText = error;
    }
    return copy;
}

bool TBackupRun::pollRemoteCopy(TRemoteCopy &copy)
{
    if (copy.Done)
        return false;
    const TRemoteTarget::TJobState state = m_remote->JobState(*copy.Job);
    if (!state.Finished)
        return false;
    copy.Done = true;
    const QString target = copy.Item->Target();
    QString error = state.Error;
    if (state.Succeeded) {
        // A target found missing has no previous copy to keep: no request asks for one.
        const TKeptVersionPlace *keep =
            copy.Item->TargetSeenMissing ? nullptr : versionPlaceOf(*copy.Item);
        const TRemoteTarget::TArrival arrival =
            m_remote->Arrive(target, keep ? keep->Root + keep->Relative : QString(), error);
        copy.Result.Copied = arrival != TRemoteTarget::TArrival::Failed;
        copy.Result.KeptReplaced = arrival == TRemoteTarget::TArrival::ArrivedKeeping;
        if (copy.Result.Copied) {
            // rclone fails a job whose source changes while it reads it; a change before it
            // opened the file shows here.
            RegularFileSizeAndTime(copy.Item->Source(), copy.Result.SourceSize,
                                   copy.Result.SourceModified);
            return true;
        }
    }
    m_remote->RemovePart(target);
    copy.Result.FailureText = StopFlag != RunFlagOff ? CopyFailureText(ECANCELED) : error;
    return true;
}

void TBackupRun::stopRemoteCopies(std::deque<TRemoteCopy> &copies)
{
    for (const TRemoteCopy &copy : copies)
        if (!copy.Done)
            m_remote->StopJob(*copy.Job);
    const auto allDone = [&copies] {
        return std::all_of(copies.begin(), copies.end(),
                           [](const TRemoteCopy &copy) { return copy.Done; });
    };
    while (!allDone()) {
        for (TRemoteCopy &copy : copies)
            pollRemoteCopy(copy);
        QThread::msleep(kWaitSliceMs);
        PumpEvents();
    }
    const auto brokenOff = std::find_if(
        copies.begin(), copies.end(), [](const TRemoteCopy &copy) { return !copy.Result.Copied; });
    if (brokenOff != copies.end())
        brokenOff->BrokenOff = true;
}

bool TBackupRun::prepareCopy(const TWorkItem &item, std::shared_ptr<const TTargetFolder> &folder,
                             QString &name, TCopyResult &failure)
{
    if (!item.TakenBy().isEmpty()) {
        failure.FailureText = TargetTakenText(item.TakenBy());
        return false;
    }
    name = item.Name().toString();
    const TWorkFolder &source = *item.Folder;
    folder = openTargetFolder(item.TargetFolder(), source.TargetBase,
                              QStringView(source.Path).first(source.BasePathLen));
    if (folder->IsOpen())
        return true;
    failure = TargetFolderFailure(*folder);
    return false;
}

bool TBackupRun::recordCopy(const TWorkItem &item, const TCopyResult &copy)
{
    m_result.Bytes += item.Size;
    ++m_result.Done;
    if (copy.Copied) {
        ++m_result.Copied;
        m_result.CopiedBytes += item.Size;
        if (!m_remote)
            noteArrival(item, copy);
        if (copy.KeptReplaced)
            ++m_result.KeptVersions;
        // The copy is the best there is, but no record may claim it: the next run copies again.
        if (changedSinceRead(item, copy)) {
            ++m_result.Changed;
            m_context.Log.AddLog(QStringLiteral("Error: Changed during the copy: ") +
                                 item.Source());
            return true;
        }
        if (!m_context.History.AddHistory(item.Source(), item.TargetFolder(), item.SizeText(),
                                          item.DateText()))
            LogNotRecorded(m_context.Log, item.Source());
        return true;
    }
    ++m_result.Errors;
    logFailure(item.Source(), item.Target(), copy.FailureText);
    // A full or broken target fails every later copy too: one message instead of one per file.
    if (!ErrorEndsBatch(copy.Error))
        return true;
    m_result.TargetError = copy.Error;
    return false;
}

void TBackupRun::noteArrival(const TWorkItem &item, const TCopyResult &copy)
{
    const TWorkFolder &folder = *item.Folder;
    m_writtenFolders->Note(folder.TargetBase, folder.BasePathLen, folder.Path);
    if (const std::optional<TFileIdentity> shared = item.SharedIdentity())
        m_sharedInodes.Arrived(*shared,
                               {m_backupTarget, item.TargetFolder().sliced(m_backupTarget.size()),
                                item.Name().toString(), copy.SourceSize, copy.SourceModified});
    m_metadataNotes->Note(copy.NotKept);
}

void TBackupRun::reportSourceErrors(const std::vector<TSearchError> &errors)
{
    constexpr int kNamedInMessage = 5;
    for (const TSearchError &error : errors) {
        const QString text = SourceErrorText(error);
        m_context.Log.AddLog(QStringLiteral("Error: ") + text);
        if (m_sourceErrorTexts.size() < kNamedInMessage)
            m_sourceErrorTexts.append(text);
        ++m_result.SourceErrors;
    }
}

QString TBackupRun::sourceErrorNote() const
{
    if (m_result.SourceErrors == 0)
        return QString();
    QString note = QStringLiteral("\r\n") + SourceErrorCountText(m_result.SourceErrors) +
                   QStringLiteral("\r\n");
    for (const QString &text : m_sourceErrorTexts)
        note += text + QStringLiteral("\r\n");
    if (m_result.SourceErrors > m_sourceErrorTexts.size())
        note += QStringLiteral("...\r\n");
    return note + QStringLiteral("Each is named in the log.\r\n");
}

void TBackupRun::showTargetFailure()
{
    const QString reason = ErrorText(m_result.TargetError);
    m_context.Front.ShowMessageDialog(
        QStringLiteral("Copy Aborted"),
        QStringLiteral("The backup target failed: %1\r\n\r\nCopied: %2 of %3 new files. The "
                       "rest was not copied; the previous copy of the file being written is "
                       "kept.\r\n")
            .arg(reason)
            .arg(m_result.Copied)
            .arg(m_result.Totals.NewFileCount));
}

void TBackupRun::storeStatistics(const QString &IDKey)
{
    try {
        storeStatisticsOf(IDKey);
    } catch (const FileError &error) {
        // The history and the log are still to be saved.
        LogSaveFailure(m_result, m_context.Log, QString::fromUtf8(error.what()), error.NoSpace());
    }
}

void TBackupRun::storeStatisticsOf(const QString &IDKey)
{
    TProfileStatistics statistics;
    statistics.BackupDate = QDate::currentDate();
    m_context.History.CountBackupedList(statistics.BackupedFile, statistics.BackupedSize);
    // A file system that cannot tell its sizes keeps the figures of the last run that could.
    statistics.DiskFree = targetFree();
    statistics.DiskSize = targetTotal();
    m_context.Store.SetProfileStatistics(IDKey, statistics);
}

void TBackupRun::showClosingStatus(quint32 startTick)
{
    const quint32 elapsed = TickDiff(TickCount(), startTick);
    const QString average =
        elapsed == 0 ? QStringLiteral("-")
                     : SizeText(qint64(double(m_result.CopiedBytes) / elapsed * 1000 + 0.5));
    m_context.Front.echoStatus(
        QStringLiteral("Total Files: %1 , New Files: %2 , Copied Files: %3, AVG Speed: %4, "
                       "Spent: %5")
            .arg(m_result.Totals.TotalFile)
            .arg(m_result.Totals.NewFileCount)
            .arg(m_result.Copied)
            .arg(average, DurationText(elapsed / 1000)));
}
