#include "BackgroundHistory.h"

#include "core/DataStore.h"

BackgroundHistory::BackgroundHistory(DataStore &store) : m_store(store) {}

BackgroundHistory::~BackgroundHistory() = default;

bool BackgroundHistory::OpenHistory(int row)
{
    if (row < 0 || row >= m_store.ProfileList.Count())
        return false;
    if (!m_history)
        m_history = std::make_unique<HistoryStore>();
    m_opened = false;
    const QString idKey = m_store.ProfileList.GetTokenStr(row, "IDKey");
    m_history->LoadList(m_store.HistFileName(idKey));
    m_opened = true;
    return true;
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
    if (m_history)
        m_history->CountBackupedList(totalCount, totalSize);
}

void BackgroundHistory::SaveHistory()
{
    if (IsOpen())
        m_history->SaveList();
}

void BackgroundHistory::CloseHistory()
{
    m_history.reset();
    m_opened = false;
}
