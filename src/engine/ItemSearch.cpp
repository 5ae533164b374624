#include "ItemSearch.h"

#include "core/DataStore.h"
#include "core/Records.h"
#include "core/platform/FileSystem.h"
#include "logs/LogBuffer.h"

TStrList LoadItemList(const DataStore &store, const QString &IDKey, LogBuffer &log)
{
    TStrList list = MakeItemList();
    list.LoadFromFile(store.ItemListFileName(IDKey));
    for (const QString &line : TakeUnreadableItems(list))
        log.AddLog(QStringLiteral("Item line without a path skipped: \"") + line + u'"');
    NormalizeItemList(list);
    return list;
}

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
        item.LiteralMask = !item.Mask.isEmpty();
        if (item.Mask.isEmpty())
            item.Mask = QStringLiteral("*.*");
    }
    if (!item.BasePath.endsWith(u'/'))
        item.BasePath += u'/';
    return item;
}

TProfileSearch ProfileSearchOf(const DataStore &store, const QString &IDKey,
                               const QString &backupTarget)
{
    TProfileSearch profile;
    int row = -1;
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
    const QString realBase = RealFolderPath(item.BasePath);
    if (realBase.isEmpty())
        return inside;
    for (const TAvoidedFolder &avoided : profile.Avoided) {
        if (avoided.Path.startsWith(realBase))
            inside.append({item.BasePath + avoided.Path.sliced(realBase.size()), avoided.Kind});
    }
    return inside;
}

void SearchItem(TFileSearchers &searcher, const TItemSearch &item,
                const TStrList &globalExcludeList, const TProfileSearch &profile,
                const TFileSearchersMethod &onFound)
{
    searcher.Reset(true, profile.SkipHidden);
    searcher.SetMatchLiteral(item.LiteralMask);
    searcher.SetFilesExcluded(item.Exclude);
    searcher.AppendExcludedList(globalExcludeList);
    QStringList avoided;
    for (const TAvoidedFolder &folder : AvoidedFoldersIn(item, profile))
        avoided.append(folder.Path);
    searcher.SetAvoidedFolders(avoided);
    searcher.Search(item.BasePath, item.Mask, onFound);
}
