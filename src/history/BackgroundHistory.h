#pragma once

// The one history that backup runs, new-file checks and backed-up totals work on: opened for a
// profile, reloaded when another profile's is opened, and left open after a backup run until
// the next open or close. Writes while it is not open are ignored; lookups find nothing.
//
// The file is read on a worker thread, so a run can list its folders meanwhile; every call but
// IsReady waits until the reading is done.

#include "HistoryStore.h"

#include <future>
#include <memory>

class DataStore;

class BackgroundHistory
{
public:
    explicit BackgroundHistory(DataStore &store);
    ~BackgroundHistory();

    // Starts reading the history of the profile at `row` of the profile list. False, with
    // nothing changed, for a row that is not in the list (the caller reports "Data incorrect!").
    // A file that cannot be opened throws FileError here; an error later in the file throws
    // from the first call that waits for it.
    bool OpenHistory(int row);
    bool IsOpen() const;
    // True when no reading is under way: calls return without waiting.
    bool IsReady() const;

    // False only when the path cannot be recorded (see IsStorablePath).
    bool AddHistory(const QString &file, const QString &targetDir, const QString &fileSize,
                    const QString &fileDate);
    bool UpdateHistory(const QString &file, const QString &targetDir, const QString &fileSize,
                       const QString &fileDate);
    bool FindHistory(const QString &file, THistoryEntry &entry) const;
    void CountBackupedList(qint64 &totalCount, qint64 &totalSize) const;
    // Writes the open history to its file; nothing when none is open.
    void SaveHistory();
    // Frees the history; the next OpenHistory starts afresh.
    void CloseHistory();

private:
    void waitUntilRead() const;

    DataStore &m_store;
    std::unique_ptr<HistoryStore> m_history;
    mutable bool m_opened = false;
    mutable std::future<void> m_reading;
};
