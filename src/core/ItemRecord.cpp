/*
 * Builds the values of a new item record from a path: ItemPathOf settles its form first, and
 * DefaultTargetDir relies on the "/" it leaves at the end of a folder.
 */
#include "ItemRecord.h"

#include "DateText.h"
#include "Records.h"
#include "TextHelpers.h"
#include "platform/FileSystem.h"

TItemPath ItemPathOf(const QString &path)
{
    const bool isDir = PathExists(path) && !FileExists(path);
    return {isDir && !path.endsWith(u'/') ? path + u'/' : path, isDir};
}

QString DefaultTargetDir(const TItemPath &item)
{
    // '/abc/data/x.txt' is cut to '/abc/data/'. A name without "/" makes lastIndexOf give -1, so
    // left(0) leaves an empty base.
    const QString baseFolder =
        item.IsDir ? item.File : item.File.left(item.File.lastIndexOf(u'/') + 1);
    return u'/' + LastFolderName(baseFolder);
}

QList<TokenValue> NewItemValues(const TItemPath &item)
{
    const QString size = item.IsDir ? QString() : QString::number(PathSize(item.File));
    return {item.File,
            size,
            DateTimeText(FileOrFolderTime(item.File)),
            item.IsDir,
            DefaultTargetDir(item),
            QString()};
}

bool RecordCanHold(QStringView text)
{
    return !text.contains(RecordSeparator) && !text.contains(u'\r') && !text.contains(u'\n');
}
