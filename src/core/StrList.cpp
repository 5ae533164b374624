/*
 * Keeps token lines in order, finds them by key and moves them to and from files. Every search and
 * sort takes its order from the same settings: a search passes its key through prepareKey once and
 * then compares lines with compareToKey, while Sort extracts a key from each line where it can.
 * The Sorted flag chooses between bisection and a linear scan, and it is not cleared when a
 * setting that affects the order changes, so such a change needs a new Sort. Loading goes through
 * Add, so the skip rules and the Sorted flag act on files too.
 */
#include "StrList.h"

#include "LineFile.h"

#include <algorithm>
#include <cstring>
#include <functional>
#include <vector>

// Does not look at the Sorted flag: on lines out of order the bisection still ends, but its answer
// means nothing.
bool TStrList::Find(QStringView s, int &index) const
{
    const QStringView key = prepareKey(s);
    index = lowerBound(key, 0, Count());
    return index < Count() && compareToKey(m_lines[index], key) == 0;
}

// Among equal lines the search keeps moving left. With lines A, B, B and key B, mid 1 is equal, so
// high becomes 1; mid 0 is less, so low becomes 1, the first B. Returns `high` when every line
// orders before the key, so callers must check the index before reading the line.
int TStrList::lowerBound(QStringView preparedKey, int low, int high) const
{
    while (low < high) {
        const int mid = low + (high - low) / 2;
        if (compareToKey(m_lines[mid], preparedKey) < 0)
            low = mid + 1;
        else
            high = mid;
    }
    return low;
}

void TStrList::Assign(const TStrList &source)
{
    if (&source == this)
        return;
    *this = source;
}

// Sorted stays as it was although the order rules may now differ, so a sorted list that holds
// lines must be sorted again before it is searched.
void TStrList::AssignConfig(const TStrList &source)
{
    if (&source == this)
        return;
    SortOrder = source.SortOrder;
    TokenSplitChar = source.TokenSplitChar;
    TokenSortPos = source.TokenSortPos;
    m_tokenNames = source.m_tokenNames;
    CustomSortProc = source.CustomSortProc;
    TokenSortAsInt = source.TokenSortAsInt;
    SkipBlankLines = source.SkipBlankLines;
    SkipCommentLines = source.SkipCommentLines;
    CharOfComment = source.CharOfComment;
    PrefixLen = source.PrefixLen;
    Encryptor = source.Encryptor;
    Decryptor = source.Decryptor;
    m_modified = source.m_modified;
}

void TStrList::SetTokenNames(const QStringList &names)
{
    // The header is split again with the current TokenSplitChar on every lookup, so the separator
    // must be set before the names.
    m_tokenNames = JoinTokens(names, TokenSplitChar);
    m_modified = true;
}

int TStrList::TokenNamesIndex(const QString &name) const
{
    return TokenIndex(m_tokenNames, name, TokenSplitChar, false);
}

QString TStrList::TokenSortKey() const
{
    return GetToken(m_tokenNames, TokenSortPos, TokenSplitChar);
}

// The result is a view into `line` and lives no longer than it. Blanks go before the prefix is
// cut, so they do not use up its length. Integers are not cut, because their length decides their
// order.
QStringView TStrList::lineSortToken(QStringView line) const
{
    QStringView token = TrimBlanks(TokenView(line, TokenSortPos, TokenSplitChar));
    if (!TokenSortAsInt && PrefixLen > 0)
        token = token.left(PrefixLen);
    return token;
}

QStringView TStrList::searchKeyToken(QStringView key) const
{
    // A search key may be a bare value as well as a whole line.
    if (TokenCount(key, TokenSplitChar) > 1)
        key = TokenView(key, TokenSortPos, TokenSplitChar);
    return TrimBlanks(key);
}

// "9" orders before "10" because it is shorter; "10" and "12" have equal length and are compared
// character by character.
int TStrList::compareSortTokens(QStringView lineToken, QStringView keyToken) const
{
    // As integers: non-negative decimals without leading zeros order by length first.
    if (TokenSortAsInt) {
        if (lineToken.size() != keyToken.size())
            return lineToken.size() < keyToken.size() ? -1 : 1;
        return CompareOrdinal(lineToken, keyToken);
    }
    return CompareText(lineToken, keyToken, CaseSensitive);
}

