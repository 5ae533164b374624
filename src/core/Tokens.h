#pragma once

// Token lines: one record per line, fields ("tokens") separated by one split character.
// Token N (1-based) is the text between the (N-1)-th and the N-th separator; a separator at the
// very end of a line opens no further token, so 'a|b|' and 'a|b' both hold two tokens. There is
// no quoting: a token can hold neither the separator nor a line break.

#include <QList>
#include <QString>
#include <QStringList>
#include <QStringView>

// Removes the characters up to U+0020 (blanks and control characters) at both ends.
QStringView TrimBlanks(QStringView s);

// Signed 64-bit decimal with an optional sign, after TrimBlanks; `ok` false (and 0) otherwise.
qint64 ParseInt64(QStringView s, bool *ok = nullptr);

// The letters a..z as A..Z, every other code unit as it is: the only folding of letter case the
// program knows.
inline char16_t FoldAscii(char16_t c)
{
    return (c >= u'a' && c <= u'z') ? char16_t(c - (u'a' - u'A')) : c;
}

// Ordinal comparison of UTF-16 code units: negative, zero or positive. A prefix orders first.
int CompareOrdinal(QStringView a, QStringView b);
// The same with only the letters a..z folded to A..Z (no locale, nothing else folded). This is
// what "ignoring letter case" means in every list, key and path comparison of the program.
int CompareAsciiFolded(QStringView a, QStringView b);
inline int CompareText(QStringView a, QStringView b, bool caseSensitive)
{
    return caseSensitive ? CompareOrdinal(a, b) : CompareAsciiFolded(a, b);
}
inline bool SameTextAscii(QStringView a, QStringView b)
{
    return a.size() == b.size() && CompareAsciiFolded(a, b) == 0;
}

int TokenCount(QStringView s, QChar sep);
// Token `n` of `s` without copying; an empty view when there is no such token.
QStringView TokenView(QStringView s, int n, QChar sep);
QString GetToken(QStringView s, int n, QChar sep);
// The token read as an integer (trimmed; 0 when it does not parse).
qint64 GetTokenInt(QStringView s, int n, QChar sep);
// True exactly when the trimmed token is "1".
bool GetTokenBool(QStringView s, int n, QChar sep);
// Position of the first token equal to `value` (ASCII-folded unless caseSensitive); 0 when none
// or when `s` or `value` is empty.
int TokenIndex(QStringView s, QStringView value, QChar sep, bool caseSensitive = false);
// Reads the token that starts at character offset `pos` and moves `pos` behind its separator;
// false, with an empty token, when none is left.
bool NextToken(QStringView s, QChar sep, int &pos, QString &token);
// `s` with token `n` replaced by `value`; pads with empty tokens when `s` has fewer than n.
QString SetToken(const QString &s, int n, const QString &value, QChar sep);
// `s` with `value` added as a new last token, followed by a closing separator.
QString AppendToken(const QString &s, const QString &value, QChar sep);
// Every value followed by `sep`, the last one too.
QString JoinTokens(const QStringList &values, QChar sep);

// One value of a token line: text as is, integers in decimal, Booleans as "1"/"0".
class TokenValue
{
public:
    TokenValue(const QString &text) : m_text(text) {}
    TokenValue(const char *text) : m_text(QString::fromUtf8(text)) {}
    TokenValue(int value) : m_text(QString::number(value)) {}
    TokenValue(qint64 value) : m_text(QString::number(value)) {}
    TokenValue(bool value) : m_text(value ? QStringLiteral("1") : QStringLiteral("0")) {}
    const QString &text() const { return m_text; }

private:
    QString m_text;
};

// The values joined with `sep` between them and none after the last.
QString JoinTokenValues(const QList<TokenValue> &values, QChar sep);
