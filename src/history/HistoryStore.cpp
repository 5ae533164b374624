/*
 * Holds a backup history as small fixed-size records that point into shared tables of folders,
 * names and target folders, and turns them back into text lines on demand. A loaded or written
 * line is split into values; when these could not reproduce the line exactly, the line itself is
 * kept instead. Lookups go through two hash indexes, one for the sorted list and one for the
 * records added since. Reading by row or saving first merges the two lists, even in const methods,
 * which moves rows and empties both indexes. LoadList must come before SaveList, as it sets the
 * file name.
 */
#include "HistoryStore.h"

#include "core/DateText.h"
#include "core/LineFile.h"
#include "core/Records.h"

#include <QFileInfo>
#include <algorithm>
#include <numeric>

namespace
{

// Stands in TRecord::Folder, where it is the largest possible value and so far beyond the index of
// a real folder.
constexpr quint32 kOddLine = 0xFFFFFFFFu;
// The largest value that fits the 48 bits of TRecord::FileSize: 281474976710655. A larger one
// would lose its high bits when stored.
constexpr quint64 kLargestSize = (quint64(1) << 48) - 1;
// The largest value that fits the 16 bits of TRecord::NameLength.
constexpr qsizetype kLongestName = 0xFFFF;

// FNV-1a over the code units of the key's pieces, folded to 32 bits with the high bits mixed
// in, as FNV's low bits alone spread similar paths poorly. Keys are paths, and two paths that
// differ only in letter case are two files, so nothing is folded.
quint64 addToHash(quint64 hash, QStringView text)
{
    for (QChar c : text)
        hash = (hash ^ c.unicode()) * 1099511628211ull;
    return hash;
}

quint32 finishHash(quint64 hash)
{
    return quint32(((hash ^ (hash >> 29)) * 0x9E3779B97F4A7C15ull) >> 32);
}

// Hashing the head and then the tail gives the same result as hashing the joined text. A path
// looked up in one piece therefore finds a record that is stored as folder and name.
quint32 keyHash(QStringView head, QStringView tail = {})
{
    return finishHash(addToHash(addToHash(1469598103934665603ull, head), tail));
}

bool isDigit(QChar c)
{
    return c >= u'0' && c <= u'9';
}

// The digits of `text` at the positions not listed in `separators` (each with its character) as
// one decimal number: "2013-05-04" is 20130504. False when the text has another form.
bool packDigits(QStringView text, QStringView pattern, quint64 &packed)
{
    // The loop indexes both texts by the same position, so their lengths must agree first.
    if (text.size() != pattern.size())
        return false;
    packed = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (pattern[i] == u'd') {
            if (!isDigit(text[i]))
                return false;
            // Only the form is checked, not the calendar: "2013-99-99" becomes 20139999 and is
            // written back unchanged. The longest pattern has 14 digits, far from overflowing 64
            // bits.
            packed = packed * 10 + (text[i].unicode() - u'0');
        } else if (text[i] != pattern[i]) {
            return false;
        }
    }
    return true;
}

constexpr QStringView kDatePattern = u"dddd-dd-dd";
constexpr QStringView kDateTimePattern = u"dddd-dd-dd dd:dd:dd";

// Writes `packed` back in the form of `pattern` at `out`; returns the end.
char16_t *unpackDigits(quint64 packed, QStringView pattern, char16_t *out)
{
    // Runs from the last position, since the remainder by 10 gives the lowest digit first.
    // Positions left when the number has run out become "0", which restores leading zeros:
    // 20130504 ends in "04", then "05", then "2013".
    for (qsizetype i = pattern.size() - 1; i >= 0; --i) {
        if (pattern[i] == u'd') {
            out[i] = char16_t(u'0' + packed % 10);
            packed /= 10;
        } else {
            out[i] = pattern[i].unicode();
        }
    }
    return out + pattern.size();
}

// A FileSize as this program writes it: a whole number in decimal without leading zeros.
bool parseSize(QStringView text, quint64 &size)
{
    // writeNumber writes no leading zeros, so "007" would come back as "7"; such a value is
    // refused, while a single "0" is accepted. Fifteen digits are as many as kLargestSize has.
    if (text.isEmpty() || text.size() > 15 || (text[0] == u'0' && text.size() > 1))
        return false;
    size = 0;
    for (QChar c : text) {
        if (!isDigit(c))
            return false;
        size = size * 10 + (c.unicode() - u'0');
    }
    // Fifteen digits can still go up to 999999999999999, which is above the limit.
    return size <= kLargestSize;
}

