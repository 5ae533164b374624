/*
 * Searches the sources of a profile without copying and reports what it finds, and also shows the
 * totals of the history. Both scans load the item list, search item by item through the shared
 * searchers and look for a stop between items and at every entry found. The count adds up files
 * inside the search callback, while the new-file check first gathers an item's files and then
 * compares each with the history. Both end in scanOutcome, which takes the pending stop request.
 */
#include "ProfileScans.h"

#include "FrontEnd.h"
#include "ItemSearch.h"
#include "NewFileDecision.h"
#include "core/DataStore.h"
#include "core/DateText.h"
#include "core/NumberText.h"
#include "core/runloop/RunFlags.h"
#include "core/runloop/Termination.h"
#include "history/BackgroundHistory.h"
#include "search/FileSearchers.h"

#include <QScopeGuard>
#include <vector>

namespace
{

// The search callback of a scan: ends the walk once `stopRequested` answers true, passes over
// folder entries and hands every file to `onFile`.
template <typename StopRequested, typename OnFile>
TFileSearchersMethod ScanCallback(StopRequested stopRequested, OnFile onFile)
{
    // Both callables are copied into the callback, but the scans' lambdas refer to local
    // variables, so the callback must not outlive the scan that made it. StopSearch ends the
    // search of one item; the loops over the items poll for themselves.
    return [stopRequested, onFile](TFileSearchers &searcher, const QString &path,
                                   const TSearchRec &rec) {
        if (stopRequested()) {
            searcher.StopSearch();
            return false;
        }
        if ((rec.Attr & faDirectory) != 0)
            return false;
        onFile(path, rec);
        return true;
    };
}

// One file found by the new-file check.
struct TCheckLine {
    // Folder and name together, the key under which the history is asked.
    QString Path;
    qint64 Size = 0;
    TFileTime Time = 0;
};

// The report line for a file the history does not hold as it is now; empty when it does.
// `recorded` is the file's history entry, null when the history does not know the file.
QString CheckReportLine(const THistoryEntry *recorded, const TCheckLine &line)
{
    // The plain digits are compared with the record, which holds its size as text; the other form
    // is only for display.
    const QString sizeText = QString::number(line.Size);
    const QString sizeShown = SizeText(line.Size);
    if (!recorded)
        return line.Path + QStringLiteral("  : (New File, Size = ") + sizeShown + u')';
    const THistoryEntry &entry = *recorded;
    const QString dateText = DateTimeText(line.Time);
    // A record without a size can be judged by its date alone.
    if (entry.FileSize.isEmpty()) {
        if (SameDateText(dateText, entry.FileDate))
            return QString();
        return line.Path + QStringLiteral("  : (New Date = ") + dateText +
               QStringLiteral(", Size = ") + sizeShown + u')';
    }
    // Size goes before date: a file of 300 bytes recorded as "200" is reported as a new size
    // whatever its date. With equal sizes, dates 3 seconds apart give no line and dates 10 seconds
    // apart give a new date.
    if (entry.FileSize != sizeText)
        return line.Path + QStringLiteral("  : (New Size = ") + sizeText +
               QStringLiteral(", Old = ") + entry.FileSize + u')';
    if (SameDateText(dateText, entry.FileDate))
        return QString();
    return line.Path + QStringLiteral("  : (New Date = ") + dateText + QStringLiteral(", Old = ") +
           entry.FileDate + QStringLiteral(", Size = ") + sizeShown + u')';
}

// A count or a check covers what a backup to the profile's last target would search.
TProfileSearch ScanSearchOf(const DataStore &store, const QString &IDKey)
{
    // Seek sets the row before GetTokenStr reads it. A profile that is not found goes on with an
    // empty last target.
    int row = -1;
    const QString lastTarget = store.ProfileList.Seek(IDKey, row)
                                   ? store.ProfileList.GetTokenStr(row, "LastBackupDir")
                                   : QString();
    return ProfileSearchOf(store, IDKey, lastTarget);
}

// A stop the scan has seen is done with; one that came after its last poll still makes the scan
// a stopped one rather than being lost.
TScanOutcome scanOutcome(bool stopped, qsizetype sourceErrors)
{
    // TakeStopRequest stands first so that it runs even when `stopped` is already true; the other
    // way round, the request would stay pending after the scan. A stop also outranks source
    // errors.
    if (TakeStopRequest() || stopped)
        return TScanOutcome::Stopped;
    return sourceErrors > 0 ? TScanOutcome::Incomplete : TScanOutcome::Finished;
}

} // namespace