// Its address also serves as a mark: prepareKey, compareToKey and sortByKeys test for it to take
// the token path without calling it.
int TStrList::TokenSortCompare(const TStrList &list, QStringView s1, QStringView s2)
{
    return list.compareSortTokens(list.lineSortToken(s1), list.searchKeyToken(s2));
}

// The prepared key may be a view into the caller's text, which must stay alive until the search is
// over.
QStringView TStrList::prepareKey(QStringView key) const
{
    return CustomSortProc == &TokenSortCompare ? searchKeyToken(key) : key;
}

// PrefixLen shortens only the line, never the key, so a prefix search must pass a key of just that
// length. A descending list flips the sign here, which lets the same bisection serve both
// directions.
int TStrList::compareToKey(QStringView line, QStringView preparedKey) const
{
    int result;
    if (CustomSortProc == &TokenSortCompare)
        result = compareSortTokens(lineSortToken(line), preparedKey);
    else if (CustomSortProc)
        result = CustomSortProc(*this, line, preparedKey);
    else
        result =
            CompareText(PrefixLen > 0 ? line.left(PrefixLen) : line, preparedKey, CaseSensitive);
    return SortOrder == soDescending ? -result : result;
}

int TStrList::CompareStrings(QStringView s1, QStringView s2) const
{
    return compareToKey(s1, prepareKey(s2));
}

// Lines of the same length count as equal, so under this order a search finds a line by its
// length, whatever its text.
int TStrList::LengthSortCompare(const TStrList &, QStringView s1, QStringView s2)
{
    if (s1.size() == s2.size())
        return 0;
    return s1.size() < s2.size() ? -1 : 1;
}

int TStrList::Add(const QString &s)
{
    if (SkipBlankLines && TrimBlanks(s).isEmpty())
        return -1;
    // Tested on the untrimmed line: a comment mark after leading blanks does not count.
    if (SkipCommentLines && s.startsWith(CharOfComment))
        return -1;
    int index = Count();
    // Only the position matters here, so the result of Find is ignored; it sets index whether or
    // not an equal line exists.
    if (m_sorted)
        Find(s, index);
    m_lines.insert(index, s);
    m_modified = true;
    return index;
}

// Under the token sort this replaces the line with the same sort token, so the new line fits the
// same place. The skip rules of Add do not apply, and an empty s is never found, so it is always
// inserted.
int TStrList::Update(const QString &s)
{
    int index = -1;
    if (Seek(s, index)) {
        m_lines[index] = s;
    } else {
        index = CheckPos(s);
        m_lines.insert(index, s);
    }
    m_modified = true;
    return index;
}

// A negative index appends as well. The position is not checked against the sort order, so in a
// sorted list the caller must keep it.
int TStrList::Update(int index, const QString &s)
{
    if (index >= 0 && index < Count()) {
        m_lines[index] = s;
    } else {
        index = Count();
        m_lines.append(s);
    }
    m_modified = true;
    return index;
}

// After a miss in a sorted list, index is the insertion place and not -1, so callers must go by
// the returned bool.
bool TStrList::Seek(QStringView s, int &index) const
{
    index = -1;
    if (IsEmpty() || s.isEmpty())
        return false;
    if (m_sorted)
        return Find(s, index);
    index = Locate(s, false);
    return index >= 0;
}

int TStrList::Locate(QStringView s, bool backward) const
{
    if (backward) {
        for (int i = Count() - 1; i >= 0; --i)
            if (CompareStrings(m_lines[i], s) == 0)
                return i;
    } else {
        for (int i = 0; i < Count(); ++i)
            if (CompareStrings(m_lines[i], s) == 0)
                return i;
    }
    return -1;
}

int TStrList::CheckPos(QStringView s) const
{
    if (IsEmpty())
        return 0;
    if (!m_sorted)
        return Count();
    int index;
    Find(s, index);
    return index;
}