char16_t *writeNumber(quint64 value, char16_t *out)
{
    // Twenty digits are enough for the largest quint64.
    char16_t digits[20];
    int n = 0;
    // Tests after the first digit, so that 0 gives "0" and not an empty text. The digits are
    // collected lowest first and then copied out in reverse.
    do {
        digits[n++] = char16_t(u'0' + value % 10);
        value /= 10;
    } while (value);
    while (n)
        *out++ = digits[--n];
    return out;
}

QString textOf(const char16_t *begin, const char16_t *end)
{
    return QStringView(begin, end).toString();
}

// A stored FileSize and FileDate in the form of their tokens.
QString sizeText(quint64 size)
{
    char16_t buffer[24];
    return textOf(buffer, writeNumber(size, buffer));
}

QString dateTimeText(qint64 packed)
{
    char16_t buffer[24];
    return textOf(buffer, unpackDigits(quint64(packed), kDateTimePattern, buffer));
}

} // namespace

struct HistoryStore::TValues {
    // The values are in the form this program writes; otherwise the record keeps its line.
    bool Own = false;
    // The three views point into the text that was passed to valuesOf. They are valid only as long
    // as that text is, and store() copies what they show.
    QStringView Folder;
    QStringView Name;
    QStringView TargetDir;
    quint32 BackupDate = 0;
    quint64 FileSize = 0;
    qint64 FileDate = 0;
};

HistoryStore::TValues HistoryStore::valuesOf(QStringView file, QStringView backupDate,
                                             QStringView targetDir, QStringView fileSize,
                                             QStringView fileDate)
{
    TValues values;
    quint64 date = 0;
    quint64 time = 0;
    // A key with blanks around it is read trimmed, so only its own line can give it back.
    if (file.isEmpty() || TrimBlanks(file).size() != file.size() ||
        file.contains(RecordSeparator) || targetDir.contains(RecordSeparator) ||
        targetDir.contains(u'\r') || targetDir.contains(u'\n') ||
        !packDigits(backupDate, kDatePattern, date) || !parseSize(fileSize, values.FileSize) ||
        !packDigits(fileDate, kDateTimePattern, time))
        return values;
    // The folder keeps its final slash, so folder and name joined give the path again:
    // "/home/a.txt" splits into "/home/" and "a.txt". Without a slash lastIndexOf gives -1, the
    // name starts at 0 and the folder is empty.
    const qsizetype nameStart = file.lastIndexOf(u'/') + 1;
    if (file.size() - nameStart > kLongestName)
        return values;
    values.Own = true;
    values.Folder = file.first(nameStart);
    values.Name = file.sliced(nameStart);
    values.TargetDir = targetDir;
    values.BackupDate = quint32(date);
    values.FileDate = qint64(time);
    return values;
}

HistoryStore::TValues HistoryStore::valuesOfLine(QStringView line)
{
    QStringView tokens[5];
    qsizetype start = 0;
    for (QStringView &token : tokens) {
        // Each of the five tokens needs a separator behind it, the last one too. A line that lacks
        // one returns default values, whose Own is false, and is then kept as text.
        const qsizetype end = line.indexOf(RecordSeparator, start);
        if (end < 0)
            return {};
        token = line.sliced(start, end - start);
        start = end + 1;
    }
    // Text after the fifth separator could not be written back from the values, so such a line is
    // kept as it is.
    if (start != line.size())
        return {};
    return valuesOf(tokens[0], tokens[1], tokens[2], tokens[3], tokens[4]);
}

// --- shared texts and the key index ---

quint32 HistoryStore::TSharedTexts::Add(QStringView text)
{
    // Records come folder by folder, so the text is mostly the one added last.
    if (!m_texts.empty() && m_texts[m_last] == text)
        return m_last;
    const QString key = text.toString();
    const auto found = m_index.constFind(key);
    if (found != m_index.cend()) {
        m_last = found.value();
    } else {
        // The index handed out is the position in m_texts. Texts are not removed one by one, only
        // all together in Clear, so the indexes held by records stay valid.
        m_last = quint32(m_texts.size());
        m_texts.push_back(key);
        m_index.insert(key, m_last);
    }
    return m_last;
}

