/*
 * Sets up a backup engine with its store, history and log over folders under one root, adds
 * profiles and reads back what a backup recorded. The row from AddProfile is the handle the other
 * methods take, and its IDKey token locates both the item list and the history file.
 */
#include "EngineFixture.h"

#include "core/ItemPaths.h"
#include "core/Records.h"

namespace
{
// "yyyy-mm-dd hh:nn " before every non-empty log line.
constexpr int kLogStampLength = 17;
} // namespace

// Members are initialised in the order the class declares them, so Root and Store must be declared
// before those built from them.
EngineFixture::EngineFixture()
    : Source(Root.makeFolder("src")), Target(Root.makeFolder("target")), Store(Root.folder("prog")),
      BackupTarget(Target.chopped(1)), History(Store), Log(Store.LogsFileName),
      Engine(Store, History, Log, Front, Sleep)
{
    Store.Open();
}

int EngineFixture::AddProfile(const QStringList &paths, TFileConflict conflict, TDirStruct layout)
{
    // The name uses the count before the addition, so an empty store gets "Profile 0".
    const int row =
        Store.AddProfile(QStringLiteral("Profile %1").arg(Store.ProfileList.Count()), QString());
    TStrList items = MakeItemList();
    items.Sort();
    for (const QString &path : paths)
        AddPath(items, path);
    items.SaveToFile(Store.ItemListFileName(ProfileToken(row, "IDKey")));
    // Counts the list as saved, not the paths passed in.
    Store.SetProfileDirCount(row, items.Count());
    Store.UpdateProfileToken(row, "FileConflict", QString::number(conflict));
    Store.UpdateProfileToken(row, "DirStruct", QString::number(layout));
    return row;
}

BackupEngine::TBackupReport EngineFixture::Backup(int row, bool checkInHist)
{
    return Engine.Backup(row, BackupTarget, checkInHist);
}

QStringList EngineFixture::HistoryRecords(int row) const
{
    TStrList list;
    list.LoadFromFile(Store.HistFileName(ProfileToken(row, "IDKey")));
    return list.Lines();
}

QString EngineFixture::ProfileToken(int row, const QString &name) const
{
    return Store.ProfileList.GetTokenStr(row, name);
}

QStringList EngineFixture::LogMessages() const
{
    QStringList messages;
    // Empty lines carry no stamp and sliced() needs at least that many characters, so they pass
    // unchanged; "2024-01-02 10:20 Done" gives "Done".
    for (const QString &line : Log.Lines())
        messages.append(line.isEmpty() ? line : line.sliced(kLogStampLength));
    return messages;
}
