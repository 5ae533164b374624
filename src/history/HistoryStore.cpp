#include "HistoryStore.h"

#include "core/DateText.h"
#include "core/Records.h"

#include <QFileInfo>
#include <algorithm>
#include <initializer_list>
#include <unordered_set>
#include <vector>

namespace
{

// Whether `line` is exactly the record that JoinTokens makes of `tokens`.
bool isRecordOf(QStringView line, std::initializer_list<QStringView> tokens)
{
    qsizetype pos = 0;
    for (const QStringView token : tokens) {
        if (line.size() - pos <= token.size() || line.sliced(pos, token.size()) != token ||
            line[pos + token.size()] != RecordSeparator)
            return false;
        pos += token.size() + 1;
    }
    return pos == line.size();
}

// The key of a record (its trimmed File token) or of a looked-up path (trimmed).
QStringView recordKey(QStringView line)
{
    return TrimBlanks(TokenView(line, 1, RecordSeparator));
}

// FNV-1a over the code units. Keys are paths, and two paths that differ only in letter case
// are two files, so nothing is folded.
size_t keyHash(QStringView key)
{
    size_t hash = 1469598103934665603ull;
    for (QChar c : key)
        hash = (hash ^ c.unicode()) * 1099511628211ull;
    return hash;
}

// The first slot to try for `hash` in a table of `mask` + 1 slots; the high bits are folded in,
// as FNV's low bits alone spread similar paths poorly.
size_t slotOf(size_t hash, size_t mask)
{
    return (hash ^ (hash >> 29)) & mask;
}

} // namespace

struct HistoryStore::AddedIndex {
    // Hash and equality over the keys of `lines`, also reachable with a bare key (a view).
    struct KeyHash {
        using is_transparent = void;
        const std::vector<QString> *lines;
        size_t operator()(int i) const { return keyHash(recordKey((*lines)[size_t(i)])); }
        size_t operator()(QStringView key) const { return keyHash(key); }
    };
    struct KeyEqual {
        using is_transparent = void;
        const std::vector<QString> *lines;
        QStringView key(int i) const { return recordKey((*lines)[size_t(i)]); }
        bool operator()(int a, int b) const { return key(a) == key(b); }
        bool operator()(QStringView a, int b) const { return a == key(b); }
        bool operator()(int a, QStringView b) const { return key(a) == b; }
    };

    AddedIndex() : index(64, KeyHash{&lines}, KeyEqual{&lines}) {}

    std::vector<QString> lines;
    std::unordered_set<int, KeyHash, KeyEqual> index;
};

HistoryStore::HistoryStore() : m_list(MakeHistoryList()), m_added(std::make_unique<AddedIndex>()) {}

HistoryStore::~HistoryStore() = default;

bool HistoryStore::LoadList(const QString &fileName, const std::function<bool()> &keepGoing)
{
    m_fileName = fileName;
    m_added = std::make_unique<AddedIndex>();
    m_rows = {};
    const bool existed = QFileInfo::exists(fileName);
    const bool loaded = m_list.LoadFromFile(fileName, keepGoing);
    m_list.Sort();
    m_matchesFile = loaded && existed;
    return loaded;
}

void HistoryStore::SaveList()
{
    if (m_matchesFile)
        return;
    mergeAdded();
    m_list.SaveToFile(m_fileName);
    m_matchesFile = true;
}

int HistoryStore::findRow(QStringView file) const
{
    const QStringView key = TrimBlanks(file);
    if (key.isEmpty() || m_list.IsEmpty())
        return -1;
    if (m_rows.Slots.empty())
        buildRowIndex();
    const size_t hash = keyHash(key);
    for (size_t i = slotOf(hash, m_rows.Mask);; i = (i + 1) & m_rows.Mask) {
        const RowIndex::Slot &slot = m_rows.Slots[i];
        if (slot.Row < 0)
            return -1;
        if (slot.Hash == quint32(hash) && recordKey(m_list[slot.Row]) == key)
            return slot.Row;
    }
}

void HistoryStore::buildRowIndex() const
{
    size_t size = 16;
    while (size < size_t(m_list.Count()) * 2)
        size *= 2;
    m_rows.Slots.assign(size, {});
    m_rows.Mask = size - 1;
    for (int row = 0; row < m_list.Count(); ++row) {
        const QStringView key = recordKey(m_list[row]);
        if (key.isEmpty())
            continue;
        const size_t hash = keyHash(key);
        for (size_t i = slotOf(hash, m_rows.Mask);; i = (i + 1) & m_rows.Mask) {
            RowIndex::Slot &slot = m_rows.Slots[i];
            if (slot.Row < 0) {
                slot = {quint32(hash), row};
                break;
            }
            // A later duplicate: lookups reach the first.
            if (slot.Hash == quint32(hash) && recordKey(m_list[slot.Row]) == key)
                break;
        }
    }
}

bool HistoryStore::AddHistory(const QString &file, const QString &targetDir,
                              const QString &fileSize, const QString &fileDate)
{
    return record(file, targetDir, fileSize, fileDate, false);
}

bool HistoryStore::UpdateHistory(const QString &file, const QString &targetDir,
                                 const QString &fileSize, const QString &fileDate)
{
    return record(file, targetDir, fileSize, fileDate, true);
}

