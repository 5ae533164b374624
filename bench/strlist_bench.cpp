// Loads, sorts, searches and saves a history file of N lines (default 1,000,000, about 100
// characters each) and prints the times and the peak memory.
//   strlist_bench [lines] [work folder]

#include "core/StrList.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <cstdio>
#include <sys/resource.h>

namespace
{

// Linux reports ru_maxrss in KiB, hence the division. The value is a high-water mark that never
// falls, so a later reading includes all earlier peaks.
long peakMemoryMiB()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss / 1024;
}

QString historyLine(QRandomGenerator &random)
{
    static const char *folders[] = {"Documents", "Photos", "Music", "Projects", "Mail"};
    const QString folder = QString::fromLatin1(folders[random.bounded(5)]);
    QString name;
    for (int i = 0; i < 12; ++i)
        name += QChar(u'a' + random.bounded(26));
    // arg() replaces every occurrence of the lowest marker left, so the folder and its number
    // appear alike in the source path and the target path.
    return QStringLiteral("/home/user/%1/%2/sub%3/%4.dat|2013-09-23|/media/backup/%1/%2/|%5|"
                          "2013-09-20 10:11:12|")
        .arg(folder)
        .arg(random.bounded(1000))
        .arg(random.bounded(100))
        .arg(name)
        .arg(random.bounded(100000000));
}

TStrList historyList()
{
    TStrList list;
    list.TokenSplitChar = u'|';
    // The names follow the order of the fields in historyLine; the sort key "File" is thus the
    // source path, the same field that main collects as lookup keys.
    list.SetTokenNames({"File", "BackupDate", "TargetDir", "FileSize", "FileDate"});
    list.SetTokenSortKey("File");
    list.SetAsTokenSort();
    return list;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const int lines = argc > 1 ? QString::fromLocal8Bit(argv[1]).toInt() : 1000000;
    QTemporaryDir temp;
    const QString folder = argc > 2 ? QString::fromLocal8Bit(argv[2]) : temp.path();
    const QString path = QDir(folder).filePath("Hist-bench.txt");

    QRandomGenerator random(20131); // fixed seed: the same file every run
    QStringList keys;
    {
        // Written line by line, so that generating the file does not raise the memory peak.
        QFile out(path);
        if (!out.open(QIODevice::WriteOnly))
            return 2;
        // The UTF-16 little-endian byte order mark. The lines follow in the machine's own byte
        // order, which agrees with it on a little-endian processor; size() counts 16-bit units,
        // hence the factor 2 below.
        out.write("\xFF\xFE", 2);
        for (int i = 0; i < lines; ++i) {
            const QString line = historyLine(random) + QStringLiteral("\r\n");
            out.write(reinterpret_cast<const char *>(line.utf16()), line.size() * 2);
            if (i % 97 == 0)
                keys << GetToken(line, 1, u'|');
        }
    }
    // The block above has ended and closed the file, so buffered data is on record and the size is
    // complete.
    const qint64 fileBytes = QFileInfo(path).size();
    const long baseline = peakMemoryMiB();

    QElapsedTimer timer;
    TStrList list = historyList();
    timer.start();
    list.LoadFromFile(path);
    // restart() returns the time so far and begins the next measurement in one call, so no work
    // between two steps goes uncounted.
    const qint64 loadMs = timer.restart();
    list.Sort();
    const qint64 sortMs = timer.restart();
    int found = 0;
    for (int i = 0; i < lines; ++i) {
        int index;
        found += list.Seek(keys[i % keys.size()], index) ? 1 : 0;
    }
    const qint64 seekMs = timer.restart();
    // Overwrites the generated file with the sorted list, which is what the second load reads.
    // fileBytes still holds the size of the first version.
    list.SaveToFile(path);
    const qint64 saveMs = timer.restart();
    // Again, as the program finds the file the next time: saved in order.
    list.LoadFromFile(path);
    const qint64 sortedLoadMs = timer.restart();
    list.Sort();
    const qint64 sortedSortMs = timer.elapsed();

    // The count is that of the second load, so a line lost in saving or reading back would show
    // here.
    std::printf("lines %d, file %.1f MiB\n", list.Count(), fileBytes / 1048576.0);
    std::printf("shuffled file: load %lld ms, sort %lld ms, load+sort %lld ms\n", loadMs, sortMs,
                loadMs + sortMs);
    std::printf("file in order: load %lld ms, sort %lld ms, load+sort %lld ms\n", sortedLoadMs,
                sortedSortMs, sortedLoadMs + sortedSortMs);
    std::printf("%d lookups of random keys %lld ms (%d found)\n", lines, seekMs, found);
    std::printf("save %lld ms\n", saveMs);
    std::printf("peak memory %ld MiB (before loading %ld MiB), %.2f x file size\n", peakMemoryMiB(),
                baseline, double(peakMemoryMiB()) * 1048576.0 / double(fileBytes));
    // Each key was taken from a line of the file, so a single failed lookup makes the exit code 1;
    // 2 means that the file could not be created.
    return found == lines ? 0 : 1;
}
