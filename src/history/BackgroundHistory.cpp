/*
 * Runs one HistoryStore whose file is loaded by a worker thread. OpenHistory starts the load and
 * keeps its future; the calls that use the store pass through IsOpen, which collects that future
 * first, so they do not touch the store while the worker fills it.
 */
#include "BackgroundHistory.h"

#include "core/DataStore.h"
#include "core/FileError.h"
#include "core/platform/DataFile.h"

BackgroundHistory::BackgroundHistory(DataStore &store) : m_store(store) {}

BackgroundHistory::~BackgroundHistory()
{
    // The worker holds a bare pointer to the store, so the store must outlive the reading. Unlike
    // get(), wait() does not rethrow the worker's failure, which must not leave a destructor.
    if (m_reading.valid())
        m_reading.wait();
}

bool BackgroundHistory::OpenHistory(int row)
{
    if (row < 0 || row >= m_store.ProfileList.Count())
        return false;
    // A reading still under way, or its failure nobody asked for, ends with the old history.
    CloseHistory();
    m_history = std::make_unique<HistoryStore>();
    const QString fileName = m_store.HistFileName(m_store.ProfileList.GetTokenStr(row, "IDKey"));
    // The common failure shows at once, before the caller goes on.
    TDataFileReader file;
    // When this throws, m_opened is still false from CloseHistory, so the new, empty store counts
    // as not open.
    if (file.Open(fileName) == TDataFileReader::TOpen::Failed)
        throw FileError::cannotRead(fileName, file.Error());
    m_reading = std::async(std::launch::async,
                           [history = m_history.get(), fileName] { history->LoadList(fileName); });
    m_opened = true;
    return true;
}

void BackgroundHistory::waitUntilRead() const
{
    if (!m_reading.valid())
        return;
    try {
        // get() rethrows the worker's exception and leaves the future invalid. The failure is thus
        // reported once; later calls find no reading and m_opened false.
        m_reading.get();
    } catch (...) {
        m_opened = false;
        throw;
    }
}

bool BackgroundHistory::IsOpen() const
{
    waitUntilRead();
    return m_history && m_opened;
}

bool BackgroundHistory::IsReady() const
{
    // A wait of zero seconds only polls. It leaves the future in place, so a failed reading also
    // counts as ready and throws from the next call that collects it.
    return !m_reading.valid() ||
           m_reading.wait_for(std::chrono::seconds(0)) == std::future_status::ready;
}

bool BackgroundHistory::AddHistory(const QString &file, const QString &targetDir,
                                   const QString &fileSize, const QString &fileDate)
{
    if (!IsOpen())
        return true;
    return m_history->AddHistory(file, targetDir, fileSize, fileDate);
}

bool BackgroundHistory::UpdateHistory(const QString &file, const QString &targetDir,
                                      const QString &fileSize, const QString &fileDate)
{
    if (!IsOpen())
        return true;
    return m_history->UpdateHistory(file, targetDir, fileSize, fileDate);
}

bool BackgroundHistory::FindHistory(const QString &file, THistoryEntry &entry) const
{
    return IsOpen() && m_history->FindHistory(file, entry);
}

void BackgroundHistory::CountBackupedList(qint64 &totalCount, qint64 &totalSize) const
{
    totalCount = 0;
    totalSize = 0;
    if (IsOpen())
        m_history->CountBackupedList(totalCount, totalSize);
}

void BackgroundHistory::SaveHistory()
{
    if (IsOpen())
        m_history->SaveList();
}

void BackgroundHistory::CloseHistory()
{
    // The store may be freed only after the worker is done with it; a failure of the reading is
    // dropped with the future.
    if (m_reading.valid())
        m_reading.wait();
    m_reading = {};
    m_history.reset();
    m_opened = false;
}