TScanOutcome CountFiles(TEngineContext &context, const QString &IDKey)
{
    FrontEnd &front = context.Front;
    // Closes the progress window on every way out, after the summary and the message.
    const auto finish = qScopeGuard([&front] { front.ProgressClose(); });
    const TStrList items = LoadItemList(context.Store, IDKey, context.Log);
    const TProfileSearch profile = ScanSearchOf(context.Store, IDKey);
    front.ProgressSearchStart(QStringLiteral("Searching files ..."), items.Count());
    qint64 files = 0;
    qint64 bytes = 0;
    qint64 itemsDone = 0;
    qint64 itemFiles = 0;
    const TFileSearchersMethod found =
        ScanCallback(UserStopped, [&](const QString &, const TSearchRec &rec) {
            ++itemFiles;
            bytes += rec.Size;
        });
    QStringList sourceErrors;
    bool stopped = false;
    for (int i = 0; i < items.Count(); ++i) {
        if ((stopped = UserStopped()))
            break;
        // Counts one item only, since the progress update shows it beside the number of items
        // done.
        itemFiles = 0;
        for (const TSearchError &error :
             SearchItem(SharedFileSearchers(), ItemSearchOf(items, i),
                        context.Store.GlobalExcludeList, profile, found))
            sourceErrors.append(SourceErrorText(error));
        // Added before the stop is polled, so a partly searched item still counts. Stopped in the
        // third item, the summary shows 2 items done but includes the files found in the third.
        files += itemFiles;
        if ((stopped = UserStopped()))
            break;
        WaitWhilePaused();
        // A stop may arrive during the pause, so it is polled again; the item then does not count
        // as done, and the loop ends at its next turn.
        if (!(stopped = UserStopped()))
            ++itemsDone;
        front.ProgressSearchUpdate(QStringLiteral("Searching files ... "), itemsDone, itemFiles);
    }
    // A stop by the user still gets the summary and the list of failed sources; a closing
    // application gets neither.
    if (!IsApplicationTerminating()) {
        front.ProgressSearchDone(QStringLiteral("Searching Done."), itemsDone, bytes, files);
        if (!sourceErrors.isEmpty())
            front.ShowMessageDialog(QStringLiteral("Sources Missing"),
                                    SourceErrorCountText(sourceErrors.size()) +
                                        QStringLiteral("\r\n") + sourceErrors.join("\r\n") +
                                        QStringLiteral("\r\n"));
    }
    return scanOutcome(stopped, sourceErrors.size());
}

TScanOutcome CheckNewFiles(TEngineContext &context, const QString &IDKey)
{
    FrontEnd &front = context.Front;
    // Runs on every return, so the viewer is closed and the shared searchers are reset even after
    // an early stop.
    const auto finish = qScopeGuard([&front] {
        front.CloseTextBox();
        SharedFileSearchers().Reset(true);
    });
    const TStrList items = LoadItemList(context.Store, IDKey, context.Log);
    const TProfileSearch profile = ScanSearchOf(context.Store, IDKey);
    front.OpenTextBox();
    front.AddTextLine(QStringLiteral("Searching files ..."));
    qint64 filesFound = 0;
    qint64 bytesFound = 0;
    qint64 newFiles = 0;
    qint64 newBytes = 0;
    // Closing the viewer counts as a stop, both during the search and while the files are
    // compared.
    const auto stopRequested = [&front] { return UserStopped() || front.TextBoxClosed(); };
    qint64 sourceErrors = 0;
    std::vector<TCheckLine> found;
    const TFileSearchersMethod collect =
        ScanCallback(stopRequested, [&](const QString &path, const TSearchRec &rec) {
            // Only gathered here; the history look-ups and report lines follow once the item's
            // search has returned.
            found.push_back({path + rec.Name, rec.Size, rec.TimeMs});
        });
    bool stopped = false;
    for (int i = 0; i < items.Count() && !stopped; ++i) {
        if ((stopped = stopRequested()))
            break;
        // Holds one item at a time; without this the previous item's files would be reported
        // again.
        found.clear();
        for (const TSearchError &error :
             SearchItem(SharedFileSearchers(), ItemSearchOf(items, i),
                        context.Store.GlobalExcludeList, profile, collect)) {
            front.AddTextLine(SourceErrorText(error));
            ++sourceErrors;
        }
        for (const TCheckLine &line : found) {
            // This break leaves only the inner loop; the `!stopped` in the outer condition then
            // ends the scan.
            if ((stopped = stopRequested()))
                break;
            ++filesFound;
            bytesFound += line.Size;
            THistoryEntry entry;
            const bool known = context.History.FindHistory(line.Path, entry);
            const QString report = CheckReportLine(known ? &entry : nullptr, line);
            // The file matches its record. It is already in the found totals, but not in the new
            // ones.
            if (report.isEmpty())
                continue;
            front.AddTextLine(report);
            front.NewFileFound({line.Path, line.Size, line.Time, entry.FileSize, entry.FileDate});
            ++newFiles;
            newBytes += line.Size;
        }
    }
    front.AddTextLine(QString());
    // "New" covers changed files as well as unknown ones, each with its full present size.
    front.AddTextLine(QStringLiteral("Total: %1, Size: %2;  New: %3, New Size: %4")
                          .arg(filesFound)
                          .arg(SizeText(bytesFound))
                          .arg(newFiles)
                          .arg(SizeText(newBytes)));
    if (sourceErrors > 0)
        front.AddTextLine(SourceErrorCountText(sourceErrors));
    front.AddTextLine(QString());
    // Polled once more, because a stop may have come after the last file; FinishTextBox is then
    // left out.
    const bool terminating = UserStopped();
    if (!terminating)
        front.FinishTextBox();
    return scanOutcome(stopped || terminating, sourceErrors);
}

void CountBackupedFiles(TEngineContext &context, const QString &ProfileName)
{
    qint64 count = 0;
    qint64 size = 0;
    // Fills both totals from the history alone; no source is searched here and no stop is polled.
    context.History.CountBackupedList(count, size);
    context.Front.ShowMessageDialog(
        ProfileName, QStringLiteral("You have backuped ") +
                         QStringLiteral(" %1  Files,  %2").arg(count).arg(SizeText(size)) +
                         QStringLiteral("\r\n"));
}
