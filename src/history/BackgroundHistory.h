#pragma once

// The one history that backup runs, new-file checks and backed-up totals work on: opened for a
// profile, reloaded when another profile's is opened, and left open after a backup run until
// the next open or close. Writes while it is not open are ignored; lookups find nothing.

#include "HistoryStore.h"

#include <memory>

class DataStore;

class BackgroundHistory
{
public:
    explicit BackgroundHistory(DataStore &store);
    ~BackgroundHistory();

    // Loads the history of the profile at `row` of the profile list. False, with nothing
    // changed, for a row that is not in the list (the caller reports "Data incorrect!").
    bool OpenHistory(int row);
    bool IsOpen() const { return m_history && m_opened; }

    // False only when the path cannot be recorded (see HistoryStore::IsRecordable).
    bool AddHistory(const QString &file, const QString &targetDir, const QString &fileSize,
                    const QString &fileDate);
    bool UpdateHistory(const QString &file, const QString &targetDir, const QString &fileSize,
                       const QString &fileDate);
    bool FindHistory(const QString &file, THistoryEntry &entry) const;
    // The open history's store, or nullptr when there is none.
    HistoryStore *GetHistoryList() { return m_history.get(); }
    void CountBackupedList(qint64 &totalCount, qint64 &totalSize) const;
    // Writes the open history to its file; nothing when none is open.
    void SaveHistory();
    // Frees the history; the next OpenHistory starts afresh.
    void CloseHistory();

private:
    DataStore &m_store;
    std::unique_ptr<HistoryStore> m_history;
    bool m_opened = false;
};
