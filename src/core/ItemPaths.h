#pragma once

// How an item (a folder or a single file) joins a profile's item list, and how the texts a user
// types for its target folder and its exclusions are stored. The items window and the
// command-line tool follow the same rules.

#include "StrList.h"

#include <QString>

// Adds the record for `path` to a sorted item list: a folder (an existing one) gets a trailing
// "/" and an empty size, a file its size ("-1" when it is missing); the target folder is "/" +
// the name of the item's folder ("/" alone for the root); the date is the last-write time.
// Returns the new record's row, or -1 when `path` is empty or the list holds it already.
// Paths are the same item only when they are equal code for code: "/x/Photos/" and "/x/photos/"
// are two folders.
int AddPath(TStrList &list, const QString &path);
// Row of the item whose File is exactly `file`, or -1.
int FindItem(const TStrList &list, QStringView file);

// Writes the items and, after them, the lines that TakeUnreadableItems took out on load.
void SaveItemList(const TStrList &items, const QStringList &unreadable, const QString &fileName);

// A typed target folder as stored: line breaks escaped, blanks trimmed, "/" when empty.
QString StoredTargetDir(const QString &typed);
// Exclusion patterns typed one per line, as stored: joined by ";", blanks trimmed.
QString StoredExclusions(const QString &lines);

// A target folder with a ".." component would lead out of the backup target: it is refused
// wherever one is typed, with this text.
extern const QString ParentFolderRefused;
bool LeavesBackupTarget(QStringView targetDir);

// When other items of the list have the target folder of row `row`, a note that says so (their
// files go to one folder, and a file that two of them would write to one path is a failure of
// the run); empty otherwise.
QString SharedTargetDirNote(const TStrList &list, int row);