bool HistoryStore::record(const QString &file, const QString &targetDir, const QString &fileSize,
                          const QString &fileDate, bool keepBackupDate)
{
    if (!IsStorablePath(file))
        return false;
    auto tokensWith = [&](const QString &backupDate) {
        return JoinTokens({file, backupDate, targetDir, fileSize, fileDate}, RecordSeparator);
    };
    auto backupDateOf = [&](const QString &line) {
        return keepBackupDate ? TrimBlanks(TokenView(line, 2, RecordSeparator)).toString()
                              : todayText();
    };
    if (const int index = findRow(file); index >= 0) {
        // A file found as it was recorded leaves the record, and so the file, as they are: the
        // common case of a run in which little changed, so it is checked without building the
        // record anew.
        const QString &current = m_list[index];
        const QString today = keepBackupDate ? QString() : todayText();
        const QStringView backupDate =
            keepBackupDate ? TrimBlanks(TokenView(current, 2, RecordSeparator)) : today;
        if (!isRecordOf(current, {file, backupDate, targetDir, fileSize, fileDate})) {
            m_list.SetLine(index, tokensWith(backupDate.toString()));
            m_matchesFile = false;
        }
        return true;
    }
    m_matchesFile = false;
    const auto found = m_added->index.find(QStringView(TrimBlanks(file)));
    if (found != m_added->index.end()) {
        QString &line = m_added->lines[size_t(*found)];
        line = tokensWith(backupDateOf(line));
        return true;
    }
    m_added->lines.push_back(tokensWith(todayText()));
    m_added->index.insert(int(m_added->lines.size() - 1));
    m_list.SetModified();
    return true;
}

bool HistoryStore::AddNewRecord(const QString &line)
{
    const QStringView key = recordKey(line);
    if (findRow(key) >= 0)
        return false;
    if (m_added->index.find(key) != m_added->index.end())
        return false;
    m_added->lines.push_back(line);
    m_added->index.insert(int(m_added->lines.size() - 1));
    m_list.SetModified();
    m_matchesFile = false;
    return true;
}

bool HistoryStore::FindHistory(const QString &file, THistoryEntry &entry) const
{
    if (file.isEmpty())
        return false;
    const QString *line = nullptr;
    if (const int index = findRow(file); index >= 0) {
        line = &m_list[index];
    } else {
        const auto found = m_added->index.find(QStringView(TrimBlanks(file)));
        if (found == m_added->index.end())
            return false;
        line = &m_added->lines[size_t(*found)];
    }
    entry.TargetDir = GetToken(*line, 3, RecordSeparator);
    entry.FileSize = GetToken(*line, 4, RecordSeparator);
    entry.FileDate = GetToken(*line, 5, RecordSeparator);
    if (entry.FileDate.isEmpty())
        entry.FileDate = TrimBlanks(TokenView(*line, 2, RecordSeparator)).toString() +
                         QStringLiteral(" 00:00:00");
    return true;
}

void HistoryStore::CountBackupedList(qint64 &totalCount, qint64 &totalSize) const
{
    totalCount = 0;
    totalSize = 0;
    auto add = [&](const QString &line) {
        ++totalCount;
        totalSize += GetTokenInt(line, 4, RecordSeparator);
    };
    for (const QString &line : m_list.Lines())
        add(line);
    for (const QString &line : m_added->lines)
        add(line);
}

TStrList &HistoryStore::FileList()
{
    mergeAdded();
    // The caller may change the records.
    m_matchesFile = false;
    m_rows = {};
    return m_list;
}

const TStrList &HistoryStore::FileList() const
{
    mergeAdded();
    return m_list;
}

int HistoryStore::Count() const
{
    return m_list.Count() + int(m_added->lines.size());
}

void HistoryStore::mergeAdded() const
{
    if (m_added->lines.empty())
        return;
    std::vector<QString> added = std::move(m_added->lines);
    m_added = std::make_unique<AddedIndex>();
    m_rows = {};
    auto before = [](const QString &a, const QString &b) {
        return CompareAsciiFolded(recordKey(a), recordKey(b)) < 0;
    };
    std::stable_sort(added.begin(), added.end(), before);
    // Rebuild the list through a sorted copy: the merge keeps the loaded records' order.
    QStringList merged;
    merged.reserve(m_list.Count() + qsizetype(added.size()));
    const QStringList &existing = m_list.Lines();
    std::merge(existing.begin(), existing.end(), std::make_move_iterator(added.begin()),
               std::make_move_iterator(added.end()), std::back_inserter(merged), before);
    TStrList rebuilt;
    rebuilt.AssignConfig(m_list);
    for (QString &line : merged)
        rebuilt.Add(std::move(line));
    rebuilt.Sort();
    m_list.Assign(rebuilt);
    m_list.SetModified();
}

QString HistoryStore::todayText() const
{
    // Formatted once a day rather than once per recorded file.
    const QDate today = m_today.isValid() ? m_today : QDate::currentDate();
    if (today != m_todayTextDate) {
        m_todayTextDate = today;
        m_todayText = DateText(today.startOfDay());
    }
    return m_todayText;
}