// The range counts only in a sorted list; an unsorted one is scanned from its first line to its
// last.
bool TStrList::SeekFirst(QStringView s, int &index, int rangeL, int rangeR) const
{
    index = -1;
    if (IsEmpty() || s.isEmpty())
        return false;
    if (!m_sorted) {
        index = Locate(s, false);
        return index >= 0;
    }
    const int last = (rangeR < 0 || rangeR >= Count()) ? Count() - 1 : rangeR;
    const QStringView key = prepareKey(s);
    // lowerBound excludes its upper end, hence last + 1. When rangeL lies beyond last, index comes
    // back as rangeL and the next test makes the result false.
    index = lowerBound(key, std::max(rangeL, 0), last + 1);
    return index <= last && compareToKey(m_lines[index], key) == 0;
}

// A list sorted by whole keys is also in order by their prefixes, so bisection still works: in AA,
// ABC, ABD the key "AB" gives index 1. With TokenSortAsInt the prefix is ignored and only a whole
// number matches. PrefixLen is -1 after the call.
bool TStrList::SeekPrefix(QStringView s, int &index, int rangeL, int rangeR)
{
    PrefixLen = int(s.size());
    const bool found = SeekFirst(s, index, rangeL, rangeR);
    PrefixLen = -1;
    return found;
}

bool TStrList::IsExistPrefix(QStringView s)
{
    int index;
    return SeekPrefix(s, index);
}

void TStrList::Sort()
{
    m_sorted = false;
    if (!IsEmpty())
        sortByKeys();
    m_sorted = true;
    m_modified = true;
}

void TStrList::sortByKeys()
{
    // The token and default comparisons order lines by one key each (the trimmed sort token, or
    // the line itself), so every key is taken once instead of once per comparison. Equal lines
    // keep their order, so duplicates stay in file order.
    const bool byToken = CustomSortProc == &TokenSortCompare;
    // Another custom comparison may look at the whole line, so no key can be taken out for it
    // beforehand.
    if (CustomSortProc && !byToken) {
        std::stable_sort(
            m_lines.begin(), m_lines.end(),
            [this](const QString &a, const QString &b) { return CompareStrings(a, b) < 0; });
        return;
    }
    struct Keyed {
        QStringView key;
        int index;
    };
    // Both sides are lines here, so both are cut to PrefixLen, unlike in a search.
    auto keyOf = [=, this](QStringView line) {
        return byToken ? lineSortToken(line) : line.left(PrefixLen > 0 ? PrefixLen : line.size());
    };
    const bool descending = SortOrder == soDescending;
    // Equal keys give false in both directions; the stable sort needs this to keep them in their
    // old order.
    auto keyBefore = [=, this](QStringView a, QStringView b) {
        const int c = byToken ? compareSortTokens(a, b) : CompareText(a, b, CaseSensitive);
        return descending ? c > 0 : c < 0;
    };
    // Files the program wrote are already in order; one pass over them, with nothing allocated
    // (a history of a million lines would need 24 MB for the keys), is all a load needs.
    QStringView previous = keyOf(m_lines[0]);
    // For A, C, B the pass stops at index 2, because B orders before C, and the full sort follows.
    // If it reaches Count, the lines stay untouched.
    int unordered = 1;
    for (; unordered < Count(); ++unordered) {
        const QStringView key = keyOf(m_lines[unordered]);
        if (keyBefore(key, previous))
            break;
        previous = key;
    }
    if (unordered == Count())
        return;
    // The keys are views into the strings of m_lines, so the lines must not change until the sort
    // is done.
    std::vector<Keyed> keyed;
    keyed.reserve(m_lines.size());
    for (int i = 0; i < Count(); ++i)
        keyed.push_back({keyOf(m_lines[i]), i});
    std::stable_sort(keyed.begin(), keyed.end(),
                     [&](const Keyed &a, const Keyed &b) { return keyBefore(a.key, b.key); });
    // The keys are no longer read, so the strings can be moved out; each index occurs once, so no
    // line is taken twice.
    QStringList sorted;
    sorted.reserve(m_lines.size());
    for (const Keyed &k : keyed)
        sorted.append(std::move(m_lines[k.index]));
    m_lines = std::move(sorted);
}

QString TStrList::GetTokenStr(int index, int tokenPos) const
{
    return GetToken(m_lines[index], tokenPos, TokenSplitChar);
}

// A name missing from the header becomes position 0, which is passed on unchecked. As in the other
// token methods, the line index must be valid.
QString TStrList::GetTokenStr(int index, const QString &tokenName) const
{
    return GetToken(m_lines[index], TokenNamesIndex(tokenName), TokenSplitChar);
}

