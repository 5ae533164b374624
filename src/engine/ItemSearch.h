#pragma once

// A profile's items as the backup run, the count and the new-file check search them.

#include "core/StrList.h"
#include "search/FileSearchers.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <vector>

class DataStore;
class LogBuffer;

// The profile's item list, nested folders removed, ordered by path; empty when the profile has
// no item file. Lines that name no path are left out, each with a log line.
TStrList LoadItemList(const DataStore &store, const QString &IDKey, LogBuffer &log);

// What one item searches: a folder item its whole tree, a file item its folder for its name.
struct TItemSearch {
    QString BasePath; // ends with "/"
    QString Mask;
    // A file item's name is a name even when it holds "*" or "?".
    bool LiteralMask = false;
    QString TargetDir; // the item's own target folder
    QString Exclude;   // trimmed
    bool IsDir = false;
};
TItemSearch ItemSearchOf(const TStrList &items, int index);
// The folders the items of the profile `IDKey` search (each ends with "/"), read without a log:
// a restore takes the part of a path down to them as the user's own.
QStringList ItemFoldersOf(const DataStore &store, const QString &IDKey);

// A folder that no search of a profile enters: a backup must never back up its own copies or
// the program's data.
struct TAvoidedFolder {
    QString Path; // ends with "/"
    QString Kind; // "backup target", "data folder"
};

// What a profile's searches leave out beyond the exclusions.
struct TProfileSearch {
    // Names starting with "." are skipped (the profile's "SkipHidden" option).
    bool SkipHidden = false;
    // By their real paths.
    QList<TAvoidedFolder> Avoided;
};
// The profile `IDKey`'s options, avoiding the data folder and, when not empty, `backupTarget`.
TProfileSearch ProfileSearchOf(const DataStore &store, const QString &IDKey,
                               const QString &backupTarget);

// The avoided folders that are a folder item's folder or lie below it, spelled as the item's walk
// reaches them. None for a file item: its search lists one folder and enters none.
QList<TAvoidedFolder> AvoidedFoldersIn(const TItemSearch &item, const TProfileSearch &profile);

// Resets the searcher to the item's exclusions plus the global ones and the profile's options,
// and walks the item, reading along the counterpart folders that `counterpartOf` names (when
// given). Answers what the walk could not read: the item itself when it is missing
// (an unmounted disk, a renamed folder), and every folder that could not be listed.
std::vector<TSearchError> SearchItem(TFileSearchers &searcher, const TItemSearch &item,
                                     const TStrList &globalExcludeList,
                                     const TProfileSearch &profile,
                                     const TFileSearchersMethod &onFound,
                                     const TCounterpartFolder &counterpartOf = {});

// "Source missing: <path>   (Error = <system text>)" for a path that is not there, else
// "Source unreadable: ...": the words of the log (after "Error: "), the report and the summary.
QString SourceErrorText(const TSearchError &error);
// "Sources missing or unreadable: <count>": the line a summary adds when the count is not 0.
QString SourceErrorCountText(qint64 count);
