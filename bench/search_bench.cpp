// Walks a generated tree with the file searcher the way a backup run does (callback variant,
// Reset(true), the default global exclusions) and with `find -type f -printf '%s %T@\n'` in the
// same run, and prints both rates and their ratio.
//
//   search_bench [--files N] [--runs N] [--keep] [FOLDER]
//
// The tree is generated afresh (fixed seed) in FOLDER/fernhold-search-tree, by default in a
// temporary folder, and removed afterwards unless --keep is given. One warm-up walk of each
// kind fills the caches before the timed runs.

#include "core/StrList.h"
#include "search/FileSearchers.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <fcntl.h>
#include <optional>
#include <random>
#include <unistd.h>

namespace
{

// The outcome of one walk; when find runs with its output discarded, files and bytes stay 0 and
// only ms counts.
struct TWalkResult {
    qint64 files = 0;
    qint64 bytes = 0;
    qint64 ms = 0;
};

// Folders of 5 to 35 files with 1 to 6 subfolders each, breadth first and down to a depth of 8,
// until `count` files exist. Files are sparse: the walk reads sizes, never contents.
qint64 generateTree(const QString &root, qint64 count)
{
    // The seed and the order of the draws fix the tree: the same count gives the same names, sizes
    // and folders on each run. One more or one fewer call of random() changes everything generated
    // after it, and figures from before and after such a change no longer compare.
    std::mt19937 random(20240601);
    const char *extensions[] = {".txt", ".jpg", ".doc", ".cpp", ".h", ".pdf", ".mp3", ""};
    qint64 made = 0;
    QStringList pending{root};
    while (made < count && !pending.isEmpty()) {
        const QString folder = pending.takeFirst();
        QDir().mkpath(folder);
        const int files = 5 + int(random() % 31);
        // `made` runs on across folders, so it both numbers the files uniquely in the whole tree
        // and stops in the middle of a folder once `count` is reached.
        for (int i = 0; i < files && made < count; ++i, ++made) {
            const QString name =
                QStringLiteral("file_%1%2")
                    .arg(made)
                    .arg(QLatin1String(extensions[random() % std::size(extensions)]));
            const int fd = ::open(QFile::encodeName(folder + name).constData(),
                                  O_WRONLY | O_CREAT | O_TRUNC, 0644);
            // ftruncate gives the file a length of 0 to 199,999 bytes without writing data, so
            // even a large tree takes little disk space.
            if (fd < 0 || ::ftruncate(fd, off_t(random() % 200000)) != 0)
                qFatal("cannot create a file in %s", qPrintable(folder));
            ::close(fd);
        }
        // Every folder path ends in a slash, so the difference in slashes is the depth: 0 for the
        // root, 1 for "dir_0_2/" directly below it. Folders at depth 8 get no subfolders.
        const int depth = int(folder.count(u'/') - root.count(u'/'));
        const int subfolders = depth < 8 ? 1 + int(random() % 6) : 0;
        for (int i = 0; i < subfolders; ++i)
            pending << folder + QStringLiteral("dir_%1_%2/").arg(depth).arg(i);
        // Never run dry before the count is reached.
        if (pending.isEmpty() && made < count)
            pending << root + QStringLiteral("more_%1/").arg(made);
    }
    return made;
}

TWalkResult walkWithSearcher(const QString &root)
{
    // Built on the first call only and before the timer starts, so no walk has this cost in its
    // time.
    static const TStrList globalExclusions = [] {
        TStrList list;
        for (const char *entry : {"desktop.ini", "thumbs.db", "pagefile.sys", "swapfile.sys",
                                  "temp*.$$$", "*\\$RECYCLE.BIN\\*", "*\\RECYCLER\\*"})
            list.Add(QString::fromLatin1(entry));
        return list;
    }();
    TFileSearchers &searcher = SharedFileSearchers();
    TWalkResult result;
    QElapsedTimer timer;
    timer.start();
    // The searcher is one shared object, so each walk sets it up anew. The timer already runs,
    // which makes this setup part of the measured time.
    searcher.Reset(true);
    searcher.SetFilesExcluded(QString());
    searcher.AppendExcludedList(globalExclusions);
    searcher.Search(root, "*.*", [&](TFileSearchers &, const QString &, const TSearchRec &rec) {
        // Folders reach the callback too; they are left out to match find's "-type f".
        if (!(rec.Attr & faDirectory)) {
            ++result.files;
            result.bytes += rec.Size;
        }
        return true;
    });
    result.ms = timer.elapsed();
    return result;
}

TWalkResult walkWithFind(const QString &root, bool countFiles)
{
    QProcess find;
    // In the timed runs the output goes to the null device, so that passing it through a pipe to
    // this process is not measured.
    if (!countFiles)
        find.setStandardOutputFile(QProcess::nullDevice());
    TWalkResult result;
    QElapsedTimer timer;
    timer.start();
    // The arguments go to find without a shell, so nothing needs quoting. The doubled backslash
    // hands find the two characters \n, which it turns into the line end itself.
    find.start("find", {root, "-type", "f", "-printf", "%s %T@\\n"});
    // -1 lifts QProcess's default limit of 30 seconds, which a large tree could exceed.
    if (!find.waitForFinished(-1) || find.exitCode() != 0)
        qFatal("find failed");
    result.ms = timer.elapsed();
    // Parsing comes after the time is taken. The text ends in a line end, so split() yields an
    // empty last piece, which is skipped; of "1234 1718000000.5" the part before the space, 1234,
    // is added.
    if (countFiles) {
        const QList<QByteArray> lines = find.readAllStandardOutput().split('\n');
        for (const QByteArray &line : lines) {
            if (!line.isEmpty()) {
                ++result.files;
                result.bytes += line.left(line.indexOf(' ')).toLongLong();
            }
        }
    }
    return result;
}

// Sorts its own copy, so the caller's list keeps the order of the runs. The list must not be
// empty; with an even number of values the upper of the middle two is taken, as index 2 of 4.
qint64 median(QList<qint64> values)
{
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

double perSecond(qint64 files, qint64 ms)
{
    // A walk under one millisecond gives 0 instead of a division by zero; 200,000 files in 400 ms
    // give 500,000.
    return ms > 0 ? double(files) * 1000.0 / double(ms) : 0.0;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QStringList args = app.arguments().mid(1);
    qint64 fileCount = 200000;
    int runs = 5;
    bool keep = false;
    QString parent;
    while (!args.isEmpty()) {
        const QString arg = args.takeFirst();
        // An option that lacks its value fails this test and the next, and ends in the usage
        // message because it starts with "--".
        if (arg == "--files" && !args.isEmpty())
            fileCount = args.takeFirst().toLongLong();
        else if (arg == "--runs" && !args.isEmpty())
            runs = std::max(1, args.takeFirst().toInt());
        else if (arg == "--keep")
            keep = true;
        else if (!arg.startsWith("--"))
            parent = arg;
        else
            qFatal("usage: search_bench [--files N] [--runs N] [--keep] [FOLDER]");
    }
    // Declared out here so that the temporary folder, made only when no FOLDER is given, lives
    // until main returns.
    std::optional<QTemporaryDir> temporary;
    if (parent.isEmpty())
        parent = temporary.emplace().path();
    // generateTree appends names directly to this path and counts its slashes, so the closing
    // slash is required.
    const QString root = QDir(parent).absoluteFilePath("fernhold-search-tree") + '/';
    QDir(root).removeRecursively();

    std::printf("generating %lld files in %s ...\n", fileCount, qPrintable(root));
    std::fflush(stdout);
    const qint64 made = generateTree(root, fileCount);

    // These walks also supply the file counts for the rates below, so the timed runs need only
    // their milliseconds.
    const TWalkResult searched = walkWithSearcher(root);
    const TWalkResult found = walkWithFind(root, true);
    std::printf("files: generated %lld, searcher %lld (%lld bytes), find %lld (%lld bytes)\n", made,
                searched.files, searched.bytes, found.files, found.bytes);

    QList<qint64> searcherMs;
    QList<qint64> findMs;
    // The two kinds take turns, so that a slow spell of the machine tends to hit both.
    for (int run = 0; run < runs; ++run) {
        searcherMs << walkWithSearcher(root).ms;
        findMs << walkWithFind(root, false).ms;
        std::printf("run %d: searcher %lld ms, find %lld ms\n", run + 1, searcherMs.last(),
                    findMs.last());
    }
    const qint64 searcherMedian = median(searcherMs);
    const qint64 findMedian = median(findMs);
    std::printf("searcher: %lld ms, %.0f files/s (median of %d)\n", searcherMedian,
                perSecond(searched.files, searcherMedian), runs);
    std::printf("find:     %lld ms, %.0f files/s (median of %d)\n", findMedian,
                perSecond(found.files, findMedian), runs);
    // Above 1 the searcher is the slower one: 300 ms against 200 ms prints 1.50.
    std::printf("ratio searcher/find: %.2f\n",
                findMedian > 0 ? double(searcherMedian) / double(findMedian) : 0.0);

    if (!keep)
        QDir(root).removeRecursively();
    return 0;
}
