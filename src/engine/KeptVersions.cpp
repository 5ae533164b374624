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

// The run folders of the versions kept in `backupTarget`, oldest first.
QStringList runFoldersOf(const QString &backupTarget)
{
    QStringList names;
    const QDir versions(withSlash(backupTarget) + VersionsFolderName);
    for (const QString &name :
         versions.entryList(QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden, QDir::Name)) {
        if (VersionFolderTime(name).isValid())
            names.append(name);
    }
    return names;
}

} // namespace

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

QString VersionsRootOf(const QString &copyPath)
{
    for (qsizetype slash = copyPath.lastIndexOf(u'/'); slash >= 0;
         slash = slash == 0 ? -1 : copyPath.lastIndexOf(u'/', slash - 1)) {
        const QString folder = copyPath.first(slash + 1);
        if (FolderExists(folder + VersionsFolderName))
            return folder;
    }
    return QString();
}

std::vector<TKeptVersion> KeptVersionsOf(const QString &copyPath)
{
    std::vector<TKeptVersion> versions;
    const QString root = VersionsRootOf(copyPath);
    if (root.isEmpty())
        return versions;
    const QString relative = copyPath.sliced(root.size());
    for (const QString &run : runFoldersOf(root)) {
        TKeptVersion version;
        version.Path = root + VersionsFolderName + u'/' + run + u'/' + relative;
        if (!RegularFileSizeAndTime(version.Path, version.Size, version.Modified))
            continue;
        version.ReplacedAt = VersionFolderTime(run);
        versions.push_back(std::move(version));
    }
    return versions;
}

QStringList PruneKeptVersions(const QString &backupTarget, const QDateTime &limit,
                              QStringList &failed)
{
    QStringList removed;
    const QString versions = withSlash(backupTarget) + VersionsFolderName + u'/';
    for (const QString &run : runFoldersOf(backupTarget)) {
        if (VersionFolderTime(run) >= limit)
            break;
        // Links inside are removed, never followed.
        if (QDir(versions + run).removeRecursively())
            removed.append(run);
        else
            failed.append(run);
    }
    return removed;
}
