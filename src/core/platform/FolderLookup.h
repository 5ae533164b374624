#pragma once

// Looks names up in one folder through a handle on it: whoever asks about many names of one
// folder does not have the folder's path resolved again for each. The folder lies below a root
// (a backup target) and is reached from it without following any link, and no name is followed
// either: a link planted in the target can never answer for a file elsewhere.

#include "FileTime.h"
#include "TargetFolder.h"

#include <QString>
#include <QStringView>
#include <QtGlobal>

// What is at a path; a link is never followed (it is Other).
struct TPathState {
    enum TKind : quint8 { Nothing, RegularFile, Folder, Other };
    // Nothing also where the path cannot be read.
    TKind Kind = Nothing;
    // A regular file's size and last-write time.
    qint64 Size = 0;
    TFileTime Time = 0;
};

// The folder `Relative` ("a/b/") below the folder `Root`, which is taken as the user named it.
struct TFolderBelow {
    QString Root;
    QString Relative;
};

class TFolderLookup
{
public:
    explicit TFolderLookup(const TFolderBelow &folder);

    // errno of the failure to open the folder (ENOENT when it is missing, ELOOP when a link
    // stands in its way); 0 when it is open.
    int Error() const { return m_folder.Error(); }
    // What is at `name` in the folder.
    TPathState StateOf(const QString &name) const;

private:
    TTargetFolder m_folder;
};
