/*
 * Keeps a private copy of a profile's history and maps the rows of a list onto its entries. Row
 * looks its entry up through RowToIndex, which goes straight to the store in the full view and
 * through m_choice in the other two. Row changes pass through changeRows, so a list over them
 * hears of each one before and after. Scans collect their indexes first and swap them in only once
 * complete. The commands that alter entries also raise m_entryChanges, which ends a scan still
 * running, and they save afterwards.
 */
#include "HistoryView.h"

#include "HistoryAddFolder.h"
#include "core/Records.h"
#include "core/TextHelpers.h"

#include <QSet>
#include <QStringList>

namespace
{

// The folder key as the folder list compares it: trimmed, and exact, since folders whose names
// differ only in letter case are two folders.
QString folderKey(QStringView folder)
{
    return TrimBlanks(folder).toString();
}

} // namespace

void THistoryView::SetRowObservers(std::function<void()> aboutToChange,
                                   std::function<void()> changed)
{
    m_aboutToChange = std::move(aboutToChange);
    m_changed = std::move(changed);
}

void THistoryView::changeRows(const std::function<void()> &change)
{
    if (m_aboutToChange)
        m_aboutToChange();
    change();
    if (m_changed)
        m_changed();
}

bool THistoryView::LoadList(const QString &fileName, const TKeepGoing &keepGoing)
{
    changeRows([&] {
        // Raised before the store is touched: a scan that is waiting in its keep-going call finds
        // the new count on return and drops its indexes.
        ++m_entryChanges;
        // Stays false while the file is read, so a delete or clear that arrives through the
        // keep-going function returns at once instead of saving a partly read history.
        m_loaded = false;
        m_choice.clear();
        m_rowCount = 0;
    });
    m_loaded = m_store.LoadList(fileName, keepGoing);
    ShowAll();
    return m_loaded;
}

int THistoryView::RowToIndex(int row) const
{
    // m_rowCount is the first limit, since it is set to 0 while the store is being filled; rows
    // asked for in that time give -1 although entries exist already.
    if (row < 0 || row >= m_rowCount)
        return -1;
    if (!m_showChoice)
        return row < m_store.Count() ? row : -1;
    return size_t(row) < m_choice.size() ? m_choice[size_t(row)] : -1;
}

THistoryRow THistoryView::Row(int row) const
{
    const int index = RowToIndex(row);
    if (index < 0)
        return {};
    THistoryRecord record = m_store.Record(index);
    THistoryRow result;
    // With a filter choice of {4, 9}, row 1 shows entry 9 and gets Number 10; in the folder view
    // the same row gets Number 2.
    result.Number = m_showFolder ? row + 1 : index + 1;
    result.File = m_showFolder ? FolderPart(record.File) : std::move(record.File);
    result.BackupDate = std::move(record.BackupDate);
    result.TargetDir = std::move(record.TargetDir);
    if (!m_showFolder)
        result.FileSize = std::move(record.FileSize);
    result.FileDate = std::move(record.FileDate);
    return result;
}

void THistoryView::ShowAll()
{
    changeRows([this] { setFullView(); });
}

// Sends no notice itself, so it must be called inside changeRows, as ShowAll and ClearEntries do.
void THistoryView::setFullView()
{
    m_showFolder = false;
    m_showChoice = false;
    m_choice.clear();
    m_rowCount = m_store.Count();
}

bool THistoryView::ApplyFind(const QString &text, const TKeepGoing &keepGoing)
{
    auto found = searchEntries(text, keepGoing);
    if (!found)
        return false;
    changeRows([&] {
        m_choice = std::move(*found);
        m_showChoice = true;
        m_rowCount = int(m_choice.size());
    });
    return true;
}

bool THistoryView::ShowFolderList(const TKeepGoing &keepGoing)
{
    auto tops = topFolderEntries(keepGoing);
    if (!tops)
        return false;
    // Leaves before changeRows, so the observers are not called and the present view stays.
    if (tops->empty())
        return true;
    changeRows([&] {
        m_choice = std::move(*tops);
        m_showChoice = true;
        m_showFolder = true;
        m_rowCount = int(m_choice.size());
    });
    return true;
}