void HistoryStore::TSharedTexts::Clear()
{
    m_texts.clear();
    m_index.clear();
    m_last = 0;
}

template <class Matches>
int HistoryStore::TKeyIndex::Find(quint32 hash, const Matches &matches) const
{
    if (m_slots.empty())
        return -1;
    // The table size is a power of two, so masking with size - 1 wraps a position around the end.
    const size_t mask = m_slots.size() - 1;
    // The search ends at the first free slot. There is always one, because Reserve keeps the table
    // at least twice as large as the number of entries.
    for (size_t i = hash & mask;; i = (i + 1) & mask) {
        const TSlot &slot = m_slots[i];
        if (slot.Row < 0)
            return -1;
        // Different keys can share a hash, so the caller's comparison decides; comparing the
        // hashes first spares most of these calls.
        if (slot.Hash == hash && matches(slot.Row))
            return slot.Row;
    }
}

// Does not look for an entry with the same key. The callers search first and insert only what they
// did not find.
void HistoryStore::TKeyIndex::Insert(quint32 hash, int row)
{
    // Must come before the mask is taken, as growing changes the table size and the place of each
    // entry.
    Reserve(m_count + 1);
    const size_t mask = m_slots.size() - 1;
    size_t i = hash & mask;
    while (m_slots[i].Row >= 0)
        i = (i + 1) & mask;
    m_slots[i] = {hash, row};
    ++m_count;
}

void HistoryStore::TKeyIndex::Reserve(size_t count)
{
    // Finds the smallest power of two from 16 up that is at least twice `count`: 8 entries fit in
    // 16 slots, 9 need 32.
    size_t size = 16;
    while (size < count * 2)
        size *= 2;
    if (size <= m_slots.size())
        return;
    std::vector<TSlot> old = std::move(m_slots);
    m_slots.assign(size, {});
    // Insert counts each entry again. Its own call of Reserve returns at once here, because the
    // new table is already large enough for all of them.
    m_count = 0;
    for (const TSlot &slot : old) {
        if (slot.Row >= 0)
            Insert(slot.Hash, slot.Row);
    }
}

void HistoryStore::TKeyIndex::Clear()
{
    m_slots = {};
    m_count = 0;
}

// --- records ---

HistoryStore::HistoryStore() = default;

HistoryStore::~HistoryStore() = default;

// Records hold indexes into the names, folders, target folders and odd lines, and the two row
// indexes hold positions of records, so all of these must be emptied together. The file name and
// m_matchesFile are left to the caller.
void HistoryStore::forget()
{
    m_records = {};
    m_added = {};
    m_rows.Clear();
    m_addedRows.Clear();
    m_names = {};
    m_folders.Clear();
    m_targetDirs.Clear();
    m_oddLines = {};
}

void HistoryStore::store(TRecord &record, const TValues &values, const QString &line, bool fresh)
{
    const bool odd = !fresh && record.Folder == kOddLine;
    if (!values.Own) {
        // A record that already keeps a line gets the new one in the same slot; one that held
        // values moves to a new slot, and its name stays behind unused in m_names.
        if (odd) {
            m_oddLines[record.Name] = line;
        } else {
            record.Folder = kOddLine;
            record.Name = quint32(m_oddLines.size());
            m_oddLines.push_back(line);
        }
        return;
    }
    // An existing record in value form skips this: it was found by its key, so folder and name are
    // already right.
    if (fresh || odd) {
        // The slot is emptied but not removed, since other records refer to later slots by index.
        if (odd)
            m_oddLines[record.Name] = QString();
        record.Folder = m_folders.Add(values.Folder);
        record.Name = quint32(m_names.size());
        record.NameLength = quint64(values.Name.size());
        m_names.insert(m_names.end(), values.Name.utf16(),
                       values.Name.utf16() + values.Name.size());
    }
    record.TargetDir = m_targetDirs.Add(values.TargetDir);
    record.BackupDate = values.BackupDate;
    record.FileSize = values.FileSize;
    record.FileDate = values.FileDate;
}

// Tells whether writing would change anything. A record that would switch between values and a
// kept line counts as different.
bool HistoryStore::holds(const TRecord &record, const TValues &values, const QString &line) const
{
    if (record.Folder == kOddLine)
        return !values.Own && m_oddLines[record.Name] == line;
    // The key is the same, so folder and name are.
    return values.Own && record.BackupDate == values.BackupDate &&
           record.FileSize == values.FileSize && record.FileDate == values.FileDate &&
           m_targetDirs[record.TargetDir] == values.TargetDir;
}

