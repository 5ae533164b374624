/*
 * Parses numbers, takes paths apart, searches text without regard to ASCII letter case and
 * converts between text and UTF-16LE bytes. The path functions work on the text alone and never
 * touch the disk; ShortenPath calls CutFirstFolder until the path fits. TPosTextFinder builds its
 * bit masks once in the constructor, and PosIn only reads them, so one finder can serve many
 * texts.
 */
#include "TextHelpers.h"

#include "Tokens.h"

#include <QtEndian>
#include <algorithm>

qint64 TextToInt64(QStringView s, qint64 defaultValue)
{
    bool ok = false;
    const qint64 value = ParseInt64(s, &ok);
    return ok ? value : defaultValue;
}

QString PadLeft(const QString &s, int width, QChar ch)
{
    return s.size() >= width ? s : QString(width - s.size(), ch) + s;
}

void CutFirstFolder(QString &dir)
{
    static const QString ellipsis = QStringLiteral(".../");
    if (dir == u"/") {
        dir.clear();
        return;
    }
    // The root slash is set aside and put back at the end: "/a/b/" becomes "/.../b/", then
    // "/.../".
    const bool root = dir.startsWith(u'/');
    if (root)
        dir.remove(0, 1);
    // Only a ".../" left by an earlier cut is skipped: on Linux a folder name may begin with ".".
    if (dir.startsWith(ellipsis))
        dir.remove(0, ellipsis.size());
    const qsizetype slash = dir.indexOf(u'/');
    dir = slash < 0 ? QString() : ellipsis + dir.sliced(slash + 1);
    if (root)
        dir.prepend(u'/');
}

QString ShortenPath(const QString &path, int maxLen)
{
    const qsizetype nameStart = path.lastIndexOf(u'/') + 1;
    const QString name = path.sliced(nameStart);
    QString dir = path.first(nameStart);
    QString result = path;
    // A step can make the path longer, as "/a/" becomes "/.../", but the loop still ends, because
    // the folder part runs out.
    while (!dir.isEmpty() && result.size() > maxLen) {
        // The root "/" is what a drive is elsewhere: it goes after the last folder.
        if (dir == u"/.../")
            dir = QStringLiteral(".../");
        else
            CutFirstFolder(dir);
        result = dir + name;
    }
    return result;
}

QString LastFolderName(QStringView path)
{
    if (path.endsWith(u'/'))
        path.chop(1);
    return path.sliced(path.lastIndexOf(u'/') + 1).toString();
}

// Without a slash lastIndexOf gives -1, so the folder is empty and NamePart returns the whole
// text; the two parts joined always give the path back.
QString FolderPart(QStringView path)
{
    return path.first(path.lastIndexOf(u'/') + 1).toString();
}

QString NamePart(QStringView path)
{
    return path.sliced(path.lastIndexOf(u'/') + 1).toString();
}

QString ExtensionPart(QStringView path)
{
    // The dot is looked for in the name only, so '/a.b/c' has no extension, while '.profile' is
    // all extension.
    const QStringView name = path.sliced(path.lastIndexOf(u'/') + 1);
    const qsizetype dot = name.lastIndexOf(u'.');
    return dot < 0 ? QString() : name.sliced(dot).toString();
}

TPosTextFinder::TPosTextFinder(QStringView sub) : m_sub(sub.toString())
{
    // The masks have 64 bits, one per character, so they stay empty for a longer word and PosIn
    // compares it directly.
    if (m_sub.isEmpty() || m_sub.size() > 64)
        return;
    for (qsizetype j = 0; j < m_sub.size(); ++j) {
        const char16_t c = FoldAscii(m_sub[j].unicode());
        const quint64 bit = quint64(1) << j;
        if (c >= 128) {
            m_hasWide = true;
            continue;
        }
        // For the word "Aba", bits 0 and 2 are set for A and bit 1 for B, and the same bits for a
        // and b, so the text needs no folding.
        m_ascii[c] |= bit;
        if (c >= u'A' && c <= u'Z')
            m_ascii[c + (u'a' - u'A')] |= bit;
    }
}

// Characters from 128 up have no table entry and no case folding, so the word is scanned for exact
// matches.
quint64 TPosTextFinder::wideMask(char16_t c) const
{
    quint64 mask = 0;
    for (qsizetype j = 0; j < m_sub.size(); ++j) {
        if (m_sub[j].unicode() == c)
            mask |= quint64(1) << j;
    }
    return mask;
}

int TPosTextFinder::PosIn(QStringView s, int offset) const
{
    const qsizetype n = m_sub.size();
    if (n == 0)
        return 0;
    const qsizetype first = std::max(offset, 1) - 1;
    if (n > 64) {
        for (qsizetype i = first; i + n <= s.size(); ++i) {
            if (SameTextAscii(s.sliced(i, n), m_sub))
                return int(i + 1);
        }
        return 0;
    }
    // Shift-and: bit j of `state` is set while the last j + 1 characters match the first j + 1
    // of the word, so every character of the text is looked at once.
    const quint64 complete = quint64(1) << (n - 1);
    const char16_t *text = s.utf16();
    quint64 state = 0;
    for (qsizetype i = first; i < s.size(); ++i) {
        const char16_t c = text[i];
        const quint64 mask = c < 128 ? m_ascii[c] : (m_hasWide ? wideMask(c) : 0);
        // Searching "AB" in "xab": x gives state 0, a gives 1, b gives 2, which is the complete
        // bit; i is 2, so the result is position 2.
        state = ((state << 1) | 1) & mask;
        if (state & complete)
            return int(i - n + 2);
    }
    return 0;
}

int PosText(QStringView sub, QStringView s, int offset)
{
    return TPosTextFinder(sub).PosIn(s, offset);
}

QString RemoveChars(QStringView s, QStringView chars)
{
    QString result;
    result.reserve(s.size());
    for (QChar c : s) {
        if (!chars.contains(c))
            result.append(c);
    }
    return result;
}

QString SlashToUnderscore(QString s)
{
    return s.replace(u'/', u'_');
}

QString BytesToText(QByteArrayView bytes)
{
    const qsizetype units = bytes.size() / 2;
    const bool odd = bytes.size() % 2 != 0;
    QString text(units + (odd ? 1 : 0), Qt::Uninitialized);
    // An empty view may have no data pointer at all, which the copy must not be given.
    if (units > 0)
        qFromLittleEndian<char16_t>(bytes.data(), units, text.data());
    // The cast to uchar prevents sign extension: byte FF becomes U+00FF, not U+FFFF. Three bytes
    // give two units, which TextToBytes turns into four bytes.
    if (odd)
        text[units] = QChar(char16_t(uchar(bytes.back())));
    return text;
}

QByteArray TextToBytes(QStringView text)
{
    QByteArray bytes(text.size() * 2, Qt::Uninitialized);
    if (!text.isEmpty())
        qToLittleEndian<char16_t>(text.utf16(), text.size(), bytes.data());
    return bytes;
}
