#include "DataFileSafety.h"

#include "FileNames.h"

#include <QList>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <sys/stat.h>
#include <unistd.h>

namespace
{

// As many links as the kernel follows in one path; beyond them the open itself fails.
constexpr int kMostLinksOnTheWay = 40;

bool othersMayWrite(const struct stat &st)
{
    return (st.st_mode & (S_IWGRP | S_IWOTH)) != 0;
}

bool madeByUsOrRoot(const struct stat &st)
{
    return st.st_uid == ::geteuid() || st.st_uid == 0;
}

QString shownName(const QByteArray &path)
{
    return DisplayFileName(FileNameToText(path));
}

// A path as a command line the user can paste: in single quotes, each quote closed and escaped.
QString quotedForShell(const QByteArray &path)
{
    return u'\'' + shownName(path).replace(u'\'', QStringLiteral("'\\''")) + u'\'';
}

QString modeText(const struct stat &st)
{
    return QString::number(st.st_mode & 07777, 8).rightJustified(4, u'0');
}

QString sharedFolder(const QByteArray &folder, const struct stat &st)
{
    return QStringLiteral("%1 can be written by other users (mode %2), who could put their own "
                          "files there; no data file is read or written there until it is fixed "
                          "with: chmod go-w %3")
        .arg(shownName(folder), modeText(st), quotedForShell(folder));
}

QString sharedFile(const QByteArray &file, const struct stat &st)
{
    return QStringLiteral("%1 can be written by other users (mode %2), who could change it; it "
                          "is not read or written until it is fixed with: chmod go-w %3")
        .arg(shownName(file), modeText(st), quotedForShell(file));
}

QString foreignLink(const QByteArray &link, const struct stat &st)
{
    return QStringLiteral("%1 is a link that another user (%2) made; no data file is read or "
                          "written through it. Remove it unless you trust it: rm %3")
        .arg(shownName(link))
        .arg(st.st_uid)
        .arg(quotedForShell(link));
}

QByteArray parentOf(const QByteArray &folder)
{
    const qsizetype slash = folder.lastIndexOf('/');
    return slash <= 0 ? QByteArrayLiteral("/") : folder.first(slash);
}

QByteArray joined(const QByteArray &folder, const QByteArray &name)
{
    return folder.endsWith('/') ? folder + name : folder + '/' + name;
}

} // namespace

QString DataFileDanger(const QString &fileName)
{
    const QByteArray path = TextToFileName(fileName);
    const qsizetype slash = path.lastIndexOf('/');
    char real[PATH_MAX];
    // The data folder is taken as the user gave it; from there on every step is checked.
    if (slash < 0 || !::realpath(slash == 0 ? "/" : path.first(slash).constData(), real))
        return QString();
    QByteArray folder(real);
    struct stat folderStat;
    if (::stat(folder.constData(), &folderStat) != 0)
        return QString();
    // Others must not even add a file to it: a data file that is not there yet would be theirs.
    if (othersMayWrite(folderStat))
        return sharedFolder(folder, folderStat);
    // The rest of the way, one name at a time as the kernel walks it, so that each link on it and
    // each folder it passes through is looked at before anything is opened through them. A
    // folder that others may write (/tmp) is passed only through an entry of ours that its
    // sticky bit keeps them from replacing.
    QList<QByteArray> names{path.sliced(slash + 1)};
    int links = 0;
    const auto enter = [&](const QByteArray &next) {
        folder = next;
        return ::stat(folder.constData(), &folderStat) == 0;
    };
    while (!names.isEmpty()) {
        const QByteArray name = names.takeFirst();
        if (name.isEmpty() || name == ".")
            continue;
        if (name == "..") {
            if (!enter(parentOf(folder)))
                return QString();
            continue;
        }
        const QByteArray entry = joined(folder, name);
        struct stat st;
        const bool exists = ::lstat(entry.constData(), &st) == 0;
        if (othersMayWrite(folderStat) &&
            !(exists && (folderStat.st_mode & S_ISVTX) && madeByUsOrRoot(st)))
            return sharedFolder(folder, folderStat);
        // Nothing there yet, in a folder only we may write.
        if (!exists)
            return QString();
        if (S_ISLNK(st.st_mode)) {
            if (!madeByUsOrRoot(st))
                return foreignLink(entry, st);
            QByteArray text(PATH_MAX, '\0');
            const ssize_t length = ::readlink(entry.constData(), text.data(), size_t(text.size()));
            // Past the kernel's limit the open fails on its own.
            if (length <= 0 || ++links > kMostLinksOnTheWay)
                return QString();
            text.truncate(length);
            if (text.startsWith('/') && !enter(QByteArrayLiteral("/")))
                return QString();
            names = text.split('/') + names;
            continue;
        }
        if (names.isEmpty())
            return S_ISREG(st.st_mode) && othersMayWrite(st) ? sharedFile(entry, st) : QString();
        // Not a folder: the open fails on its own.
        if (!S_ISDIR(st.st_mode) || !enter(entry))
            return QString();
    }
    return QString();
}
