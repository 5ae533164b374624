#pragma once

// What the history benchmarks share: a generated history file of any size, in the order and
// form the program saves it, and the peak memory of the process.

#include <QFile>
#include <QString>
#include <sys/resource.h>

// The source path of entry `i`: folders of 100 files, as a search finds them; in path order.
inline QString HistorySourcePath(int i)
{
    return QString::asprintf("/home/user/Documents/projects/p%04d/src/module%02d/file%02d.dat",
                             i / 10000, (i / 100) % 100, i % 100);
}

// Writes a history of `entries` records line by line; false when the file cannot be written.
inline bool WriteHistoryFile(const QString &path, int entries)
{
    QFile out(path);
    if (!out.open(QIODevice::WriteOnly))
        return false;
    out.write("\xFF\xFE", 2);
    for (int i = 0; i < entries; ++i) {
        const QString line =
            HistorySourcePath(i) + QStringLiteral("|2013-09-23|/media/backup/Documents/|%1|"
                                                  "2013-09-20 10:11:12|\r\n")
                                       .arg(1000 + i % 5000);
        out.write(reinterpret_cast<const char *>(line.utf16()), line.size() * 2);
    }
    return true;
}

inline long PeakMemoryMiB()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss / 1024;
}