qint64 TStrList::GetTokenAsInt(int index, int tokenPos) const
{
    return GetTokenInt(m_lines[index], tokenPos, TokenSplitChar);
}

qint64 TStrList::GetTokenAsInt(int index, const QString &tokenName) const
{
    return GetTokenInt(m_lines[index], TokenNamesIndex(tokenName), TokenSplitChar);
}

bool TStrList::GetTokenAsBoolean(int index, int tokenPos) const
{
    return GetTokenBool(m_lines[index], tokenPos, TokenSplitChar);
}

bool TStrList::GetTokenAsBoolean(int index, const QString &tokenName) const
{
    return GetTokenBool(m_lines[index], TokenNamesIndex(tokenName), TokenSplitChar);
}

void TStrList::UpdateTokenData(int index, int tokenPos, const TokenValue &value)
{
    m_lines[index] = SetToken(m_lines[index], tokenPos, value.text(), TokenSplitChar);
    m_modified = true;
}

void TStrList::UpdateTokenData(int index, const QString &tokenName, const TokenValue &value)
{
    UpdateTokenData(index, TokenNamesIndex(tokenName), value);
}

// An empty or unknown key changes nothing and leaves the modified flag alone.
void TStrList::UpdateTokenData(const QString &tokenKey, const QString &tokenName,
                               const TokenValue &value)
{
    int index;
    if (Seek(tokenKey, index))
        UpdateTokenData(index, tokenName, value);
}

// The line is not moved, so in a sorted list the new tokens must keep its place in the order; the
// same holds for SetLine.
void TStrList::SetTokens(int index, const QStringList &tokens)
{
    m_lines[index] = JoinTokens(tokens, TokenSplitChar);
    m_modified = true;
}

void TStrList::SetLine(int index, QString line)
{
    m_lines[index] = std::move(line);
    m_modified = true;
}

// Passing through Add means the skip rules can refuse the line with -1 and a sorted list chooses
// its place.
int TStrList::AddTokens(const QStringList &tokens)
{
    return Add(JoinTokens(tokens, TokenSplitChar));
}

int TStrList::AddTokenValues(const QList<TokenValue> &values)
{
    return Add(JoinTokenValues(values, TokenSplitChar));
}

bool TStrList::writeImage(const TByteSink &sink) const
{
    TLineWriter writer(sink);
    for (const QString &line : m_lines) {
        if (!writer.Append(line) || !writer.EndLine())
            return false;
    }
    return writer.Finish();
}

QByteArray TStrList::FileImage() const
{
    QByteArray image;
    // This sink accepts every slice, so the result of writeImage is not needed.
    writeImage([&image](QByteArrayView bytes) {
        image.append(bytes);
        return true;
    });
    return image;
}

// The modified flag is not reset by a save; the caller does that. Without an Encryptor the image
// goes out in slices, but an Encryptor needs it whole in memory.
void TStrList::SaveToFile(const QString &fileName) const
{
    SaveDataFile(fileName, [this](const TByteSink &sink) {
        if (!Encryptor)
            return writeImage(sink);
        QByteArray encrypted;
        Encryptor(*this, FileImage(), encrypted);
        return sink(encrypted);
    });
}

// If Sorted is still set, each line is inserted before its equals, so duplicates end up in reverse
// file order. Loading unsorted and calling Sort afterwards keeps file order and avoids an
// insertion search per line.
bool TStrList::LoadFromFile(const QString &fileName, const std::function<bool()> &keepGoing)
{
    Clear();
    std::function<QByteArray(const QByteArray &)> decode;
    if (Decryptor) {
        decode = [this](const QByteArray &raw) {
            QByteArray plain;
            Decryptor(*this, raw, plain);
            return plain;
        };
    }
    qint64 total = 0;
    try {
        if (!ReadLineFile(
                fileName, [this](QStringView line) { Add(line.toString()); }, keepGoing, decode,
                &total)) {
            Clear();
            return false;
        }
    } catch (...) {
        // Lines added before the failure are dropped, so the caller never sees half a file.
        Clear();
        throw;
    }
    // A list just loaded therefore counts as modified; a caller that tracks edits must call
    // ResetModified after the load.
    if (total > 0)
        m_modified = true;
    return true;
}
