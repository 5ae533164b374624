#pragma once

// The target folders a backup writes into, each with the source folder it stands for. A folder
// the backup makes is private (mode 700) while its contents are written, so that nobody else can
// look into it before it has its source folder's permissions. At the end of the run each folder
// written into, and each above it that stands for a source folder, gets its source folder's
// metadata (FileMetadata), deepest first: a folder's time is set once nothing more changes in
// it. A folder of an earlier run gets its source's metadata again whenever a run writes into it,
// so that a change of a folder's metadata alone reaches the target with the next run that
// writes a file there.
//
// An item's target folder stands for the item's folder, and each folder below it for the source
// folder at the same path below the item's folder. Folders above the item's target folder stand
// for the folders above the item's folder as long as their names agree (under the full layout
// home/u/docs/ stands for /home/u/docs/, so that a private /home/u keeps the target's home/u
// private too); a folder that the layout or the item's target folder add otherwise is made as
// any folder is. The backup target itself is never changed.

#include "core/platform/FileMetadata.h"

#include <QHash>
#include <QString>
#include <QStringView>

class TWrittenFolders
{
public:
    // `backupTarget` ends with "/".
    explicit TWrittenFolders(const QString &backupTarget) : m_root(backupTarget) {}

    // Where, in the path below the backup target of any target folder of the item whose target
    // folder is `targetBase` and whose folder is `basePath` (both ending with "/"), the folders
    // begin that stand for source folders: those are made private (see TTargetFolder::Open).
    qsizetype PrivateFrom(const QString &targetBase, QStringView basePath) const;
    // The run wrote into the target folder of the source folder `sourceFolder` of that item
    // (`basePathLength`: the length of its folder, which `sourceFolder` begins with).
    void Note(const QString &targetBase, qsizetype basePathLength, const QString &sourceFolder);
    // Gives every folder noted, and those above it that stand for source folders, its source
    // folder's metadata, deepest first, and forgets them. A runner other than root keeps the
    // right to write into them, for the next run. Returns what the target could not hold.
    TMetadataLoss Finish(TOwnership ownership);

private:
    QString m_root;
    // The last folder noted: files come folder by folder.
    QString m_lastSource;
    QString m_lastTargetBase;
    // Target folder -> the source folder it stands for.
    QHash<QString, QString> m_folders;
};
