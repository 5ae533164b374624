#include "KeptVersions.h"

#include "core/platform/FileSystem.h"
#include "core/platform/OwnFiles.h"

#include <QDir>
#include <algorithm>

namespace
{

const QString kFolderNameFormat = QStringLiteral("yyyy-MM-dd_HH-mm-ss");

QString withSlash(const QString &folder)
{
    return folder.endsWith(u'/') ? folder : folder + u'/';
}

class TLocalVersions : public TVersionStore
{
public:
    bool FolderExists(const QString &folder) override { return ::FolderExists(folder); }
    QStringList FoldersIn(const QString &folder) override
    {
        return QDir(folder).entryList(QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden);
    }
    bool RegularFileSizeAndTime(const QString &path, qint64 &size, TFileTime &time) override
    {
        return ::RegularFileSizeAndTime(path, size, time);
    }
    bool RemoveFolder(const QString &folder) override { return QDir(folder).removeRecursively(); }
};

// The run folders of the versions kept in `backupTarget`, oldest first.
QStringList runFoldersOf(const QString &backupTarget, TVersionStore &store)
{
    QStringList names;
    for (const QString &name :
         store.FoldersIn(withSlash(backupTarget) + VersionsFolderName + u'/')) {
        if (VersionFolderTime(name).isValid())
            names.append(name);
    }
    names.sort();
    return names;
}

} // namespace

TVersionStore &LocalVersions()
{
    static TLocalVersions local;
    return local;
}

QString VersionFolderName(const QDateTime &moment)
{
    return moment.toString(kFolderNameFormat);
}

QDateTime VersionFolderTime(const QString &name)
{
    return QDateTime::fromString(name, kFolderNameFormat);
}

TKeptVersionPlace VersionPlaceOf(const QString &backupTarget, const QString &runFolder,
                                 const QString &targetFolder)
{
    return {backupTarget, VersionsFolderName + u'/' + runFolder + u'/' +
                              targetFolder.sliced(backupTarget.size())};
}

QString VersionsRootOf(const QString &copyPath, TVersionStore &store)
{
    for (qsizetype slash = copyPath.lastIndexOf(u'/'); slash >= 0;
         slash = slash == 0 ? -1 : copyPath.lastIndexOf(u'/', slash - 1)) {
        const QString folder = copyPath.first(slash + 1);
        if (store.FolderExists(folder + VersionsFolderName))
            return folder;
    }
    return QString();
}

std::vector<TKeptVersion> KeptVersionsOf(const QString &copyPath, TVersionStore &store)
{
    std::vector<TKeptVersion> versions;
    const QString root = VersionsRootOf(copyPath, store);
    if (root.isEmpty())
        return versions;
    const QString relative = copyPath.sliced(root.size());
    for (const QString &run : runFoldersOf(root, store)) {
        TKeptVersion version;
        version.Path = root + VersionsFolderName + u'/' + run + u'/' + relative;
        if (!store.RegularFileSizeAndTime(version.Path, version.Size, version.Modified))
            continue;
        version.ReplacedAt = VersionFolderTime(run);
        versions.push_back(std::move(version));
    }
    return versions;
}

QStringList PruneKeptVersions(const QString &backupTarget, const QDateTime &limit,
                              QStringList &failed, TVersionStore &store)
{
    QStringList removed;
    const QString versions = withSlash(backupTarget) + VersionsFolderName + u'/';
    for (const QString &run : runFoldersOf(backupTarget, store)) {
        if (VersionFolderTime(run) >= limit)
            break;
        if (store.RemoveFolder(versions + run))
            removed.append(run);
        else
            failed.append(run);
    }
    return removed;
}
