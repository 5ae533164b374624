#pragma once

// A backed-up copy or a kept version on a local disk, as a restore looks at it and reads it.
// Whoever may write the backup target may put a link in place of a copy, of a kept version or of
// a folder above them, and a restore run by another user would read through it what only that
// user may read. So a copy is reached from its backup target down, each folder opened relative to
// the one above without following a link, and only a regular file is read, of the size the
// history records.
//
// The walk starts at the outermost folder above the copy that holds the target marker: a marker
// reached lower down through a planted link (another target's) cannot move the start below that
// link. Without a marker it starts at the folder that holds the version folder, for a kept
// version, or else at the copy's own folder, so that at least the copy itself is never a link
// followed.

#include "core/platform/FileDescriptor.h"
#include "core/platform/FileTime.h"
#include "core/platform/TargetFolder.h"

#include <QString>
#include <utility>
#include <vector>

// What a look at a copy found.
struct TCopyLook {
    // Nothing is there, nor perhaps the folder it would lie in.
    bool Missing = false;
    // Why the copy is not to be restored ("The copy is a link", ...); empty when it may be. A check
    // of the content against the history would belong beside the check of the size.
    QString Problem;
    qint64 Size = 0;
    TFileTime Modified = 0;
};

// Looks at copies and kept versions, and opens them for reading. The last target found by its
// marker and the last few folders opened are kept, so that the files of one folder cost one look
// each; a link planted after a folder was opened cannot lead out of it. Keep one for one plan or
// one restore, not longer: an open folder keeps its disk from being unmounted.
class TBackedUpCopies
{
public:
    // Looks at the copy or kept version at `copy`. `recordedSize`: the size the history records
    // for it; -1 for a kept version, which the history does not describe.
    TCopyLook LookAt(const QString &copy, qint64 recordedSize);
    // Opens it for reading after the same checks: `file` is open only when no problem was found.
    TCopyLook Open(const QString &copy, qint64 recordedSize, TFileDescriptor &file);

private:
    // Where the walk to a copy starts, the folders below it and the copy's name.
    struct TPlace {
        QString Root;
        QString Folders;
        QString Name;
    };
    TPlace placeOf(const QString &copy);
    const TTargetFolder &folderOf(const TPlace &place);

    QString m_markerRoot;
    // By root and folders, the one used last at the end.
    std::vector<std::pair<QString, TTargetFolder>> m_folders;
};

// The problem of a copy of `size` bytes whose history records `recordedSize` (-1: none); empty
// when they agree.
QString SizeProblem(qint64 size, qint64 recordedSize);
