#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

// Every entry of the tree `folder` (the folder itself as ".") as a line of what a backup is to
// keep of it: path, kind, permission bits with setuid, setgid and sticky, owner and group,
// last-write time, for a file its size, content digest and "holes" when it takes fewer blocks
// than its size, every extended attribute and ACL with its value, and for a further name of a
// file met before "same file as PATH". Folders are left out unless `withFolders`. Sorted by path,
// so that two trees compare entry by entry.
QStringList metadataSnapshot(const QString &folder, bool withFolders = true);

// Sets the permission bits of `path`; false when that fails.
bool setMode(const QString &path, unsigned mode);
// Sets the extended attribute `name` of `path` (a link itself, not what it points to); false
// when that fails.
bool setAttribute(const QString &path, const char *name, const QByteArray &value);
