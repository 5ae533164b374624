/*
 * Reads and rebuilds lines of separated tokens, and compares text by UTF-16 code units. Lookups
 * work on views into the caller's text, so a view from TokenView is valid only as long as that
 * text; GetToken and NextToken copy. The typed getters run TokenView first and then trim or parse
 * what it finds. TokenCount sets the rule that a closing separator opens no token, and TokenIndex
 * and SetToken build on its result.
 */
#include "Tokens.h"

#include <algorithm>
#include <cstring>
#include <limits>

QStringView TrimBlanks(QStringView s)
{
    qsizetype begin = 0;
    qsizetype end = s.size();
    while (begin < end && s[begin].unicode() <= 0x20)
        ++begin;
    while (end > begin && s[end - 1].unicode() <= 0x20)
        --end;
    return s.sliced(begin, end - begin);
}

qint64 ParseInt64(QStringView s, bool *ok)
{
    if (ok)
        *ok = false;
    s = TrimBlanks(s);
    if (s.isEmpty())
        return 0;
    bool negative = false;
    qsizetype i = 0;
    if (s[0] == u'-' || s[0] == u'+') {
        negative = s[0] == u'-';
        i = 1;
    }
    if (i == s.size())
        return 0;
    // Accumulate as a negative number so that the lowest 64-bit value parses too.
    constexpr qint64 lowest = std::numeric_limits<qint64>::min();
    qint64 value = 0;
    for (; i < s.size(); ++i) {
        const char16_t c = s[i].unicode();
        if (c < u'0' || c > u'9')
            return 0;
        const int digit = c - u'0';
        // Keeps value * 10 - digit from passing lowest. The division rounds towards zero, which
        // makes the limit exact: with value at -922337203685477580, digit 8 passes and gives
        // lowest, while digit 9 moves the limit to -922337203685477579 and is refused.
        if (value < (lowest + digit) / 10)
            return 0;
        value = value * 10 - digit;
    }
    if (!negative) {
        // An unsigned 9223372036854775808 has no positive 64-bit form, and negating lowest would
        // overflow.
        if (value == lowest)
            return 0;
        value = -value;
    }
    if (ok)
        *ok = true;
    return value;
}

namespace
{

// Index of the first code unit at which a and b differ within n; n when none. Compares four
// code units at a time: long shared path prefixes are the common case in sorted path lists.
inline qsizetype firstDifference(const char16_t *a, const char16_t *b, qsizetype n)
{
    qsizetype i = 0;
    for (; i + 4 <= n; i += 4) {
        quint64 wa, wb;
        // memcpy reads four code units as one number without requiring 8-byte alignment of the
        // text.
        std::memcpy(&wa, a + i, sizeof wa);
        std::memcpy(&wb, b + i, sizeof wb);
        if (wa != wb)
            break;
    }
    // Finds the exact unit inside a block that differed, and covers the last one to three units
    // that fill no block.
    while (i < n && a[i] == b[i])
        ++i;
    return i;
}

inline int compareLengths(qsizetype a, qsizetype b)
{
    return a == b ? 0 : (a < b ? -1 : 1);
}

} // namespace

int CompareOrdinal(QStringView a, QStringView b)
{
    const qsizetype n = std::min(a.size(), b.size());
    const qsizetype i = firstDifference(a.utf16(), b.utf16(), n);
    if (i < n)
        return a.utf16()[i] < b.utf16()[i] ? -1 : 1;
    return compareLengths(a.size(), b.size());
}

// Jumps from one raw difference to the next and folds only there. Folding goes to capitals, so 'a'
// counts as 0x41 and orders before '_' (0x5F), whereas CompareOrdinal puts it after.
int CompareAsciiFolded(QStringView a, QStringView b)
{
    const qsizetype n = std::min(a.size(), b.size());
    const char16_t *pa = a.utf16();
    const char16_t *pb = b.utf16();
    qsizetype i = firstDifference(pa, pb, n);
    while (i < n) {
        const char16_t ca = FoldAscii(pa[i]);
        const char16_t cb = FoldAscii(pb[i]);
        if (ca != cb)
            return ca < cb ? -1 : 1;
        ++i;
        i += firstDifference(pa + i, pb + i, n - i);
    }
    return compareLengths(a.size(), b.size());
}

