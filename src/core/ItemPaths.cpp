#include "ItemPaths.h"

#include "DateText.h"
#include "Records.h"
#include "TextHelpers.h"
#include "platform/FileSystem.h"

int AddPath(TStrList &list, const QString &path)
{
    if (path.isEmpty())
        return -1;
    const bool isDir = PathExists(path) && !FileExists(path);
    const QString file = isDir && !path.endsWith(u'/') ? path + u'/' : path;
    if (FindItem(list, file) >= 0)
        return -1;
    const QString base = isDir ? file : file.first(file.lastIndexOf(u'/') + 1);
    const QString size = isDir ? QString() : QString::number(PathSize(file));
    return list.AddTokenValues({file, size, DateTimeText(FileOrFolderTime(file)), isDir,
                                u'/' + LastFolderName(base), QString()});
}

int FindItem(const TStrList &list, QStringView file)
{
    for (int row = 0; row < list.Count(); ++row) {
        if (TrimBlanks(TokenView(list[row], 1, RecordSeparator)) == file)
            return row;
    }
    return -1;
}

void SaveItemList(const TStrList &items, const QStringList &unreadable, const QString &fileName)
{
    TStrList all;
    all.Assign(items);
    all.ClearSorted();
    for (const QString &line : unreadable)
        all.Add(line);
    all.SaveToFile(fileName);
}

QString StoredTargetDir(const QString &typed)
{
    const QString stored = TrimBlanks(EncodeLineBreaks(typed)).toString();
    return stored.isEmpty() ? QStringLiteral("/") : stored;
}

QString StoredExclusions(const QString &lines)
{
    QString text = lines;
    text.replace(QStringLiteral("\r\n"), QStringLiteral(";"));
    return TrimBlanks(text).toString();
}
