// A backup history of N entries (default 1,000,000): open (load and sort), N lookups, N/10
// updates (half of known files, half of new ones, as after a run that found new files) and save.
//   history_bench [entries] [work folder]

#include "core/platform/LocalTime.h"
#include "history/HistoryStore.h"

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

long peakMemoryMiB()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss / 1024;
}

// The source path of entry `i`: folders of 100 files, as a search finds them; in path order.
QString sourcePath(int i)
{
    return QString::asprintf("/home/user/Documents/projects/p%04d/src/module%02d/file%02d.dat",
                             i / 10000, (i / 100) % 100, i % 100);
}

} // namespace

int main(int argc, char **argv)
{
    PinLocalTimeZone();
    QCoreApplication app(argc, argv);
    const int entries = argc > 1 ? QString::fromLocal8Bit(argv[1]).toInt() : 1000000;
    QTemporaryDir temp;
    const QString folder = argc > 2 ? QString::fromLocal8Bit(argv[2]) : temp.path();
    const QString path = QDir(folder).filePath("Hist-0001.txt");
    {
        // Written line by line in the order the program saves it (sorted by path).
        QFile out(path);
        if (!out.open(QIODevice::WriteOnly))
            return 2;
        out.write("\xFF\xFE", 2);
        for (int i = 0; i < entries; ++i) {
            const QString text =
                sourcePath(i) + QStringLiteral("|2013-09-23|/media/backup/Documents/|%1|"
                                               "2013-09-20 10:11:12|\r\n")
                                    .arg(1000 + i % 5000);
            out.write(reinterpret_cast<const char *>(text.utf16()), text.size() * 2);
        }
    }
    const long baseline = peakMemoryMiB();
    QElapsedTimer timer;
    HistoryStore history;
    timer.start();
    history.LoadList(path);
    const qint64 openMs = timer.restart();

    int found = 0;
    THistoryEntry entry;
    for (int i = 0; i < entries; ++i)
        found += history.FindHistory(sourcePath(i), entry) ? 1 : 0;
    const qint64 findMs = timer.restart();

    const int updates = entries / 10;
    for (int i = 0; i < updates; ++i) {
        // Even: a known file; odd: a new file in a new folder.
        const QString file = (i % 2 == 0) ? sourcePath(i * 10) : sourcePath(i) + ".new";
        history.UpdateHistory(file, "/media/backup/Documents/", "2048", "2013-09-21 10:11:12");
    }
    const qint64 updateMs = timer.restart();
    history.SaveList();
    const qint64 saveMs = timer.elapsed();

    std::printf("entries %d, file %.1f MiB\n", entries, QFileInfo(path).size() / 1048576.0);
    std::printf("open %lld ms\n", openMs);
    std::printf("%d lookups in search order %lld ms (%d found)\n", entries, findMs, found);
    std::printf("%d updates (half new) %lld ms\n", updates, updateMs);
    std::printf("save %lld ms, %d entries\n", saveMs, history.Count());
    std::printf("peak memory %ld MiB (before opening %ld MiB)\n", peakMemoryMiB(), baseline);
    return found == entries ? 0 : 1;
}
