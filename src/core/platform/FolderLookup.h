#pragma once

// Looks names up in one folder through a handle on it: whoever asks about many names of one
// folder does not have the folder's path resolved again for each.

#include "FileTime.h"

#include <QString>
#include <QtGlobal>

// What is at a path, links followed.
struct TPathState {
    enum TKind : quint8 { Nothing, RegularFile, Folder, Other };
    // Nothing also where the path cannot be read.
    TKind Kind = Nothing;
    // A regular file's size and last-write time.
    qint64 Size = 0;
    TFileTime Time = 0;
};

class TFolderLookup
{
public:
    explicit TFolderLookup(const QString &folder);
    ~TFolderLookup();
    TFolderLookup(const TFolderLookup &) = delete;
    TFolderLookup &operator=(const TFolderLookup &) = delete;

    // errno of the failure to open the folder; 0 when it is open.
    int Error() const { return m_error; }
    // What is at `name` in the folder.
    TPathState StateOf(const QString &name) const;

private:
    int m_fd = -1;
    int m_error = 0;
};
