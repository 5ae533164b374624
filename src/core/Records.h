#pragma once

// The three record kinds of the data files (profile, item, history), their token names, the
// lists that hold them, and the rules for the free-text fields stored in them.

#include "StrList.h"

#include <QString>
#include <QStringList>
#include <QStringView>

// The program's version ("1.13") and the caption that shows it.
extern const char *const AppVersion;
extern const QString AppCaption;
inline const QString ReleaseDate = QStringLiteral("2013.09.23");

inline constexpr QChar RecordSeparator = u'|';

// What a record can hold. Free text (names, descriptions, exclusion patterns) is stored with its
// line breaks encoded (EncodeLineBreaks), so only the separator would split its record; a path is
// stored as it is, so it can hold neither the separator nor a line break.
bool IsStorableText(QStringView text);
bool IsStorablePath(QStringView path);
// What the user is told when a typed text holds the separator.
inline const QString SeparatorRefusedNote = QStringLiteral("The character | cannot be used here.");

// Token names, in record order.
extern const QStringList ProfileTokenNames;
extern const QStringList ItemTokenNames;
extern const QStringList HistTokenNames;

// Empty lists set up for each record kind: "|" separator and the kind's token names. The
// profile list compares by IDKey, item and history lists by File (trimmed, ASCII-folded): that
// order is for reading. Whether two records are the same path is an exact comparison.
TStrList MakeProfileList();
TStrList MakeItemList();
TStrList MakeHistoryList();

// Free text (names, descriptions, target folders) keeps its line breaks as "$!". A lone CR or LF
// is taken as a line break too, so that no record ever holds a raw line end.
QString EncodeLineBreaks(const QString &text);
QString DecodeLineBreaks(const QString &text);
// Every line break and every "$!" becomes ", ": for captions, status lines and confirmations.
QString OneLineText(const QString &text);

// Takes the item lines that name no path (an empty line, "|", "|||", an empty File field) out of
// the list and returns them as they were: they are never searched (an empty path would be the
// root folder), and a list saved again writes them back so that nothing a user wrote is lost.
QStringList TakeUnreadableItems(TStrList &list);

// Keeps every file record and every folder record that does not lie inside an earlier kept
// folder, ordered by File. Used on a freshly loaded item list before searching it.
void NormalizeItemList(TStrList &list);
// Drops each line whose first token lies inside an earlier kept folder (paths compared exactly);
// the list must be ordered by that token. The list is left unsorted.
void RemoveNestedFolders(TStrList &list);

// The record file of a profile: prefix + IDKey padded with "0" to four characters + ".txt"
// ('P-0007.txt', 'Hist-12345.txt').
QString RecordFileName(const QString &prefix, const QString &idKey);
