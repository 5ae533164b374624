#include "ItemSearch.h"

#include "core/DataStore.h"
#include "core/Records.h"

TStrList LoadItemList(const DataStore &store, const QString &IDKey)
{
    TStrList list = MakeItemList();
    list.LoadFromFile(store.ItemListFileName(IDKey));
    NormalizeItemList(list);
    return list;
}

TItemSearch ItemSearchOf(const TStrList &items, int index)
{
    TItemSearch item;
    const QString file = items.GetTokenStr(index, "File");
    item.TargetDir = items.GetTokenStr(index, "TargetDir");
    item.Exclude = TrimBlanks(items.GetTokenStr(index, "Exclude")).toString();
    if (items.GetTokenAsBoolean(index, "IsDir")) {
        item.BasePath = file;
        item.Mask = QStringLiteral("*.*");
    } else {
        const qsizetype slash = file.lastIndexOf(u'/');
        item.BasePath = file.first(slash + 1);
        item.Mask = file.sliced(slash + 1);
        if (item.Mask.isEmpty())
            item.Mask = QStringLiteral("*.*");
    }
    if (!item.BasePath.endsWith(u'/'))
        item.BasePath += u'/';
    return item;
}

void SearchItem(TFileSearchers &searcher, const TItemSearch &item,
                const TStrList &globalExcludeList, const TFileSearchersMethod &onFound)
{
    searcher.Reset(true);
    searcher.SetFilesExcluded(item.Exclude);
    searcher.AppendExcludedList(globalExcludeList);
    searcher.Search(item.BasePath, item.Mask, onFound);
}
