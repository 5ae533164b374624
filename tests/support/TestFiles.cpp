/*
 * Builds and inspects real files for tests, and runs outside programs on them. The TestFolder
 * methods turn relative names into paths inside the temporary folder, and write() passes a wanted
 * time on to setModified(). The listing functions cut the folder's own length off the paths they
 * find, so their argument needs its trailing "/", as folder() returns it. treeSnapshot() reads
 * file contents through readBytes(). runTool() reports success as an empty text, which its callers
 * test for.
 */
#include "TestFiles.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

QString TestFolder::file(const QString &relative) const
{
    return filePath(relative);
}

QString TestFolder::folder(const QString &relative) const
{
    QString path = filePath(relative);
    // "docs" and "docs/" both end up with a single slash at the end.
    if (!path.endsWith('/'))
        path += '/';
    return path;
}

QString TestFolder::write(const QString &relative, const QByteArray &bytes,
                          const QDateTime &modified)
{
    const QString path = file(relative);
    // Opening a file for writing does not create missing parent folders, so they are made first.
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    if (f.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        f.write(bytes);
        f.close();
    }
    // The time is set after the file is closed, because writing would move it to the present
    // again.
    if (modified.isValid())
        setModified(path, modified);
    return path;
}

QString TestFolder::makeFolder(const QString &relative)
{
    QDir().mkpath(file(relative));
    return folder(relative);
}

QByteArray readBytes(const QString &path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return f.readAll();
}

bool setModified(const QString &path, const QDateTime &when)
{
    // QFile opens no folder at all, so the time is set by path; the access time is left alone.
    const qint64 ms = when.toMSecsSinceEpoch();
    // Division truncates towards zero, but the nanoseconds must not be negative, so times before
    // 1970 are rounded down. For -1500 ms, -1 becomes -2 and the rest is 500 ms.
    const qint64 secs = ms / 1000 - (ms % 1000 < 0 ? 1 : 0);
    const timespec times[2] = {{0, UTIME_OMIT}, {time_t(secs), long(ms - secs * 1000) * 1000000}};
    return ::utimensat(AT_FDCWD, QFile::encodeName(path).constData(), times, 0) == 0;
}

QByteArray utf16File(const QStringList &lines, bool withMark)
{
    QByteArray bytes;
    if (withMark)
        bytes.append("\xFF\xFE", 2);
    for (const QString &line : lines) {
        const QString text = line + QStringLiteral("\r\n");
        // Each UTF-16 unit takes two bytes, in the byte order of the machine. "ab" with its CR LF
        // gives 8 bytes.
        bytes.append(reinterpret_cast<const char *>(text.utf16()), text.size() * 2);
    }
    return bytes;
}

int runAsNobody(const QString &program, const QStringList &arguments)
{
    // setpriv replaces itself with the program, so the exit code is the program's own. Clearing
    // the groups keeps the caller's group rights from opening files to it.
    QStringList args{"--reuid=65534", "--regid=65534", "--clear-groups", program};
    args += arguments;
    QProcess p;
    p.start("setpriv", args);
    p.waitForFinished(60000);
    return p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
}

QStringList folderEntries(const QString &folder)
{
    return QDir(folder).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden |
                                  QDir::System);
}

QStringList filesInTree(const QString &folder)
{
    QStringList files;
    QDirIterator it(folder, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    // With "/tmp/x/" as the folder, "/tmp/x/a/b" becomes "a/b".
    while (it.hasNext())
        files.append(it.next().sliced(folder.size()));
    // The iterator promises no order, so sorting makes two lists comparable.
    files.sort();
    return files;
}

QStringList treeSnapshot(const QString &folder)
{
    QStringList entries;
    QDirIterator it(folder, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        struct stat st;
        // lstat() describes a link itself, so one with a missing target is listed too.
        if (::lstat(QFile::encodeName(path).constData(), &st) != 0)
            continue;
        QString entry = path.sliced(folder.size()) + QStringLiteral(" mode %1 time %2.%3")
                                                         .arg(st.st_mode, 0, 8)
                                                         .arg(st.st_mtim.tv_sec)
                                                         .arg(st.st_mtim.tv_nsec);
        // Content is read from regular files alone, as opening a pipe could block. Hex keeps line
        // breaks and zero bytes visible in the entry.
        if (S_ISLNK(st.st_mode))
            entry += " -> " + QFileInfo(path).symLinkTarget();
        else if (S_ISREG(st.st_mode))
            entry += ": " + QString::fromLatin1(readBytes(path).toHex());
        entries << entry;
    }
    entries.sort();
    return entries;
}

QString runTool(const QString &program, const QStringList &arguments)
{
    QProcess process;
    process.start(program, arguments);
    // This is false for a program that cannot be started as well as for one still running after 30
    // seconds.
    if (!process.waitForFinished(30000))
        return program + QStringLiteral(": ") + process.errorString();
    if (process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0)
        return QString();
    // The program's name keeps the text from being empty, and so from meaning success, when the
    // tool failed silently.
    return program + QStringLiteral(": ") + QString::fromLocal8Bit(process.readAllStandardError());
}

bool makeLongCopyFile(const QString &path)
{
    const int fd = ::open(QFile::encodeName(path).constData(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (fd < 0)
        return false;
    const bool allocated = ::fallocate(fd, 0, 0, qint64(1) << 30) == 0;
    // close() stands first so that the descriptor is released even when the allocation failed.
    return ::close(fd) == 0 && allocated;
}