// The views point into m_oddLines, m_folders or m_names. Adding a record can move these buffers,
// so a key must not be kept across a store().
HistoryStore::TKey HistoryStore::keyOf(const TRecord &record) const
{
    if (record.Folder == kOddLine)
        return {TrimBlanks(TokenView(m_oddLines[record.Name], 1, RecordSeparator)), {}};
    return {m_folders[record.Folder],
            QStringView(m_names.data() + record.Name, qsizetype(record.NameLength))};
}

// The two keys may be split at different places. For "/a/b.txt" in one piece against "/a/" and
// "b.txt", the first round compares 3 characters and the second the remaining 5.
int HistoryStore::compareKeys(const TKey &a, const TKey &b, bool exact)
{
    // Piece by piece over the joined texts, without joining them.
    QStringView pa = a.Head, pb = b.Head;
    bool aOnTail = false, bOnTail = false;
    for (;;) {
        if (pa.isEmpty() && !aOnTail) {
            pa = a.Tail;
            aOnTail = true;
        }
        if (pb.isEmpty() && !bOnTail) {
            pb = b.Tail;
            bOnTail = true;
        }
        // Reached when at least one key is used up. If both are, they are equal; otherwise the
        // shorter one sorts first, as "/a" before "/ab".
        if (pa.isEmpty() || pb.isEmpty())
            return pa.isEmpty() == pb.isEmpty() ? 0 : pa.isEmpty() ? -1 : 1;
        const qsizetype n = std::min(pa.size(), pb.size());
        const int c = exact ? CompareOrdinal(pa.first(n), pb.first(n))
                            : CompareAsciiFolded(pa.first(n), pb.first(n));
        if (c != 0)
            return c;
        pa = pa.sliced(n);
        pb = pb.sliced(n);
    }
}

// Passes the line on in pieces, so that SaveList can write it without building a string while Line
// joins the same pieces. The buffer is refilled between calls, so `write` must use up each view
// before it returns.
template <class Write> void HistoryStore::writeLine(const TRecord &record, const Write &write) const
{
    if (record.Folder == kOddLine) {
        write(m_oddLines[record.Name]);
        return;
    }
    const TKey key = keyOf(record);
    write(key.Head);
    write(key.Tail);
    // The longest piece built here is the last one: three separators, a size of up to 15 digits
    // and a date with time of 19 characters, 37 in all.
    char16_t buffer[64];
    char16_t *end = buffer;
    *end++ = RecordSeparator.unicode();
    end = unpackDigits(record.BackupDate, kDatePattern, end);
    *end++ = RecordSeparator.unicode();
    write(QStringView(buffer, end));
    write(m_targetDirs[record.TargetDir]);
    end = buffer;
    *end++ = RecordSeparator.unicode();
    end = writeNumber(record.FileSize, end);
    *end++ = RecordSeparator.unicode();
    end = unpackDigits(quint64(record.FileDate), kDateTimePattern, end);
    *end++ = RecordSeparator.unicode();
    write(QStringView(buffer, end));
}

QString HistoryStore::backupDateText(const TRecord &record) const
{
    if (record.Folder == kOddLine)
        return TrimBlanks(TokenView(m_oddLines[record.Name], 2, RecordSeparator)).toString();
    char16_t buffer[16];
    return textOf(buffer, unpackDigits(record.BackupDate, kDatePattern, buffer));
}

// Merges first, so that a row counts over all records, added ones included. The row is not checked
// and must be from 0 to Count() - 1. The reference holds only until the list changes.
const HistoryStore::TRecord &HistoryStore::at(int row) const
{
    mergeAdded();
    return m_records[size_t(row)];
}

// --- loading and saving ---

bool HistoryStore::LoadList(const QString &fileName, const std::function<bool()> &keepGoing)
{
    m_fileName = fileName;
    forget();
    const bool existed = QFileInfo::exists(fileName);
    bool loaded = false;
    try {
        loaded = ReadLineFile(
            fileName,
            [this](QStringView line) {
                const TValues values = valuesOfLine(line);
                TRecord record;
                store(record, values, values.Own ? QString() : line.toString(), true);
                m_records.push_back(record);
            },
            keepGoing);
    } catch (...) {
        // Drops the records read before the failure, so that no partial history remains in memory.
        forget();
        throw;
    }
    if (!loaded)
        forget();
    sortRecords();
    // A file that did not exist does not count as matching, so the next SaveList creates it even
    // when there are no records.
    m_matchesFile = loaded && existed;
    return loaded;
}