int TokenCount(QStringView s, QChar sep)
{
    if (s.isEmpty())
        return 0;
    const int separators = int(s.count(sep));
    // 'a|b|' has two separators, so 2 + 1 - 1 = 2 tokens; a lone '|' is one empty token.
    return separators + 1 - (s.back() == sep ? 1 : 0);
}

QStringView TokenView(QStringView s, int n, QChar sep)
{
    if (n < 1)
        return {};
    qsizetype start = 0;
    for (int i = 1; i < n; ++i) {
        const qsizetype at = s.indexOf(sep, start);
        if (at < 0)
            return {};
        start = at + 1;
    }
    // In 'a|b|' token 3 would start at offset 4, which is the size, so it does not exist. The
    // caller cannot tell this from a token that is there but empty.
    if (start >= s.size())
        return {};
    qsizetype end = s.indexOf(sep, start);
    if (end < 0)
        end = s.size();
    return s.sliced(start, end - start);
}

QString GetToken(QStringView s, int n, QChar sep)
{
    return TokenView(s, n, sep).toString();
}

qint64 GetTokenInt(QStringView s, int n, QChar sep)
{
    return ParseInt64(TokenView(s, n, sep));
}

bool GetTokenBool(QStringView s, int n, QChar sep)
{
    return TrimBlanks(TokenView(s, n, sep)) == u"1";
}

int TokenIndex(QStringView s, QStringView value, QChar sep, bool caseSensitive)
{
    if (s.isEmpty() || value.isEmpty())
        return 0;
    const int count = TokenCount(s, sep);
    qsizetype start = 0;
    for (int n = 1; n <= count; ++n) {
        qsizetype end = s.indexOf(sep, start);
        if (end < 0)
            end = s.size();
        // Tokens are compared untrimmed, so ' a' does not match 'a'.
        if (CompareText(s.sliced(start, end - start), value, caseSensitive) == 0)
            return n;
        start = end + 1;
    }
    return 0;
}

bool NextToken(QStringView s, QChar sep, int &pos, QString &token)
{
    token.clear();
    if (pos < 0 || pos >= s.size())
        return false;
    qsizetype end = s.indexOf(sep, pos);
    if (end < 0)
        end = s.size();
    token = s.sliced(pos, end - pos).toString();
    // A last token without a separator leaves pos one past the size, which the next call takes as
    // the end: in 'a|b' pos goes 0, 2, 4.
    pos = int(end + 1);
    return true;
}

QString SetToken(const QString &s, int n, const QString &value, QChar sep)
{
    // Zero or a negative n appends value as the last token, without a closing separator.
    if (n <= 0) {
        if (s.isEmpty())
            return value;
        QString result = s;
        if (!result.endsWith(sep))
            result += sep;
        return result + value;
    }
    const int count = TokenCount(s, sep);
    if (n <= count) {
        qsizetype start = 0;
        // n <= count guarantees that these separators exist, so indexOf cannot return -1 here.
        for (int i = 1; i < n; ++i)
            start = s.indexOf(sep, start) + 1;
        qsizetype end = s.indexOf(sep, start);
        if (end < 0)
            end = s.size();
        QString result = s;
        result.replace(start, end - start, value);
        return result;
    }
    if (s.isEmpty() && n <= 1)
        return value;
    QString result = s;
    if (!result.isEmpty() && !result.endsWith(sep))
        result += sep;
    // Each separator added after the existing ones closes one more (empty) token.
    const int existing = TokenCount(result, sep);
    // Setting token 4 of 'a' to 'x': the text is now 'a|' with one token, 4 - 1 - 1 = 2 separators
    // follow, and the result is 'a|||x'.
    result += QString(n - 1 - existing, sep);
    return result + value;
}

QString AppendToken(const QString &s, const QString &value, QChar sep)
{
    if (s.isEmpty())
        return value;
    QString result = s;
    if (!result.endsWith(sep))
        result += sep;
    // The closing separator makes an empty value count: 'a' plus an empty value gives 'a||', two
    // tokens.
    return result + value + sep;
}

QString JoinTokens(const QStringList &values, QChar sep)
{
    QString result;
    for (const QString &v : values) {
        result += v;
        result += sep;
    }
    return result;
}

QString JoinTokenValues(const QList<TokenValue> &values, QChar sep)
{
    QString result;
    for (qsizetype i = 0; i < values.size(); ++i) {
        // Unlike with JoinTokens, an empty last value is not counted by TokenCount: 'a' and an
        // empty value give 'a|', one token.
        if (i > 0)
            result += sep;
        result += values[i].text();
    }
    return result;
}
