#include "ItemSearch.h"

#include "core/DataStore.h"
#include "core/Records.h"
#include "core/platform/FileSystem.h"
#include "core/platform/SystemError.h"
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
    if (items.GetTokenAsBoolean(index, "IsDir")) {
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

std::vector<TSearchError> SearchItem(TFileSearchers &searcher, const TItemSearch &item,
                                     const TStrList &globalExcludeList,
                                     const TFileSearchersMethod &onFound)
{
    searcher.Reset(true);
    searcher.SetMatchLiteral(item.LiteralMask);
    searcher.SetFilesExcluded(item.Exclude);
    searcher.AppendExcludedList(globalExcludeList);
    searcher.Search(item.BasePath, item.Mask, onFound);
    std::vector<TSearchError> errors = searcher.Errors();
    // A file item lists its folder for its name, so a missing file shows only here. A stopped
    // search proves nothing.
    if (item.LiteralMask && errors.empty() && !searcher.UserStop()) {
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
