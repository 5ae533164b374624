/*
 * Turns a profile's stored item rows into searches and runs them on a searcher that the caller
 * supplies. LoadItemList gives the rows, ItemSearchOf makes a base folder and mask of one row, and
 * ProfileSearchOf gathers what applies to the whole profile; SearchItem takes both results and
 * returns what could not be read. SourceErrorText puts such an error into words.
 */
#include "ItemSearch.h"

#include "core/DataStore.h"
#include "core/Records.h"
#include "core/platform/FileSystem.h"
#include "core/platform/SystemError.h"
#include "logs/LogBuffer.h"

namespace
{

// The profile's item list as stored, less the lines that name no path (left in `unreadable`).
TStrList storedItems(const DataStore &store, const QString &IDKey, QStringList &unreadable)
{
    TStrList list = MakeItemList();
    list.LoadFromFile(store.ItemListFileName(IDKey));
    unreadable = TakeUnreadableItems(list);
    return list;
}

} // namespace

TStrList LoadItemList(const DataStore &store, const QString &IDKey, LogBuffer &log)
{
    QStringList unreadable;
    TStrList list = storedItems(store, IDKey, unreadable);
    for (const QString &line : unreadable)
        log.AddLog(QStringLiteral("Item line without a path skipped: \"") + line + u'"');
    // Lines without a path are already gone here, so only rows that name one are normalized.
    NormalizeItemList(list);
    return list;
}

// A folder row "/data/docs" gives the base "/data/docs/" and the mask "*.*"; a file row
// "/data/a.txt" gives "/data/", "a.txt" and a literal mask.
TItemSearch ItemSearchOf(const TStrList &items, int index)
{
    TItemSearch item;
    const QString file = items.GetTokenStr(index, "File");
    item.TargetDir = items.GetTokenStr(index, "TargetDir");
    item.Exclude = TrimBlanks(items.GetTokenStr(index, "Exclude")).toString();
    item.IsDir = items.GetTokenAsBoolean(index, "IsDir");
    if (item.IsDir) {
        item.BasePath = file;
        item.Mask = QStringLiteral("*.*");
    } else {
        const qsizetype slash = file.lastIndexOf(u'/');
        item.BasePath = file.first(slash + 1);
        item.Mask = file.sliced(slash + 1);
        // A file row that ends in "/" leaves no name. It falls back to "*.*" and stays
        // non-literal, so SearchItem does not check afterwards for a file of that name.
        item.LiteralMask = !item.Mask.isEmpty();
        if (item.Mask.isEmpty())
            item.Mask = QStringLiteral("*.*");
    }
    // Paths are later joined by plain concatenation, so the slash must be there; the test keeps
    // "/" from becoming "//".
    if (!item.BasePath.endsWith(u'/'))
        item.BasePath += u'/';
    return item;
}

QStringList ItemFoldersOf(const DataStore &store, const QString &IDKey)
{
    QStringList unreadable;
    // The list is not normalized here, so a folder nested in another item's folder still gets its
    // own entry.
    const TStrList items = storedItems(store, IDKey, unreadable);
    QStringList folders;
    for (int i = 0; i < items.Count(); ++i)
        folders.append(ItemSearchOf(items, i).BasePath);
    return folders;
}

TProfileSearch ProfileSearchOf(const DataStore &store, const QString &IDKey,
                               const QString &backupTarget)
{
    TProfileSearch profile;
    int row = -1;
    // A profile that is not found keeps SkipHidden false, and its folders are avoided all the
    // same.
    if (store.ProfileList.Seek(IDKey, row))
        profile.SkipHidden = store.ProfileList.GetTokenAsBoolean(row, "SkipHidden");
    const auto avoid = [&profile](const QString &folder, const QString &kind) {
        const QString real = folder.isEmpty() ? QString() : RealFolderPath(folder);
        if (!real.isEmpty())
            profile.Avoided.append({real, kind});
    };
    avoid(backupTarget, QStringLiteral("backup target"));
    avoid(store.DataFolder(), QStringLiteral("data folder"));
    return profile;
}

QList<TAvoidedFolder> AvoidedFoldersIn(const TItemSearch &item, const TProfileSearch &profile)
{
    QList<TAvoidedFolder> inside;
    if (!item.IsDir || profile.Avoided.isEmpty())
        return inside;
    // The avoided folders are held by real path, so the item's base must be resolved too before
    // the two can be compared.
    const QString realBase = RealFolderPath(item.BasePath);
    if (realBase.isEmpty())
        return inside;
    for (const TAvoidedFolder &avoided : profile.Avoided) {
        // The closing slashes keep "/disk/back/" from matching "/disk/backup/". The rest is put
        // behind the item's own spelling: for an item "/link/" that really is "/disk/data/", the
        // avoided "/disk/data/copies/" becomes "/link/copies/".
        if (avoided.Path.startsWith(realBase))
            inside.append({item.BasePath + avoided.Path.sliced(realBase.size()), avoided.Kind});
    }
    return inside;
}

std::vector<TSearchError> SearchItem(TFileSearchers &searcher, const TItemSearch &item,
                                     const TStrList &globalExcludeList,
                                     const TProfileSearch &profile,
                                     const TFileSearchersMethod &onFound,
                                     const TCounterpartFolder &counterpartOf)
{
    searcher.Reset(true, profile.SkipHidden);
    searcher.SetMatchLiteral(item.LiteralMask);
    searcher.SetFilesExcluded(item.Exclude);
    searcher.AppendExcludedList(globalExcludeList);
    QStringList avoided;
    for (const TAvoidedFolder &folder : AvoidedFoldersIn(item, profile))
        avoided.append(folder.Path);
    // Set for each item, even when the list is empty, so that no folder avoided for an earlier
    // item stays in force.
    searcher.SetAvoidedFolders(avoided);
    searcher.SetCounterpartFolders(counterpartOf);
    searcher.Search(item.BasePath, item.Mask, onFound);
    std::vector<TSearchError> errors = searcher.Errors();
    // A file item lists its folder for its name, so a missing file shows only here. A stopped
    // search proves nothing.
    if (item.LiteralMask && errors.empty() && !searcher.UserStop()) {
        // Puts the item's full path together again: "/data/" and "a.txt" give "/data/a.txt".
        const QString file = item.BasePath + item.Mask;
        if (const int error = PathError(file))
            errors.push_back({file, error});
    }
    return errors;
}

QString SourceErrorText(const TSearchError &error)
{
    return (IsMissingError(error.Error) ? QStringLiteral("Source missing: ")
                                        : QStringLiteral("Source unreadable: ")) +
           error.Path + QStringLiteral("   (Error = ") + ErrorText(error.Error) + u')';
}

QString SourceErrorCountText(qint64 count)
{
    return QStringLiteral("Sources missing or unreadable: %1").arg(count);
}