void HistoryStore::sortRecords()
{
    // Files the program wrote are already in order: one pass over them is all a load needs.
    const auto unordered = std::adjacent_find(
        m_records.begin(), m_records.end(),
        [this](const TRecord &a, const TRecord &b) { return compareKeys(keyOf(a), keyOf(b)) > 0; });
    if (unordered == m_records.end())
        return;
    // Equal keys keep their order, so duplicates stay in file order.
    std::vector<quint32> order(m_records.size());
    // Sorts positions instead of records, so that each move costs four bytes rather than a whole
    // record.
    std::iota(order.begin(), order.end(), 0u);
    std::stable_sort(order.begin(), order.end(), [this](quint32 a, quint32 b) {
        return compareKeys(keyOf(m_records[a]), keyOf(m_records[b])) < 0;
    });
    std::vector<TRecord> sorted;
    sorted.reserve(m_records.size());
    for (const quint32 i : order)
        sorted.push_back(m_records[i]);
    m_records = std::move(sorted);
}

void HistoryStore::SaveList()
{
    if (m_matchesFile)
        return;
    // The added records must be in the sorted list by now, as only m_records is written.
    mergeAdded();
    SaveDataFile(m_fileName, [this](const TByteSink &sink) {
        TLineWriter writer(sink);
        for (const TRecord &record : m_records) {
            bool written = true;
            // After a failed Append the remaining pieces of the line are skipped, and the check
            // below ends the write with false.
            writeLine(record, [&](QStringView text) { written = written && writer.Append(text); });
            if (!written || !writer.EndLine())
                return false;
        }
        return writer.Finish();
    });
    // Reached only when SaveDataFile did not throw, so a failed save is tried again on the next
    // call.
    m_matchesFile = true;
}

void HistoryStore::mergeAdded() const
{
    if (m_added.empty())
        return;
    // Both indexes hold positions that the merge changes. findRow rebuilds m_rows when it is next
    // needed; m_addedRows fills again with new additions.
    m_addedRows.Clear();
    m_rows.Clear();
    // Sorted through their positions, in the order they came for equal keys, then moved into
    // that order in place: a run that found a million new files needs no second list of them.
    std::vector<quint32> order(m_added.size());
    std::iota(order.begin(), order.end(), 0u);
    std::sort(order.begin(), order.end(), [this](quint32 a, quint32 b) {
        const int c = compareKeys(keyOf(m_added[a]), keyOf(m_added[b]));
        return c < 0 || (c == 0 && a < b);
    });
    // order[to] names the record that belongs at `to`, and each cycle of moves is followed once.
    // With C, A, B and order 1, 2, 0, C is set aside, A moves to 0, B to 1, and C is put at 2.
    for (size_t start = 0; start < order.size(); ++start) {
        const TRecord first = m_added[start];
        size_t to = start;
        while (order[to] != to) {
            const size_t from = order[to];
            // Marks the place as done, so that a later start within the same cycle has nothing
            // left to move.
            order[to] = quint32(to);
            m_added[to] = from == start ? first : m_added[from];
            to = from;
        }
    }
    order = {};
    if (m_records.empty()) {
        m_records = std::move(m_added);
        m_added = {};
        return;
    }
    // Merged from the back into the grown list; a loaded record comes before an added one with
    // an equal key.
    size_t loaded = m_records.size();
    size_t added = m_added.size();
    m_records.resize(loaded + added);
    // Filling from the back never overwrites a loaded record that is still to be read. With a, c
    // loaded and b added, c moves to place 2 and b goes to place 1. The loop then ends, as the
    // loaded records left over are already in place.
    for (size_t to = m_records.size(); added > 0;) {
        if (loaded > 0 && compareKeys(keyOf(m_added[added - 1]), keyOf(m_records[loaded - 1])) < 0)
            m_records[--to] = m_records[--loaded];
        else
            m_records[--to] = m_added[--added];
    }
    m_added = {};
}

// --- lookups and writes ---

