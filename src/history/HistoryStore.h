#pragma once

// One profile's backup history: one record per source file that a backup copied or found up to
// date (File, BackupDate, TargetDir, FileSize, FileDate), kept sorted by File under the
// ASCII-folded comparison of trimmed paths, the order people read. Keys are trimmed paths
// compared exactly: "Report.txt" and "report.txt" are two records. Writing a record first looks
// its key up and rewrites the record found in place; only a new key adds a record.

#include "core/StrList.h"

#include <QDate>
#include <QString>
#include <functional>
#include <memory>
#include <vector>

// What a lookup returns; FileDate falls back to BackupDate + " 00:00:00" when a record lacks it.
struct THistoryEntry {
    QString TargetDir;
    QString FileSize;
    QString FileDate;
};

class HistoryStore
{
public:
    HistoryStore();
    ~HistoryStore();
    HistoryStore(const HistoryStore &) = delete;
    HistoryStore &operator=(const HistoryStore &) = delete;

    // Loads the file (a missing one gives an empty history) and sorts the records. `keepGoing`
    // (when given) is asked while the file is read; false ends the load with the history empty
    // and the result false.
    bool LoadList(const QString &fileName, const std::function<bool()> &keepGoing = {});
    // Writes every record to the file the list was loaded from. Throws FileError on failure.
    // A file that already holds every record as it stands (nothing changed since it was loaded
    // or saved) is left as it is.
    void SaveList();

    // A file was just copied: the record gets today's BackupDate. False when the path cannot
    // be recorded (nothing changes then).
    bool AddHistory(const QString &file, const QString &targetDir, const QString &fileSize,
                    const QString &fileDate);
    // A file was found up to date: an existing record keeps its BackupDate, a new one gets today.
    bool UpdateHistory(const QString &file, const QString &targetDir, const QString &fileSize,
                       const QString &fileDate);
    // Adds a record made in full by the caller (the history window describes the files of a
    // folder in its own form) unless a record with its key is there already; false then.
    bool AddNewRecord(const QString &line);
    bool FindHistory(const QString &file, THistoryEntry &entry) const;
    // Number of records and the sum of their FileSize values (a value that is not a whole
    // number counts 0).
    void CountBackupedList(qint64 &totalCount, qint64 &totalSize) const;

    // The records in their sorted order, for the windows that show, prune and export them.
    TStrList &FileList();
    const TStrList &FileList() const;
    int Count() const;

    // The day written as BackupDate of new and copied records; today unless a caller fixes it.
    void SetToday(const QDate &today) { m_today = today; }

private:
    bool record(const QString &file, const QString &targetDir, const QString &fileSize,
                const QString &fileDate, bool keepBackupDate);
    // Records added since the load wait in a hash index and join the sorted list in one merge
    // when the list is next read as a whole or saved: inserting each one at its sorted place
    // would move half the list per new file.
    void mergeAdded() const;
    QString todayText() const;
    // Row of `file` in the sorted list (the first of equal keys), or -1.
    int findRow(QStringView file) const;
    void buildRowIndex() const;

    struct AddedIndex;
    // Rows of the sorted list by key, made when a lookup first needs them and dropped when rows
    // move: a backup run looks up every file it finds, and one hash costs far less than a binary
    // search over a large history.
    struct RowIndex {
        struct Slot {
            quint32 Hash = 0;
            int Row = -1;
        };
        std::vector<Slot> Slots;
        size_t Mask = 0;
    };
    mutable TStrList m_list;
    mutable std::unique_ptr<AddedIndex> m_added;
    mutable RowIndex m_rows;
    QString m_fileName;
    // The file holds exactly the records in memory.
    mutable bool m_matchesFile = false;
    QDate m_today;
    mutable QDate m_todayTextDate;
    mutable QString m_todayText;
};
