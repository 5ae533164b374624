#pragma once

// What the program asks the file system about paths: existence, sizes, times, free space, and
// the creation of folders. Symbolic links are followed: a link to a file is that file.
// Failures show only in the results; nothing here raises an error.

#include "FileTime.h"

#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <optional>

// Creates the folder part of `fileName` (up to its last "/") with all missing parents, each with
// `mode` less the umask. Reports nothing: a folder that cannot be made shows as the error of the
// next write into it.
void ForceFileFolder(const QString &fileName, unsigned mode = 0777);

// True when a file or a folder exists at `path`.
bool PathExists(const QString &path);
// 0 when something exists at `path`, else the errno that says why it cannot be reached (missing,
// not searchable, too long).
int PathError(const QString &path);
// True when a file (not a folder) exists at `path`.
bool FileExists(const QString &path);
// True when a folder (or a link to one) exists at `path`.
bool FolderExists(const QString &path);
// True when the folder at `path` belongs to this process's user and its mode lets its owner
// write: the user's own folder. Read from the mode bits, so that root, who may write anywhere,
// still counts a folder made read-only as not its own.
bool IsOwnWritableFolder(const QString &path);

// The entry at `path` itself, looked at without following a link there (folders above it are
// followed): a folder, a regular file, a symbolic link.
bool IsRealFolder(const QString &path);
bool IsRealFile(const QString &path);
bool IsSymbolicLink(const QString &path);

// Size in bytes of the file at `path`; 0 for a folder or any other entry (a dangling link
// included); -1 when there is nothing at `path`.
qint64 PathSize(const QString &path);

// Size and last-write time of a file that can be opened for reading; false for anything else,
// folders included.
bool FileSizeAndTime(const QString &fileName, qint64 &size, QDateTime &time);
bool FileSizeAndTime(const QString &fileName, qint64 &size, TFileTime &time);
// Size and last-write time of the regular file at `path`, read without opening it; false for
// anything else, folders included.
bool RegularFileSizeAndTime(const QString &path, qint64 &size, TFileTime &time);

// Last-write time of the file or folder at `path` (a trailing "/" makes no difference); invalid
// when there is nothing at `path`.
QDateTime FileOrFolderTime(const QString &path);

// The folder's real path (every link and "." or ".." resolved), ending with "/"; empty when the
// folder cannot be resolved.
QString RealFolderPath(const QString &folder);

// `path` (relative to the current folder, or absolute) as the system walks it: the real path of its
// longest part that exists (every link and "." or ".." in it resolved), then the rest as given,
// cleaned; no trailing "/". So two spellings of one folder ("link/..", a link to it) give one text.
QString ResolvedPath(const QString &path);

// The text of the symbolic link at `path`, as the file system holds it; nothing (with errno set)
// when `path` is not a link or cannot be read.
std::optional<QByteArray> LinkText(const QString &path);

// The number of the file system that holds `folder` (its device); nothing when it cannot be read.
// Another number at the same path means another file system is mounted there, or none is now.
std::optional<quint64> FileSystemIdOf(const QString &folder);

// Free bytes (for this user) and total bytes of the file system that holds `folder`; nothing
// when they cannot be read. A run then skips its free-space check instead of refusing to start.
std::optional<qint64> DiskFreeSize(const QString &folder);
std::optional<qint64> DiskTotalSize(const QString &folder);

// Writes everything cached for the file system that holds `folder` to its disk: one call for a
// whole run's copies costs far less than a sync per file. 0 when done, otherwise the system's
// error number (a folder that cannot be opened, or a disk that failed to take the data).
int SyncFileSystem(const QString &folder);
