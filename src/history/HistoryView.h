#pragma once

// What the history window shows of one profile's history, kept apart from the widgets: its own
// copy of the history (read when the window opens, saved at once after every change) and the
// three views of it.
//   - full view: row r is entry r;
//   - filter view: the entries whose File holds every word of a find text, in list order;
//   - folder view: one row per top folder, showing the first entry found directly in it.
// Filter and folder view map rows through the choice list, a list of entry indexes.
//
// The filter, the folder scan and the adding of a folder's files visit every entry or file, so
// they ask a keep-going function at each one; it lets window messages run and may end the scan,
// which then changes nothing. A scan also ends when the entries changed meanwhile.

#include "HistoryStore.h"
#include "core/StrList.h"

#include <QString>
#include <functional>
#include <optional>
#include <vector>

// One row as the list and the exports show it; the tokens as they stand in the record.
struct THistoryRow {
    // The entry's position in the whole history (1-based), or the row number in the folder view.
    int Number = 0;
    // The entry's File; in the folder view its folder, with the trailing "/".
    QString File;
    QString BackupDate;
    QString TargetDir;
    // Empty in the folder view.
    QString FileSize;
    QString FileDate;
};

class THistoryView
{
public:
    using TKeepGoing = std::function<bool()>;

    THistoryView() = default;
    THistoryView(const THistoryView &) = delete;
    THistoryView &operator=(const THistoryView &) = delete;

    // Called before and after every change of the rows (their count, their mapping or their
    // content), so that a list over them can follow.
    void SetRowObservers(std::function<void()> aboutToChange, std::function<void()> changed);

    // Reads the history file (a missing one gives an empty history); the full view follows.
    // False when `keepGoing` ended the reading: the view then holds no entries and never writes
    // the file, which a save of the part read would cut short.
    bool LoadList(const QString &fileName, const TKeepGoing &keepGoing = {});
    int EntryCount() const { return m_store.Count(); }

    bool ShowChoice() const { return m_showChoice; }
    bool ShowFolder() const { return m_showFolder; }
    int RowCount() const { return m_rowCount; }
    // The entry shown in `row`; -1 when the row shows none.
    int RowToIndex(int row) const;
    // The row's texts; a row without an entry gives an empty row (Number 0).
    THistoryRow Row(int row) const;

    // Full view.
    void ShowAll();
    // Filter view of the entries whose File contains every word of `text` (split at spaces;
    // empty words are ignored), letter case aside for a to z. The folder view flag stays as it
    // is. False when `keepGoing` ended the search: the view is left as it was.
    bool ApplyFind(const QString &text, const TKeepGoing &keepGoing);
    // Folder view: one row per folder that holds entries and lies inside no other such folder,
    // in folder order. With no entries the view does not change. False when `keepGoing` ended
    // the scan: the view is left as it was.
    bool ShowFolderList(const TKeepGoing &keepGoing);

    // The commands below change nothing after a reading that was ended early.
    // Removes the entry and saves at once; the rows of the other entries stay where they are.
    void DeleteEntry(int index);
    // Removes every entry and saves at once; the full view follows.
    void ClearEntries();
    // Adds an entry for every file of `folder` that the history does not know yet (see
    // HistoryAddFolder.h) and saves at once; the full view follows. Returns how many were added;
    // `unrecordable` receives the paths that no record can hold.
    int AddBackupedFolder(const QString &folder, const TStrList &globalExcludes, bool skipHidden,
                          const QDate &today, const TKeepGoing &keepGoing,
                          QStringList &unrecordable);

private:
    std::optional<std::vector<int>> searchEntries(const QString &text, const TKeepGoing &keepGoing);
    std::optional<std::vector<int>> topFolderEntries(const TKeepGoing &keepGoing);
    void setFullView();
    // Runs `change` between the two observer calls.
    void changeRows(const std::function<void()> &change);

    HistoryStore m_store;
    bool m_loaded = false;
    // Counts the changes of the entries: a scan that finds it changed after letting messages run
    // ends, its indexes being stale.
    quint64 m_entryChanges = 0;
    std::vector<int> m_choice;
    bool m_showChoice = false;
    bool m_showFolder = false;
    int m_rowCount = 0;
    std::function<void()> m_aboutToChange;
    std::function<void()> m_changed;
};
