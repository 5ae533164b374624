#pragma once

// Small text and path functions shared by the windows, the log and the engine. Paths use the
// native separator "/"; there is no drive part.

#include <QByteArrayView>
#include <QString>
#include <QStringView>

// `s` (blanks and control characters at both ends ignored) as a decimal integer with an
// optional sign; `defaultValue` when it does not parse.
qint64 TextToInt64(QStringView s, qint64 defaultValue);

// `s` with `ch` added in front until it has `width` characters; longer texts stay as they are.
QString PadLeft(const QString &s, int width, QChar ch);
inline QString ZeroPad(const QString &s, int width)
{
    return PadLeft(s, width, u'0');
}

// `path` with leading folders replaced by ".../" until it has at most `maxLen` characters:
// '/Users/Public/Documents/file.txt' passes through '/.../Public/Documents/file.txt',
// '/.../Documents/file.txt' and '/.../file.txt' to '.../file.txt' and finally 'file.txt'.
// The name itself is never cut, so the result can stay longer than `maxLen`.
QString ShortenPath(const QString &path, int maxLen);
// One step of ShortenPath on a folder part (ending with "/"): drops its first real folder.
void CutFirstFolder(QString &dir);

// The name of the last folder of `path`, with or without a trailing "/": '/Photos/2012/' gives
// "2012", "/" gives "".
QString LastFolderName(QStringView path);

// The parts of a path: the folder with its trailing "/" ('/a/b.txt' gives '/a/', a bare name
// gives ""), the name after the last "/", and the name's extension from its last "." on
// ('.txt'; "" when the name has no ".").
QString FolderPart(QStringView path);
QString NamePart(QStringView path);
QString ExtensionPart(QStringView path);

// 1-based position of the first occurrence of `sub` in `s` at or after `offset` (below 1 counts
// as 1), comparing with only the letters a..z folded to A..Z; 0 when none or `sub` is empty.
int PosText(QStringView sub, QStringView s, int offset = 1);

// A word prepared for PosText over many texts (the history filter looks for the same words in
// every entry): each text is read once, character by character.
class TPosTextFinder
{
public:
    explicit TPosTextFinder(QStringView sub);
    // PosText(sub, s, offset).
    int PosIn(QStringView s, int offset = 1) const;

private:
    quint64 wideMask(char16_t c) const;

    QString m_sub;
    // Bit j of m_ascii[c] is set when character j of the word equals c, letter case aside.
    quint64 m_ascii[128] = {};
    bool m_hasWide = false;
};

// `s` without every character that occurs in `chars`.
QString RemoveChars(QStringView s, QStringView chars);

inline bool EndsWithChar(QStringView s, QChar ch)
{
    return !s.isEmpty() && s.back() == ch;
}

// Every "/" replaced by "_": a whole path as one folder name.
QString SlashToUnderscore(QString s);

// `bytes` read as UTF-16LE code units; an odd last byte becomes a code unit of its own (so the
// two bytes FF FE give the byte-order-mark character U+FEFF).
QString BytesToText(QByteArrayView bytes);
// The UTF-16LE code units of `text`, two bytes each, without a byte-order mark.
QByteArray TextToBytes(QStringView text);
