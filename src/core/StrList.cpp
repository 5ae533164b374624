#include "StrList.h"

#include "FileError.h"

#include <QFile>
#include <QSaveFile>
#include <algorithm>
#include <vector>

namespace
{

// Reading in slices keeps the peak memory of a large load close to the size of the lines alone.
constexpr qint64 kReadChunk = 4 * 1024 * 1024;

bool hasByteOrderMark(QByteArrayView bytes)
{
    return bytes.size() >= 2 && uchar(bytes[0]) == 0xFF && uchar(bytes[1]) == 0xFE;
}

// UTF-16LE code units of `bytes` (an odd last byte is left out).
QString decodeUtf16(QByteArrayView bytes)
{
    const qsizetype units = bytes.size() / 2;
    QString text(units, Qt::Uninitialized);
    char16_t *out = reinterpret_cast<char16_t *>(text.data());
    const uchar *in = reinterpret_cast<const uchar *>(bytes.data());
    for (qsizetype i = 0; i < units; ++i)
        out[i] = char16_t(in[2 * i] | (in[2 * i + 1] << 8));
    return text;
}

} // namespace

bool TStrList::Find(QStringView s, int &index) const
{
    // Lower bound: the first line that does not order before s.
    int low = 0;
    int high = Count();
    while (low < high) {
        const int mid = low + (high - low) / 2;
        if (CompareStrings(m_lines[mid], s) < 0)
            low = mid + 1;
        else
            high = mid;
    }
    index = low;
    return low < Count() && CompareStrings(m_lines[low], s) == 0;
}

void TStrList::Assign(const TStrList &source)
{
    if (&source == this)
        return;
    *this = source;
}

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

int TStrList::CompareStrings(QStringView s1, QStringView s2) const
{
    int result;
    if (CustomSortProc) {
        result = CustomSortProc(*this, s1, s2);
    } else {
        if (PrefixLen > 0)
            s1 = s1.left(PrefixLen);
        result = CompareText(s1, s2, CaseSensitive);
    }
    return SortOrder == soDescending ? -result : result;
}

int TStrList::TokenSortCompare(const TStrList &list, QStringView s1, QStringView s2)
{
    const QChar sep = list.TokenSplitChar;
    QStringView t1 = TrimBlanks(TokenView(s1, list.TokenSortPos, sep));
    // A search key may be a bare value as well as a whole line.
    QStringView t2 = TokenCount(s2, sep) > 1 ? TokenView(s2, list.TokenSortPos, sep) : s2;
    t2 = TrimBlanks(t2);
    if (list.TokenSortAsInt) {
        if (t1.size() != t2.size())
            return t1.size() < t2.size() ? -1 : 1;
        return CompareOrdinal(t1, t2);
    }
    if (list.PrefixLen > 0)
        t1 = t1.left(list.PrefixLen);
    return CompareText(t1, t2, list.CaseSensitive);
}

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
    if (SkipCommentLines && s.startsWith(CharOfComment))
        return -1;
    int index = Count();
    if (m_sorted)
        Find(s, index);
    m_lines.insert(index, s);
    m_modified = true;
    return index;
}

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

