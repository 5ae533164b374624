/*
 * Defines the layout of the profile, item and history records and makes the lists that hold them.
 * The text helpers turn line breaks into a form that fits on one line of a data file and back. The
 * item helpers prepare a loaded list for searching: TakeUnreadableItems takes out lines without a
 * path, and NormalizeItemList drops folders already covered by another one, for which the list
 * must arrive ordered by File.
 */
#include "Records.h"

#include "TextHelpers.h"

#include <QDir>
#include <QSet>

const char *const AppVersion = FERNHOLD_VERSION;
const QString AppCaption = QStringLiteral("Fernhold v" FERNHOLD_VERSION);

const QStringList ProfileTokenNames = {
    "Checked",      "Name",       "Desc",          "IDKey",        "DirCount",     "BackupDate",
    "FileConflict", "DirStruct",  "LastBackupDir", "BackupedFile", "BackupedSize", "DiskFree",
    "DiskSize",     "SkipHidden", "KeepVersions",  "SkipOwners"};
// File has to stay first: TakeUnreadableItems and RemoveNestedFolders read the path as token 1,
// not by name.
const QStringList ItemTokenNames = {"File",  "FileSize",  "FileDate",
                                    "IsDir", "TargetDir", "Exclude"};
const QStringList HistTokenNames = {"File", "BackupDate", "TargetDir", "FileSize", "FileDate"};

namespace
{

TStrList makeRecordList(const QStringList &tokenNames, const QString &sortKey)
{
    TStrList list;
    list.TokenSplitChar = RecordSeparator;
    list.SetTokenNames(tokenNames);
    list.SetAsTokenSort();
    list.SetTokenSortKey(sortKey);
    return list;
}

QString withTrailingSeparator(const QString &path)
{
    return path.endsWith(QDir::separator()) ? path : path + QDir::separator();
}

} // namespace

bool IsStorableText(QStringView text)
{
    return !text.contains(RecordSeparator);
}

bool IsStorablePath(QStringView path)
{
    return IsStorableText(path) && !path.contains(u'\r') && !path.contains(u'\n');
}

TStrList MakeProfileList()
{
    return makeRecordList(ProfileTokenNames, "IDKey");
}

TStrList MakeItemList()
{
    return makeRecordList(ItemTokenNames, "File");
}

TStrList MakeHistoryList()
{
    return makeRecordList(HistTokenNames, "File");
}

QString EncodeLineBreaks(const QString &text)
{
    QString result;
    result.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        if (c == u'\r') {
            // CR LF is one line break, so its LF is skipped: "a\r\nb" gives "a$!b", not two marks.
            if (i + 1 < text.size() && text[i + 1] == u'\n')
                ++i;
            result += QStringLiteral("$!");
        } else if (c == u'\n') {
            result += QStringLiteral("$!");
        } else {
            result += c;
        }
    }
    return result;
}

QString DecodeLineBreaks(const QString &text)
{
    QString result = text;
    // Each mark comes back as CR LF, also where the text first had a lone CR or LF.
    return result.replace(QStringLiteral("$!"), QStringLiteral("\r\n"));
}

QString OneLineText(const QString &text)
{
    // Encoding first leaves a single form to replace: "a\nb$!c" gives "a, b, c".
    return EncodeLineBreaks(text).replace(QStringLiteral("$!"), QStringLiteral(", "));
}

QStringList TakeUnreadableItems(TStrList &list)
{
    QStringList unreadable;
    // Going backwards keeps the indexes still to be visited valid after a Delete; prepend then
    // restores the original order of the lines.
    for (int i = list.Count() - 1; i >= 0; --i) {
        if (TrimBlanks(TokenView(list[i], 1, list.TokenSplitChar)).isEmpty()) {
            unreadable.prepend(list[i]);
            list.Delete(i);
        }
    }
    return unreadable;
}

void RemoveNestedFolders(TStrList &list)
{
    if (list.Count() <= 1)
        return;
    const QChar sep = list.TokenSplitChar;
    TStrList kept;
    kept.AssignConfig(list);
    // Paths are compared exactly, as the file system names them: "/x/Photos/2020/" does not lie
    // inside "/x/photos/". The list's order folds letter case for reading, so an earlier kept
    // folder need not be the last one kept: every folder of the path is looked up instead.
    QSet<QString> keptFolders;
    for (int i = 0; i < list.Count(); ++i) {
        // With the separator at the end, "/a/b/" is not taken for a parent of "/a/bc/".
        const QString path = withTrailingSeparator(GetToken(list[i], 1, sep));
        bool nested = false;
        // For "/a/b/" the lookups are "/", "/a/" and "/a/b/". The whole path is among them, so a
        // second record of the same folder is dropped as well.
        for (qsizetype slash = path.indexOf(u'/'); slash >= 0 && !nested;
             slash = path.indexOf(u'/', slash + 1))
            nested = keptFolders.contains(path.first(slash + 1));
        if (nested)
            continue;
        kept.Add(list[i]);
        keptFolders.insert(path);
    }
    // The flag is read before Assign and cleared again afterwards if it was clear, so that
    // dropping nested lines does not itself count as a change.
    const bool modified = list.IsModified();
    list.Assign(kept);
    list.ClearSorted();
    if (!modified)
        list.ResetModified();
}

void NormalizeItemList(TStrList &list)
{
    // Files are set aside in the copy because they are kept even when they lie inside a listed
    // folder; only folders go through the nesting check.
    TStrList copy;
    copy.Assign(list);
    const int isDir = list.TokenNamesIndex("IsDir");
    for (int i = list.Count() - 1; i >= 0; --i) {
        if (!list.GetTokenAsBoolean(i, isDir))
            list.Delete(i);
    }
    RemoveNestedFolders(list);
    // Needed here too, since RemoveNestedFolders returns early, without clearing the sorted state,
    // when at most one folder is left.
    list.ClearSorted();
    for (int i = 0; i < copy.Count(); ++i) {
        if (!copy.GetTokenAsBoolean(i, isDir))
            list.Add(copy[i]);
    }
    list.Sort();
}

QString RecordFileName(const QString &prefix, const QString &idKey)
{
    return prefix + ZeroPad(idKey, 4) + QStringLiteral(".txt");
}
