#pragma once

// TStrList: the ordered list of text lines that every data file of the program is made of.
// Each line is a token line (Tokens.h); a header of token names, kept in memory only, lets callers
// read and write tokens by name. The list can be ordered by one token, searches on a sorted list
// are bisections, and files are UTF-16LE with a byte-order mark and CR LF after every line.

#include "LineFile.h"
#include "Tokens.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>
#include <functional>

class TStrList;

enum TStrListSortOrder { soAscending, soDescending };

// Negative, zero or positive as s1 orders before, equal to or after s2.
using TStrListSortCompare = int (*)(const TStrList &list, QStringView s1, QStringView s2);
// Transforms a whole file image (after building it for a save, before decoding it on a load).
using TStrListEncryptor = void (*)(const TStrList &list, const QByteArray &input,
                                   QByteArray &output);

class TStrList
{
public:
    TStrList() = default;

    // --- settings (the values a new list starts with) ---
    TStrListSortOrder SortOrder = soAscending;
    QChar TokenSplitChar = u'*';
    int TokenSortPos = 1;
    TStrListSortCompare CustomSortProc = nullptr;
    bool TokenSortAsInt = false;
    bool SkipBlankLines = false;
    bool SkipCommentLines = false;
    QString CharOfComment = QStringLiteral(";");
    // When above 0, comparisons use only the first PrefixLen characters of the list's line.
    int PrefixLen = -1;
    TStrListEncryptor Encryptor = nullptr;
    TStrListEncryptor Decryptor = nullptr;
    bool CaseSensitive = false;

    // --- base list ---
    int Count() const { return int(m_lines.size()); }
    bool IsEmpty() const { return m_lines.isEmpty(); }
    const QString &operator[](int index) const { return m_lines[index]; }
    const QStringList &Lines() const { return m_lines; }
    bool Sorted() const { return m_sorted; }
    // Delete, Clear and ClearSorted leave the modified flag as it is.
    void Delete(int index) { m_lines.removeAt(index); }
    void Clear() { m_lines.clear(); }
    void ClearSorted() { m_sorted = false; }
    // Bisection with the list's comparison: true when a line compares equal to s; index is the
    // lowest such line, or where s would be inserted.
    bool Find(QStringView s, int &index) const;

    // --- copying ---
    // Lines, the Sorted and CaseSensitive flags and every setting, the modified flag included.
    void Assign(const TStrList &source);
    // Every setting and the modified flag, but no lines and neither Sorted nor CaseSensitive.
    void AssignConfig(const TStrList &source);

    // --- token names ---
    void SetTokenNames(const QStringList &names);
    const QString &TokenNames() const { return m_tokenNames; }
    // 1-based position of `name` in the header (ASCII-folded), 0 when absent.
    int TokenNamesIndex(const QString &name) const;
    QString TokenSortKey() const;
    void SetTokenSortKey(const QString &name) { TokenSortPos = TokenNamesIndex(name); }

    // --- comparison ---
    void SetAsTokenSort() { CustomSortProc = &TokenSortCompare; }
    void SetAsLengthSort() { CustomSortProc = &LengthSortCompare; }
    void SetAsDefaultSort() { CustomSortProc = nullptr; }
    // The list's comparison of a list line s1 with s2 (another line or a search key).
    int CompareStrings(QStringView s1, QStringView s2) const;
    static int TokenSortCompare(const TStrList &list, QStringView s1, QStringView s2);
    static int LengthSortCompare(const TStrList &list, QStringView s1, QStringView s2);

    // --- modified flag ---
    void SetModified() { m_modified = true; }
    void ResetModified() { m_modified = false; }
    bool IsModified() const { return m_modified; }

    // --- adding, searching, updating ---
    // Appends (unsorted) or inserts before any equal lines (sorted); -1 when a skip rule refuses.
    int Add(const QString &s);
    // Replaces the line that Seek finds, otherwise adds s at its place. Returns its index.
    int Update(const QString &s);
    // Replaces line `index`, or appends when index >= Count. Returns the index.
    int Update(int index, const QString &s);
    bool Seek(QStringView s, int &index) const;
    // Linear search from the first line (or from the last, backwards); -1 when none.
    int Locate(QStringView s, bool backward = false) const;
    // Where Add would put s.
    int CheckPos(QStringView s) const;
    // Lowest equal index within rangeL..rangeR (rangeR -1: the last line).
    bool SeekFirst(QStringView s, int &index, int rangeL = 0, int rangeR = -1) const;
    // SeekFirst with PrefixLen set to the length of s for the duration of the search.
    bool SeekPrefix(QStringView s, int &index, int rangeL = 0, int rangeR = -1);
    bool IsExistPrefix(QStringView s);
    // Sorts with the list's comparison (equal lines keep their order) and sets Sorted.
    void Sort();

    // --- tokens of lines ---
    QString GetTokenStr(int index, int tokenPos) const;
    QString GetTokenStr(int index, const QString &tokenName) const;
    qint64 GetTokenAsInt(int index, int tokenPos) const;
    qint64 GetTokenAsInt(int index, const QString &tokenName) const;
    bool GetTokenAsBoolean(int index, int tokenPos) const;
    bool GetTokenAsBoolean(int index, const QString &tokenName) const;
    // The line keeps its place, also in a sorted list: callers never change the sort token.
    void UpdateTokenData(int index, int tokenPos, const TokenValue &value);
    void UpdateTokenData(int index, const QString &tokenName, const TokenValue &value);
    // Sets the token of the line that Seek(tokenKey) finds; nothing when there is none.
    void UpdateTokenData(const QString &tokenKey, const QString &tokenName,
                         const TokenValue &value);
    void SetTokens(int index, const QStringList &tokens);
    void SetLine(int index, QString line);
    // Add(JoinTokens(tokens)): the line ends with the separator.
    int AddTokens(const QStringList &tokens);
    // Add of the values with the separator between them and none at the end.
    int AddTokenValues(const QList<TokenValue> &values);

    // --- files ---
    // Replaces the lines by the file's; a missing file leaves the list empty. Throws FileError
    // when the file exists but cannot be read or is not a regular file (never waits on a FIFO). A
    // large file is read in slices, and `keepGoing` (when given) is asked after each: false ends
    // the load with the list empty, and the result is false.
    bool LoadFromFile(const QString &fileName, const std::function<bool()> &keepGoing = {});
    // Writes the whole list atomically, synced to the disk before it takes the file's name.
    // Throws FileError when any write, the sync or the rename fails; the previous file is then
    // left as it was and no temporary file remains.
    void SaveToFile(const QString &fileName) const;
    // The exact bytes SaveToFile writes (before the Encryptor).
    QByteArray FileImage() const;

private:
    // The token sort in three steps, so that searches and sorts take each key only once:
    // the compared token of a list line, the compared text of a search key (a bare value or a
    // whole line), and the comparison of the two.
    QStringView lineSortToken(QStringView line) const;
    QStringView searchKeyToken(QStringView key) const;
    int compareSortTokens(QStringView lineToken, QStringView keyToken) const;
    // The list's comparison of a line with a key already prepared by prepareKey.
    QStringView prepareKey(QStringView key) const;
    int compareToKey(QStringView line, QStringView preparedKey) const;
    // First index in [low, high) whose line does not order before the prepared key.
    int lowerBound(QStringView preparedKey, int low, int high) const;
    void sortByKeys();
    // Hands the file image to `sink` slice by slice; false as soon as the sink refuses one.
    bool writeImage(const TByteSink &sink) const;

    QStringList m_lines;
    QString m_tokenNames;
    bool m_sorted = false;
    bool m_modified = false;
};