int HistoryStore::findRow(QStringView file) const
{
    // Keys are stored trimmed, so the path asked for must be trimmed too.
    const QStringView key = TrimBlanks(file);
    if (key.isEmpty() || m_records.empty())
        return -1;
    // The index is empty after a load, a merge or a deletion and is built on the first lookup, so
    // callers that only read rows do not pay for it.
    if (m_rows.IsEmpty())
        buildRowIndex();
    return m_rows.Find(keyHash(key), [&](int row) {
        return compareKeys(keyOf(m_records[size_t(row)]), {key, {}}, true) == 0;
    });
}

// The counterpart of findRow for records not merged yet. Neither search covers the other's list,
// so a caller needs both to know that a path is new.
int HistoryStore::findAdded(QStringView file) const
{
    const QStringView key = TrimBlanks(file);
    return m_addedRows.Find(keyHash(key), [&](int row) {
        return compareKeys(keyOf(m_added[size_t(row)]), {key, {}}, true) == 0;
    });
}

void HistoryStore::buildRowIndex() const
{
    // Makes room for all rows at once, so that the table does not grow and get refilled on the
    // way.
    m_rows.Reserve(m_records.size());
    for (size_t row = 0; row < m_records.size(); ++row) {
        const TKey key = keyOf(m_records[row]);
        // findRow answers -1 for an empty key without searching, so such a record needs no entry.
        if (key.Head.isEmpty() && key.Tail.isEmpty())
            continue;
        const quint32 hash = keyHash(key.Head, key.Tail);
        // A later duplicate: lookups reach the first.
        const bool known = m_rows.Find(hash, [&](int other) {
            return compareKeys(keyOf(m_records[size_t(other)]), key, true) == 0;
        }) >= 0;
        if (!known)
            m_rows.Insert(hash, int(row));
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
    TRecord *current = nullptr;
    // A record found in either list can be rewritten in place: its key stays the same, so its
    // sorted position and its index entry remain right. The pointer stays valid because records
    // are added only when none was found.
    if (const int row = findRow(file); row >= 0) {
        current = &m_records[size_t(row)];
    } else if (const int added = findAdded(file); added >= 0) {
        current = &m_added[size_t(added)];
    }
    // For a record dated 2013-05-01, UpdateHistory keeps that date while AddHistory replaces it
    // with today's. A path not yet recorded gets today's in both cases.
    const QString backupDate = keepBackupDate && current ? backupDateText(*current) : todayText();
    const TValues values = valuesOf(file, backupDate, targetDir, fileSize, fileDate);
    const QString line =
        values.Own ? QString()
                   : JoinTokens({file, backupDate, targetDir, fileSize, fileDate}, RecordSeparator);
    if (current) {
        // A file found as it was recorded leaves the record, and so the file, as they are: the
        // common case of a run in which little changed.
        if (!holds(*current, values, line)) {
            store(*current, values, line, false);
            m_matchesFile = false;
        }
        return true;
    }
    TRecord added;
    store(added, values, line, true);
    m_added.push_back(added);
    // The hash must be that of the trimmed path, as findAdded computes it, and the row is the
    // position in m_added, not in the sorted list.
    m_addedRows.Insert(keyHash(TrimBlanks(file)), int(m_added.size() - 1));
    m_matchesFile = false;
    return true;
}

bool HistoryStore::AddNewRecord(const QString &line)
{
    const QStringView key = TrimBlanks(TokenView(line, 1, RecordSeparator));
    // Both lists are searched before anything is stored, so a refused line leaves the history and
    // m_matchesFile untouched.
    if (findRow(key) >= 0 || findAdded(key) >= 0)
        return false;
    const TValues values = valuesOfLine(line);
    TRecord added;
    store(added, values, values.Own ? QString() : line, true);
    m_added.push_back(added);
    m_addedRows.Insert(keyHash(key), int(m_added.size() - 1));
    m_matchesFile = false;
    return true;
}

bool HistoryStore::FindHistory(const QString &file, THistoryEntry &entry) const
{
    if (file.isEmpty())
        return false;
    const TRecord *found = nullptr;
    // Searches the two lists separately instead of merging, so that a run that alternates lookups
    // and additions does not pay for a merge each time.
    if (const int row = findRow(file); row >= 0)
        found = &m_records[size_t(row)];
    else if (const int added = findAdded(file); added >= 0)
        found = &m_added[size_t(added)];
    else
        return false;
    if (found->Folder != kOddLine) {
        entry.TargetDir = m_targetDirs[found->TargetDir];
        entry.FileSize = sizeText(found->FileSize);
        entry.FileDate = dateTimeText(found->FileDate);
        return true;
    }
    const QString &line = m_oddLines[found->Name];
    entry.TargetDir = GetToken(line, 3, RecordSeparator);
    entry.FileSize = GetToken(line, 4, RecordSeparator);
    entry.FileDate = GetToken(line, 5, RecordSeparator);
    if (entry.FileDate.isEmpty())
        entry.FileDate = TrimBlanks(TokenView(line, 2, RecordSeparator)).toString() +
                         QStringLiteral(" 00:00:00");
    return true;
}

void HistoryStore::CountBackupedList(qint64 &totalCount, qint64 &totalSize) const
{
    totalCount = 0;
    totalSize = 0;
    // The order does not matter for a sum, so both lists are read as they are, without a merge.
    for (const std::vector<TRecord> *records : {&m_records, &m_added}) {
        for (const TRecord &record : *records) {
            ++totalCount;
            totalSize += record.Folder == kOddLine
                             ? GetTokenInt(m_oddLines[record.Name], 4, RecordSeparator)
                             : qint64(record.FileSize);
        }
    }
}

// --- rows ---

int HistoryStore::Count() const
{
    // Merging moves records but adds or drops none, so the sum is right before and after it.
    return int(m_records.size() + m_added.size());
}

QString HistoryStore::Line(int row) const
{
    const TRecord &record = at(row);
    if (record.Folder == kOddLine)
        return m_oddLines[record.Name];
    QString line;
    writeLine(record, [&line](QStringView text) { line += text; });
    return line;
}

THistoryRecord HistoryStore::Record(int row) const
{
    const TRecord &record = at(row);
    if (record.Folder == kOddLine) {
        const QString &line = m_oddLines[record.Name];
        return {GetToken(line, 1, RecordSeparator), GetToken(line, 2, RecordSeparator),
                GetToken(line, 3, RecordSeparator), GetToken(line, 4, RecordSeparator),
                GetToken(line, 5, RecordSeparator)};
    }
    THistoryRecord fields;
    fields.File = File(row);
    fields.BackupDate = backupDateText(record);
    fields.TargetDir = m_targetDirs[record.TargetDir];
    fields.FileSize = sizeText(record.FileSize);
    fields.FileDate = dateTimeText(record.FileDate);
    return fields;
}

QString HistoryStore::File(int row) const
{
    QString file;
    FileInto(row, file);
    return file;
}

void HistoryStore::FileInto(int row, QString &file) const
{
    const TRecord &record = at(row);
    if (record.Folder == kOddLine) {
        file = GetToken(m_oddLines[record.Name], 1, RecordSeparator);
        return;
    }
    const TKey key = keyOf(record);
    // resize(0) keeps the string's buffer for the next row, while clear() would give it up.
    file.resize(0);
    file += key.Head;
    file += key.Tail;
}

void HistoryStore::Delete(int row)
{
    // This call also merges, so m_added and its index are empty afterwards and only m_rows has to
    // be cleared below.
    const TRecord &record = at(row);
    // Frees the text but keeps the slot, as removing it would shift the indexes held by other
    // records.
    if (record.Folder == kOddLine)
        m_oddLines[record.Name] = QString();
    // Later rows move down by one: after row 3 is deleted, the former row 4 is row 3. A caller
    // that deletes several rows must allow for this, for example by going from the last to the
    // first.
    m_records.erase(m_records.begin() + row);
    m_rows.Clear();
    m_matchesFile = false;
}

void HistoryStore::Clear()
{
    forget();
    // The file name is kept, so the next SaveList writes the emptied history over the old file.
    m_matchesFile = false;
}

QString HistoryStore::todayText() const
{
    // Formatted once a day rather than once per recorded file.
    const QDate today = m_today.isValid() ? m_today : QDate::currentDate();
    // The stored date starts out invalid and so differs from the first day asked for. Comparing
    // dates also renews the text when a run passes midnight or SetToday changes the day.
    if (today != m_todayTextDate) {
        m_todayTextDate = today;
        m_todayText = DateText(today.startOfDay());
    }
    return m_todayText;
}