bool TStrList::IsExist(QStringView s) const
{
    int index;
    return Seek(s, index);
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

bool TStrList::SeekFirst(QStringView s, int &index, int rangeL, int rangeR) const
{
    index = -1;
    if (IsEmpty() || s.isEmpty())
        return false;
    if (!m_sorted) {
        index = Locate(s, false);
        return index >= 0;
    }
    int low = std::max(rangeL, 0);
    int high = (rangeR < 0 || rangeR >= Count()) ? Count() : rangeR + 1;
    while (low < high) {
        const int mid = low + (high - low) / 2;
        if (CompareStrings(m_lines[mid], s) < 0)
            low = mid + 1;
        else
            high = mid;
    }
    index = low;
    const int last = (rangeR < 0 || rangeR >= Count()) ? Count() - 1 : rangeR;
    return low <= last && CompareStrings(m_lines[low], s) == 0;
}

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
    std::vector<Keyed> keyed;
    keyed.reserve(m_lines.size());
    for (int i = 0; i < Count(); ++i) {
        QStringView key = m_lines[i];
        if (byToken)
            key = TrimBlanks(TokenView(key, TokenSortPos, TokenSplitChar));
        if (PrefixLen > 0 && !(byToken && TokenSortAsInt))
            key = key.left(PrefixLen);
        keyed.push_back({key, i});
    }
    const bool asInt = byToken && TokenSortAsInt;
    const bool descending = SortOrder == soDescending;
    const bool caseSensitive = CaseSensitive;
    std::stable_sort(keyed.begin(), keyed.end(), [=](const Keyed &a, const Keyed &b) {
        int c;
        if (asInt && a.key.size() != b.key.size())
            c = a.key.size() < b.key.size() ? -1 : 1;
        else
            c = (asInt || caseSensitive) ? CompareOrdinal(a.key, b.key)
                                         : CompareAsciiFolded(a.key, b.key);
        return descending ? c > 0 : c < 0;
    });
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

QString TStrList::GetTokenStr(int index, const QString &tokenName) const
{
    return GetToken(m_lines[index], TokenNamesIndex(tokenName), TokenSplitChar);
}

QString TStrList::GetTokenStr(const QString &line, const QString &tokenName) const
{
    return GetToken(line, TokenNamesIndex(tokenName), TokenSplitChar);
}

qint64 TStrList::GetTokenAsInt(int index, int tokenPos) const
{
    return GetTokenInt(m_lines[index], tokenPos, TokenSplitChar);
}

qint64 TStrList::GetTokenAsInt(int index, const QString &tokenName) const
{
    return GetTokenInt(m_lines[index], TokenNamesIndex(tokenName), TokenSplitChar);
}

qint64 TStrList::GetTokenAsInt(const QString &line, const QString &tokenName) const
{
    return GetTokenInt(line, TokenNamesIndex(tokenName), TokenSplitChar);
}

bool TStrList::GetTokenAsBoolean(int index, int tokenPos) const
{
    return GetTokenBool(m_lines[index], tokenPos, TokenSplitChar);
}

bool TStrList::GetTokenAsBoolean(int index, const QString &tokenName) const
{
    return GetTokenBool(m_lines[index], TokenNamesIndex(tokenName), TokenSplitChar);
}

bool TStrList::GetTokenAsBoolean(const QString &line, const QString &tokenName) const
{
    return GetTokenBool(line, TokenNamesIndex(tokenName), TokenSplitChar);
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

void TStrList::UpdateTokenData(const QString &tokenKey, const QString &tokenName,
                               const TokenValue &value)
{
    int index;
    if (Seek(tokenKey, index))
        UpdateTokenData(index, tokenName, value);
}

void TStrList::SetTokens(int index, const QStringList &tokens)
{
    m_lines[index] = JoinTokens(tokens, TokenSplitChar);
    m_modified = true;
}

int TStrList::AddTokens(const QStringList &tokens)
{
    return Add(JoinTokens(tokens, TokenSplitChar));
}

int TStrList::AddTokenValues(const QList<TokenValue> &values)
{
    return Add(JoinTokenValues(values, TokenSplitChar));
}

QByteArray TStrList::FileImage() const
{
    qsizetype units = 0;
    for (const QString &line : m_lines)
        units += line.size() + 2;
    QByteArray image(2 + units * 2, Qt::Uninitialized);
    uchar *out = reinterpret_cast<uchar *>(image.data());
    *out++ = 0xFF;
    *out++ = 0xFE;
    auto put = [&out](char16_t c) {
        *out++ = uchar(c & 0xFF);
        *out++ = uchar(c >> 8);
    };
    for (const QString &line : m_lines) {
        for (QChar c : line)
            put(c.unicode());
        put(u'\r');
        put(u'\n');
    }
    return image;
}

void TStrList::SaveToFile(const QString &fileName) const
{
    QByteArray image = FileImage();
    if (Encryptor) {
        QByteArray encrypted;
        Encryptor(*this, image, encrypted);
        image = std::move(encrypted);
    }
    QSaveFile file(fileName);
    if (!file.open(QIODevice::WriteOnly))
        throw FileError::cannotCreate(fileName, file.errorString());
    if (file.write(image) != image.size() || !file.commit())
        throw FileError::cannotCreate(fileName, file.errorString());
}

void TStrList::addTextLines(QStringView text, bool final, QString &pending)
{
    qsizetype start = 0;
    const qsizetype n = text.size();
    for (qsizetype i = 0; i < n; ++i) {
        const char16_t c = text[i].unicode();
        if (c != u'\r' && c != u'\n')
            continue;
        if (c == u'\r' && i + 1 == n && !final) {
            // The LF that may pair with this CR is in the next slice.
            pending = text.sliced(start).toString();
            return;
        }
        Add(text.sliced(start, i - start).toString());
        if (c == u'\r' && i + 1 < n && text[i + 1] == u'\n')
            ++i;
        start = i + 1;
    }
    if (start < n) {
        if (final)
            Add(text.sliced(start).toString());
        else
            pending = text.sliced(start).toString();
    } else {
        pending.clear();
    }
}

void TStrList::AddUtf16Lines(QByteArrayView bytes)
{
    if (hasByteOrderMark(bytes))
        bytes = bytes.sliced(2);
    QString pending;
    addTextLines(decodeUtf16(bytes), true, pending);
}

void TStrList::LoadFromFile(const QString &fileName)
{
    Clear();
    QFile file(fileName);
    if (!file.exists())
        return;
    if (!file.open(QIODevice::ReadOnly))
        throw FileError::cannotOpen(fileName, file.errorString());
    if (file.size() == 0)
        return;
    if (Decryptor) {
        const QByteArray raw = file.readAll();
        QByteArray plain;
        Decryptor(*this, raw, plain);
        AddUtf16Lines(plain);
        m_modified = true;
        return;
    }
    // Slices are decoded one after the other; an odd byte and a CR at a slice's end wait for
    // the next one.
    QByteArray carry;
    QString pending;
    bool first = true;
    bool sawBytes = false;
    while (true) {
        QByteArray chunk = file.read(kReadChunk);
        if (file.error() != QFileDevice::NoError) {
            Clear();
            throw FileError::cannotOpen(fileName, file.errorString());
        }
        const bool final = chunk.isEmpty();
        if (!final)
            sawBytes = true;
        QByteArray bytes = carry.isEmpty() ? std::move(chunk) : carry + chunk;
        carry.clear();
        if (first && (bytes.size() >= 2 || final)) {
            if (hasByteOrderMark(bytes))
                bytes.remove(0, 2);
            first = false;
        } else if (first) {
            carry = bytes;
            continue;
        }
        if (bytes.size() % 2 && !final)
            carry = bytes.right(1);
        QString text = pending + decodeUtf16(bytes);
        pending.clear();
        addTextLines(text, final, pending);
        if (final)
            break;
    }
    if (sawBytes)
        m_modified = true;
}
