#include "HistoryAddFolder.h"

#include "HistoryStore.h"
#include "core/DateText.h"
#include "core/Records.h"
#include "core/TextHelpers.h"
#include "core/platform/FileSystem.h"
#include "search/FileSearchers.h"

namespace
{

// Where each entry's backup copy lies, as a sorted list for exact lookups: a file whose name
// differs from a copy's only in letter case is another file.
TStrList knownCopies(HistoryStore &history)
{
    TStrList copies;
    copies.CaseSensitive = true;
    for (int row = 0; row < history.Count(); ++row) {
        const THistoryRecord record = history.Record(row);
        copies.Add(record.TargetDir + NamePart(record.File));
    }
    copies.Sort();
    return copies;
}

} // namespace

int AddBackupedFolder(HistoryStore &history, const QString &folder, const TStrList &globalExcludes,
                      bool skipHidden, const QDate &today, const std::function<bool()> &keepGoing,
                      QStringList &unrecordable)
{
    const TStrList copies = knownCopies(history);
    const QString searchFolder = folder.endsWith(u'/') ? folder : folder + u'/';
    // A searcher of its own: the shared one may be in the middle of a backup run's walk, which
    // waits while the history window is open.
    TFileSearchers searcher;
    searcher.Reset(true, skipHidden);
    searcher.AppendExcludedList(globalExcludes);
    QStringList found;
    searcher.Search(searchFolder, QStringLiteral("*.*"), found,
                    [&](TFileSearchers &running, const QString &, const TSearchRec &) {
                        if (!keepGoing())
                            running.StopSearch();
                        return true;
                    });
    if (searcher.UserStop())
        return 0;

    const QString backupDate = DateText(today.startOfDay());
    int added = 0;
    for (const QString &path : std::as_const(found)) {
        if (!keepGoing())
            break;
        int index = -1;
        qint64 size = 0;
        QDateTime time;
        if (copies.Find(path, index) || !FileSizeAndTime(path, size, time))
            continue;
        if (!IsStorablePath(path)) {
            unrecordable << path;
            continue;
        }
        const QString line = JoinTokenValues(
            {path, backupDate, FolderPart(path), size, LocaleDateTimeText(time)}, RecordSeparator);
        if (history.AddNewRecord(line))
            ++added;
    }
    return added;
}
