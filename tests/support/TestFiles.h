#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

// A temporary folder that test cases fill with real files and folders.
class TestFolder : public QTemporaryDir
{
public:
    // Absolute path of `relative` inside the folder.
    QString file(const QString &relative) const;
    // Absolute path of a sub-folder, with a trailing "/".
    QString folder(const QString &relative) const;

    // Creates the file (and its folders) with `bytes`; sets its last-write time when `modified`
    // is valid. Returns the absolute path.
    QString write(const QString &relative, const QByteArray &bytes,
                  const QDateTime &modified = QDateTime());
    // Creates the folder and its parents. Returns its path with a trailing "/".
    QString makeFolder(const QString &relative);
};

// The whole content of a file; an empty array when it cannot be read.
QByteArray readBytes(const QString &path);

// Every entry of a folder, hidden ones included, by name.
QStringList folderEntries(const QString &folder);

// Every file below `folder`, hidden ones included, by path relative to it, sorted.
QStringList filesInTree(const QString &folder);

// Every entry below `folder`, hidden ones included, sorted: a file with its mode, time and
// content, a folder with its mode and time, a link with its text (never followed). Two snapshots
// differ when anything below `folder` was changed, added or removed.
QStringList treeSnapshot(const QString &folder);

// Sets the last-write time of an existing file or folder.
bool setModified(const QString &path, const QDateTime &when);

// Bytes of `lines` as a UTF-16LE data file: optional FF FE mark, each line followed by CR LF.
QByteArray utf16File(const QStringList &lines, bool withMark = true);

// Runs `program` with `arguments` as the unprivileged user nobody (uid 65534) and returns its
// exit code, so that tests of unreadable folders and read-only targets also hold under root.
int runAsNobody(const QString &program, const QStringList &arguments);

// Runs `program` with `arguments` to its end; its error output when it fails, an empty text when
// it succeeds.
QString runTool(const QString &program, const QStringList &arguments);

// Makes `path` a file whose copy lasts long enough to be stopped, at once: 1 GiB allocated but
// never written. (A sparse file would not do: only its data is copied, which takes no time.)
bool makeLongCopyFile(const QString &path);
