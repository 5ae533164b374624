/*
 * Turns a folder tree into sorted text lines, so that two trees can be compared as string lists.
 * metadataSnapshot() collects the paths first, sorts them, and then builds one line per entry from
 * lstat, the content digest and the extended attributes. The two setters at the end let a test
 * give files the modes and attributes that a snapshot shows.
 */
#include "MetadataSnapshot.h"

#include <QCryptographicHash>
#include <QDirIterator>
#include <QFile>
#include <QHash>
#include <sys/stat.h>
#include <sys/xattr.h>

namespace
{

QString attributesOf(const QByteArray &path)
{
    char names[4096];
    const ssize_t length = ::llistxattr(path.constData(), names, sizeof names);
    QStringList attributes;
    // The names come back to back, each ended by a zero byte: for "user.a" and "user.b" the loop
    // reads at 0 and then at 7. A failed listing gives -1, so the loop does not run and the result
    // is empty.
    for (ssize_t at = 0; at < length; at += ssize_t(qstrlen(names + at)) + 1) {
        char value[4096];
        const ssize_t size = ::lgetxattr(path.constData(), names + at, value, sizeof value);
        attributes << QString::fromLatin1(names + at) + '=' +
                          QString::fromLatin1(
                              QByteArray(value, int(qMax<ssize_t>(size, 0))).toHex());
    }
    // The file system sets the order of the names, so they are sorted to make equal sets give
    // equal text.
    attributes.sort();
    return attributes.join(' ');
}

QString contentDigest(const QString &path)
{
    QFile file(path);
    QCryptographicHash hash(QCryptographicHash::Sha256);
    if (!file.open(QIODevice::ReadOnly) || !hash.addData(&file))
        return QStringLiteral("unreadable");
    return QString::fromLatin1(hash.result().toHex().left(16));
}

} // namespace

QStringList metadataSnapshot(const QString &folder, bool withFolders)
{
    QStringList paths{folder};
    QDirIterator it(folder, QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System,
                    QDirIterator::Subdirectories);
    while (it.hasNext())
        paths << it.next();
    // Sorting also decides which name of a hard-linked file counts as the first, so two equal
    // trees agree on it.
    paths.sort();
    QHash<quint64, QString> firstNames;
    QStringList entries;
    for (const QString &path : paths) {
        const QByteArray name = QFile::encodeName(path);
        struct stat st;
        if (::lstat(name.constData(), &st) != 0)
            continue;
        // The rest keeps a leading "/" unless `folder` ends with one, so trees to be compared need
        // the same style of path.
        const QString relative = path == folder ? QStringLiteral(".") : path.sliced(folder.size());
        if (S_ISDIR(st.st_mode) && !withFolders)
            continue;
        QString entry = relative + QStringLiteral(" mode %1 owner %2:%3 time %4.%5")
                                       .arg(st.st_mode, 0, 8)
                                       .arg(st.st_uid)
                                       .arg(st.st_gid)
                                       .arg(st.st_mtim.tv_sec)
                                       .arg(st.st_mtim.tv_nsec);
        if (S_ISREG(st.st_mode)) {
            entry += QStringLiteral(" size %1 content %2").arg(st.st_size).arg(contentDigest(path));
            // st_blocks counts units of 512 bytes: a 1 MiB file with 8 blocks takes 4096 bytes and
            // is marked.
            if (qint64(st.st_blocks) * 512 < qint64(st.st_size))
                entry += QStringLiteral(" holes");
            if (st.st_nlink > 1) {
                const QString first = firstNames.value(st.st_ino);
                if (first.isEmpty())
                    firstNames.insert(st.st_ino, relative);
                else
                    entry += QStringLiteral(" same file as ") + first;
            }
        }
        const QString attributes = attributesOf(name);
        if (!attributes.isEmpty())
            entry += QStringLiteral(" attributes ") + attributes;
        entries << entry;
    }
    return entries;
}

bool setMode(const QString &path, unsigned mode)
{
    // chmod follows a link and changes its target, unlike setAttribute() below.
    return ::chmod(QFile::encodeName(path).constData(), mode_t(mode)) == 0;
}

bool setAttribute(const QString &path, const char *name, const QByteArray &value)
{
    return ::lsetxattr(QFile::encodeName(path).constData(), name, value.constData(),
                       size_t(value.size()), 0) == 0;
}
