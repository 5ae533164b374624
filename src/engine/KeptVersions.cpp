/*
 * Finds, lists and prunes the earlier copies kept in a backup target's version folder. The run
 * folders' names carry the logic: each is a formatted time, so parsing it tells a run folder from
 * anything else, and sorting the names puts the runs in time order. KeptVersionsOf climbs from a
 * copy to its root and looks for the same relative path in each run, while PruneKeptVersions goes
 * through the runs from the oldest up to a limit. Both reach storage only through a TVersionStore.
 */
#include "KeptVersions.h"

#include "core/platform/FileSystem.h"
#include "core/platform/OwnFiles.h"
#include "core/platform/TargetFolder.h"

#include <algorithm>
#include <cerrno>

namespace
{

// Fixed-width parts from year down to second make text order the same as time order. Two moments
// within one second give the same name.
const QString kFolderNameFormat = QStringLiteral("yyyy-MM-dd_HH-mm-ss");

QString withSlash(const QString &folder)
{
    return folder.endsWith(u'/') ? folder : folder + u'/';
}

// The run folders of the versions kept in `backupTarget`, oldest first.
QStringList runFoldersOf(const QString &backupTarget, TVersionStore &store)
{
    QStringList names;
    for (const QString &name :
         store.FoldersIn(withSlash(backupTarget) + VersionsFolderName + u'/')) {
        // A folder named "notes", say, does not parse as a time and is dropped here, which keeps
        // it out of both the version list and pruning.
        if (VersionFolderTime(name).isValid())
            names.append(name);
    }
    names.sort();
    return names;
}

} // namespace

bool TLocalVersions::FolderExists(const QString &folder)
{
    return IsRealFolder(folder);
}

bool TLocalVersions::IsLink(const QString &path)
{
    return IsSymbolicLink(path);
}

QStringList TLocalVersions::FoldersIn(const QString &folder)
{
    // Splits "/t/v/" into the parent "/t/" and the name "v". Without the closing slash, chopped(1)
    // would cut a letter off the name.
    const QString path = folder.chopped(1);
    const qsizetype slash = path.lastIndexOf(u'/');
    return TTargetFolder::OpenExisting(path.first(slash + 1), path.sliced(slash + 1))
        .FolderAndLinkNames();
}

TCopyLook TLocalVersions::LookAt(const QString &path, qint64 recordedSize)
{
    return m_copies.LookAt(path, recordedSize);
}

bool TLocalVersions::CopySizeAndTime(const QString &path, qint64 &size, TFileTime &time)
{
    const TCopyLook look = LookAt(path, -1);
    // Both are written even when nothing is at the path, so a caller must go by the returned
    // value.
    size = look.Size;
    time = look.Modified;
    return !look.Missing;
}

TVersionStore::TRemoval TLocalVersions::RemoveRunFolder(const QString &backupTarget,
                                                        const QString &run, QString &link)
{
    const TTargetFolder versions = TTargetFolder::OpenExisting(backupTarget, VersionsFolderName);
    if (versions.Outcome() == TTargetFolder::TOutcome::LinkInTheWay) {
        link = versions.FailedAt();
        return TRemoval::LinkLeftAlone;
    }
    const int error = versions.IsOpen() ? versions.RemoveTree(run) : versions.Error();
    // ELOOP is the system's error for a link met where none may be followed. It is reported as a
    // link left alone, under the run folder's path, and not as a failed removal.
    if (error == ELOOP) {
        link = withSlash(backupTarget) + VersionsFolderName + u'/' + run;
        return TRemoval::LinkLeftAlone;
    }
    return error == 0 ? TRemoval::Removed : TRemoval::Failed;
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
    // For the target "/b/" and the folder "/b/docs/", the second part is the version folder, the
    // run folder and then "docs/". The slicing needs targetFolder to begin with backupTarget.
    return {backupTarget, VersionsFolderName + u'/' + runFolder + u'/' +
                              targetFolder.sliced(backupTarget.size())};
}

QString VersionsRootOf(const QString &copyPath, TVersionStore &store)
{
    // For "/b/docs/a.txt" this tries "/b/docs/", "/b/" and "/". The step from 0 to -1 has to be
    // explicit: lastIndexOf() counts a negative start from the end of the string, so the search
    // would begin again there.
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
        // A run that did not replace this copy has nothing at its path, so this is no error.
        if (!store.CopySizeAndTime(version.Path, version.Size, version.Modified))
            continue;
        version.ReplacedAt = VersionFolderTime(run);
        versions.push_back(std::move(version));
    }
    return versions;
}

TPruneResult PruneKeptVersions(const QString &backupTarget, const QDateTime &limit,
                               TVersionStore &store)
{
    TPruneResult result;
    const QString versions = withSlash(backupTarget) + VersionsFolderName;
    // Checked before the folders are listed, so that nothing behind such a link is taken for a run
    // folder.
    if (store.IsLink(versions)) {
        result.LinksLeftAlone.append(versions);
        return result;
    }
    for (const QString &run : runFoldersOf(backupTarget, store)) {
        // The runs come oldest first, so the first one at or after the limit ends the loop, and a
        // run exactly at the limit stays. The breaks inside the switch leave only the switch.
        if (VersionFolderTime(run) >= limit)
            break;
        QString link;
        switch (store.RemoveRunFolder(backupTarget, run, link)) {
        case TVersionStore::TRemoval::Removed:
            result.Removed.append(run);
            break;
        case TVersionStore::TRemoval::Failed:
            result.Failed.append(run);
            break;
        case TVersionStore::TRemoval::LinkLeftAlone:
            // Once, should the version folder itself have become a link meanwhile.
            if (!result.LinksLeftAlone.contains(link))
                result.LinksLeftAlone.append(link);
            break;
        }
    }
    return result;
}
