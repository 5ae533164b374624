// A backup history of N entries (default 1,000,000): open (load and sort), N lookups, N/10
// updates (half of known files, half of new ones, as after a run that found new files) and save.
//   history_bench [entries] [work folder]

#include "HistoryCorpus.h"
#include "core/platform/LocalTime.h"
#include "history/HistoryStore.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <cstdio>

int main(int argc, char **argv)
{
    PinLocalTimeZone();
    QCoreApplication app(argc, argv);
    const int entries = argc > 1 ? QString::fromLocal8Bit(argv[1]).toInt() : 1000000;
    QTemporaryDir temp;
    const QString folder = argc > 2 ? QString::fromLocal8Bit(argv[2]) : temp.path();
    const QString path = QDir(folder).filePath("Hist-0001.txt");
    if (!WriteHistoryFile(path, entries))
        return 2;
    const long baseline = PeakMemoryMiB();
    QElapsedTimer timer;
    HistoryStore history;
    timer.start();
    history.LoadList(path);
    const qint64 openMs = timer.restart();

    int found = 0;
    THistoryEntry entry;
    for (int i = 0; i < entries; ++i)
        found += history.FindHistory(HistorySourcePath(i), entry) ? 1 : 0;
    const qint64 findMs = timer.restart();

    const int updates = entries / 10;
    for (int i = 0; i < updates; ++i) {
        // Even: a known file; odd: a new file in a new folder.
        const QString file =
            (i % 2 == 0) ? HistorySourcePath(i * 10) : HistorySourcePath(i) + ".new";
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
    std::printf("peak memory %ld MiB (before opening %ld MiB)\n", PeakMemoryMiB(), baseline);
    return found == entries ? 0 : 1;
}
