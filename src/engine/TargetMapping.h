#pragma once

// Where an item's files go below the backup target. Only the base folder is mapped: below it
// every layout keeps the item's own subfolder tree, so a found file's target is the target base
// plus the file's path relative to the source base.

#include <QString>

// The profile's "DirStruct" number. A hand-edited profile may hold any other value, which maps
// like dsRelative; the fixed underlying type keeps such values well defined.
enum TDirStruct : int {
    dsRelative = 0, // the backup target plus the item's own target folder
    dsFull = 1,     // the whole source path below the backup target
    dsFlat = 2,     // the whole source path as one folder name, "_" for each separator
};

// What a backup does with a file whose target exists (the profile's "FileConflict" number).
enum TFileConflict : int {
    fcSkip = 0,      // copy only files whose target does not exist
    fcOverwrite = 1, // copy every file
    fcUpdate = 2,    // copy when the sizes differ or the times lie 5 seconds or more apart
};

// Replaces `NewDirBase`, which holds the item's target folder on entry, by the target base for
// the source base `SourceBase` (with trailing "/") below `BackupTarget`. The root plays the role
// of a drive: '/abc/data/' becomes 'abc/data/' (dsFull) or 'abc_data' (dsFlat), and a source
// base of "/" alone maps to the backup target itself. The result ends with "/".
void MapTargetBase(const QString &SourceBase, const QString &BackupTarget, QString &NewDirBase,
                   TDirStruct DirStruct);

// True when one target base lies inside the other (or both are the same folder): files of the
// two items may then map to one target path. Both end with "/".
bool TargetBasesOverlap(const QString &A, const QString &B, Qt::CaseSensitivity Case);
