/*
 * Builds and searches item records and normalizes the texts typed for them. AddPath settles the
 * final spelling of a path before asking FindItem, so a folder given with or without its trailing
 * "/" is one item. The target folder checks only report: storing a text does not refuse "..", so
 * code that accepts one has to ask LeavesBackupTarget itself.
 */
#include "ItemPaths.h"

#include "DateText.h"
#include "Records.h"
#include "TextHelpers.h"
#include "core/platform/FileNames.h"
#include "core/platform/FileSystem.h"

const QString ParentFolderRefused =
    QStringLiteral("A target folder cannot contain \"..\": it must stay inside the backup target.");

int AddPath(TStrList &list, const QString &path)
{
    if (path.isEmpty())
        return -1;
    // A missing path counts as a file, so it gets no trailing "/".
    const bool isDir = PathExists(path) && !FileExists(path);
    const QString file = isDir && !path.endsWith(u'/') ? path + u'/' : path;
    if (FindItem(list, file) >= 0)
        return -1;
    // For "/x/Photos/a.jpg" this is "/x/Photos/", which makes the target "/Photos".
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
    // With sorting off, the added lines stay behind the items; working on a copy leaves the
    // caller's list untouched.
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
    // "*.tmp" and "*.bak" on two lines become "*.tmp;*.bak".
    text.replace(QStringLiteral("\r\n"), QStringLiteral(";"));
    return TrimBlanks(text).toString();
}

bool LeavesBackupTarget(QStringView targetDir)
{
    // Whole components are compared, so "/a/../b" is caught while "/a..b" passes.
    for (const QStringView component : targetDir.split(u'/'))
        if (component == u"..")
            return true;
    return false;
}

QString SharedTargetDirNote(const TStrList &list, int row)
{
    const int targetDir = list.TokenNamesIndex("TargetDir");
    const QString target = list.GetTokenStr(row, targetDir);
    QStringList others;
    for (int other = 0; other < list.Count(); ++other) {
        if (other != row && list.GetTokenStr(other, targetDir) == target)
            others.append(DisplayFileName(list.GetTokenStr(other, "File")));
    }
    if (others.isEmpty())
        return QString();
    return QStringLiteral("Note: the target folder %1 is also used by %2; a file that two items "
                          "would write to one path is reported as a failure, not overwritten.")
        .arg(target, others.join(QStringLiteral(", ")));
}
