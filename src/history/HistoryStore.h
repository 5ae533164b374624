#pragma once

// One profile's backup history: one record per source file that a backup copied or found up to
// date (File, BackupDate, TargetDir, FileSize, FileDate), kept sorted by File under the
// ASCII-folded comparison of trimmed paths, the order people read. Keys are trimmed paths
// compared exactly: "Report.txt" and "report.txt" are two records. Writing a record first looks
// its key up and rewrites the record found in place; only a new key adds a record.
//
// A history can hold a record for each of a million files, so records are kept compact: each
// folder and each target folder is stored once, names lie in one shared buffer, and dates and
// sizes are numbers. A record whose line is not in the form this program writes (other tokens, a
// missing FileDate, blanks around a value) keeps its line as it is, so that a saved file holds
// exactly the lines that were loaded or written.

#include <QDate>
#include <QHash>
#include <QString>
#include <QStringView>
#include <functional>
#include <memory>
#include <vector>

// What a lookup returns; FileDate falls back to BackupDate + " 00:00:00" when a record lacks it.
struct THistoryEntry {
    QString TargetDir;
    QString FileSize;
    QString FileDate;
};

// The tokens of one record as its line holds them (empty where the line has none).
struct THistoryRecord {
    QString File;
    QString BackupDate;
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

    // The records in their sorted order, for the windows that show, prune and export them and
    // for restores. Rows count from 0.
    int Count() const;
    QString Line(int row) const;
    THistoryRecord Record(int row) const;
    // The File token as the line holds it.
    QString File(int row) const;
    // The same into `file`, whose buffer is reused: a scan of every row makes no string per row.
    void FileInto(int row, QString &file) const;
    void Delete(int row);
    void Clear();

    // The day written as BackupDate of new and copied records; today unless a caller fixes it.
    void SetToday(const QDate &today) { m_today = today; }

private:
    // One record. A record in the program's own form holds its values; any other keeps its
    // line in m_oddLines.
    struct TRecord {
        quint32 Folder = 0; // in m_folders; kOddLine: Name is the line's index in m_oddLines
        quint32 Name = 0;   // start of the name in m_names
        quint32 TargetDir = 0;
        quint32 BackupDate = 0; // yyyymmdd
        quint64 FileSize : 48 = 0;
        quint64 NameLength : 16 = 0;
        qint64 FileDate = 0; // yyyymmddhhnnss
    };
    // A record's values before they are stored.
    struct TValues;
    static TValues valuesOf(QStringView file, QStringView backupDate, QStringView targetDir,
                            QStringView fileSize, QStringView fileDate);
    // The values of a line that is exactly five tokens, each followed by the separator.
    static TValues valuesOfLine(QStringView line);
    // Texts that many records share (folders, target folders), each kept once.
    class TSharedTexts
    {
    public:
        quint32 Add(QStringView text);
        const QString &operator[](quint32 index) const { return m_texts[index]; }
        void Clear();

    private:
        std::vector<QString> m_texts;
        QHash<QString, quint32> m_index;
        quint32 m_last = 0;
    };
    // Open addressing over key hashes: a backup run looks up every file it finds, and one hash
    // costs far less than a binary search over a large history.
    class TKeyIndex
    {
    public:
        // The row of the first entry with `hash` that `matches`, or -1.
        template <class Matches> int Find(quint32 hash, const Matches &matches) const;
        void Insert(quint32 hash, int row);
        void Reserve(size_t count);
        bool IsEmpty() const { return m_count == 0; }
        void Clear();

    private:
        struct TSlot {
            quint32 Hash = 0;
            int Row = -1;
        };
        std::vector<TSlot> m_slots;
        size_t m_count = 0;
    };

    bool record(const QString &file, const QString &targetDir, const QString &fileSize,
                const QString &fileDate, bool keepBackupDate);
    // Stores `values` (or `line`, when they are not in the program's form) into `record`; a
    // `fresh` record has no key yet.
    void store(TRecord &record, const TValues &values, const QString &line, bool fresh);
    bool holds(const TRecord &record, const TValues &values, const QString &line) const;
    // The key of a record: its trimmed File, in one or two pieces.
    struct TKey {
        QStringView Head;
        QStringView Tail;
    };
    TKey keyOf(const TRecord &record) const;
    // The order of the sorted list, or (`exact`) whether two keys are the same path.
    static int compareKeys(const TKey &a, const TKey &b, bool exact = false);
    template <class Write> void writeLine(const TRecord &record, const Write &write) const;
    const TRecord &at(int row) const;
    QString backupDateText(const TRecord &record) const;
    // Records added since the load wait in a list and an index of their own and join the sorted
    // list in one merge when the list is next read as a whole or saved: inserting each one at its
    // sorted place would move half the list per new file.
    void mergeAdded() const;
    void sortRecords();
    QString todayText() const;
    // Row of `file` in the sorted list (the first of equal keys), or -1.
    int findRow(QStringView file) const;
    int findAdded(QStringView file) const;
    void buildRowIndex() const;
    void forget();

    mutable std::vector<TRecord> m_records;
    mutable std::vector<TRecord> m_added;
    mutable TKeyIndex m_rows;
    mutable TKeyIndex m_addedRows;
    std::vector<char16_t> m_names;
    TSharedTexts m_folders;
    TSharedTexts m_targetDirs;
    std::vector<QString> m_oddLines;
    QString m_fileName;
    // The file holds exactly the records in memory.
    mutable bool m_matchesFile = false;
    QDate m_today;
    mutable QDate m_todayTextDate;
    mutable QString m_todayText;
};