std::optional<std::vector<int>> THistoryView::searchEntries(const QString &text,
                                                            const TKeepGoing &keepGoing)
{
    std::vector<TPosTextFinder> words;
    // A text without words leaves the list empty; the all_of test below then holds for every
    // entry, and the filter shows the whole history.
    for (const QString &word : text.split(u' ', Qt::SkipEmptyParts))
        words.emplace_back(word);
    const quint64 changes = m_entryChanges;
    std::vector<int> found;
    QString file;
    for (int i = 0; i < m_store.Count(); ++i) {
        // The order matters: keepGoing may let a command change the entries, so the count is
        // compared after it and before entry i is read.
        if (!keepGoing() || changes != m_entryChanges)
            return std::nullopt;
        m_store.FileInto(i, file);
        const bool all = std::all_of(words.begin(), words.end(), [&](const TPosTextFinder &word) {
            return word.PosIn(file) > 0;
        });
        if (all)
            found.push_back(i);
    }
    return found;
}

std::optional<std::vector<int>> THistoryView::topFolderEntries(const TKeepGoing &keepGoing)
{
    // Each folder remembers the first entry found directly in it. Entries of one folder mostly
    // follow each other, so only a change of folder is looked up.
    TStrList folders;
    folders.TokenSplitChar = RecordSeparator;
    folders.SetAsTokenSort();
    folders.TokenSortPos = 1;
    QSet<QString> seen;
    QString previous;
    const quint64 changes = m_entryChanges;
    QString file;
    for (int i = 0; i < m_store.Count(); ++i) {
        if (!keepGoing() || changes != m_entryChanges)
            return std::nullopt;
        m_store.FileInto(i, file);
        // Everything up to and including the last "/": "a/b/c.txt" gives "a/b/". Without a "/",
        // lastIndexOf gives -1 and the folder is empty.
        const QStringView folder = QStringView(file).first(file.lastIndexOf(u'/') + 1);
        // The null test marks the first round; without it, a first entry with an empty folder
        // would equal the unset previous and be skipped.
        if (!previous.isNull() && TrimBlanks(folder) == TrimBlanks(previous))
            continue;
        previous = folder.toString();
        const QString key = folderKey(folder);
        if (seen.contains(key))
            continue;
        seen.insert(key);
        // The line carries the folder as token 1, which is the sort key, and the entry index as
        // token 2, so the index is still at hand after sorting and removing.
        folders.Add(previous + RecordSeparator + QString::number(i));
    }
    folders.Sort();
    RemoveNestedFolders(folders);
    std::vector<int> tops;
    tops.reserve(size_t(folders.Count()));
    for (const QString &line : folders.Lines())
        tops.push_back(int(GetTokenInt(line, 2, RecordSeparator)));
    return tops;
}

void THistoryView::DeleteEntry(int index)
{
    if (!m_loaded || index < 0 || index >= m_store.Count())
        return;
    changeRows([&] {
        ++m_entryChanges;
        m_store.Delete(index);
        // The choice must follow the store: deleting entry 5 turns {2, 5, 7} into {2, 6}, as each
        // entry behind the deleted one moves up by one.
        std::erase(m_choice, index);
        for (int &chosen : m_choice) {
            if (chosen > index)
                --chosen;
        }
        m_rowCount = m_showChoice ? int(m_choice.size()) : m_store.Count();
    });
    m_store.SaveList();
}

void THistoryView::ClearEntries()
{
    if (!m_loaded)
        return;
    changeRows([this] {
        ++m_entryChanges;
        m_store.Clear();
        setFullView();
    });
    m_store.SaveList();
}

int THistoryView::AddBackupedFolder(const QString &folder, const TStrList &globalExcludes,
                                    bool skipHidden, const QDate &today,
                                    const TKeepGoing &keepGoing, QStringList &unrecordable)
{
    if (!m_loaded)
        return 0;
    // The list shows no rows while entries come in: every row read would merge them into the
    // sorted list anew.
    changeRows([this] {
        ++m_entryChanges;
        m_choice.clear();
        m_rowCount = 0;
    });
    const int added = ::AddBackupedFolder(m_store, folder, globalExcludes, skipHidden, today,
                                          keepGoing, unrecordable);
    // Restores the row count that was set to 0 above, and leaves the filter or folder view, whose
    // choice list was emptied.
    ShowAll();
    m_store.SaveList();
    return added;
}
