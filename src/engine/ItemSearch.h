#pragma once

// A profile's items as the backup run, the count and the new-file check search them.

#include "core/StrList.h"
#include "search/FileSearchers.h"

#include <QString>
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
};
TItemSearch ItemSearchOf(const TStrList &items, int index);

// Resets the searcher to the item's exclusions plus the global ones and walks the item. Answers
// what the walk could not read: the item itself when it is missing (an unmounted disk, a
// renamed folder), and every folder that could not be listed.
std::vector<TSearchError> SearchItem(TFileSearchers &searcher, const TItemSearch &item,
                                     const TStrList &globalExcludeList,
                                     const TFileSearchersMethod &onFound);

// "Source missing: <path>   (Error = <system text>)" for a path that is not there, else
// "Source unreadable: ...": the words of the log (after "Error: "), the report and the summary.
QString SourceErrorText(const TSearchError &error);
// "Sources missing or unreadable: <count>": the line a summary adds when the count is not 0.
QString SourceErrorCountText(qint64 count);
