// Folders read ahead on other threads: each folder's snapshot reaches the walk whole, whether it
// was read ahead or not, and closing the read-ahead stops folders still being read.

#include "search/FolderReadAhead.h"

#include <QTest>
#include <chrono>
#include <thread>

class TestFolderReadAhead : public QObject
{
    Q_OBJECT

private slots:
    void eachFolderGetsItsOwnSnapshot();
    void closingStopsTheFoldersBeingRead();
};

void TestFolderReadAhead::eachFolderGetsItsOwnSnapshot()
{
    // A snapshot that names its folder: one entry per letter of the name.
    const auto reader = [](const QString &folder, const std::atomic<bool> &) {
        TFolderSnapshot snapshot;
        for (const QChar letter : folder)
            snapshot.Entries.push_back({QString(letter), false, true, 0, {}, {}});
        snapshot.Error = int(folder.size());
        return snapshot;
    };
    TFolderReadAhead readAhead(reader, 2);
    const QStringList requested{"/a/", "/a/bb/", "/a/ccc/", "/dddd/"};
    for (const QString &folder : requested)
        readAhead.Request(folder);

    // Taken in another order than requested, and one never requested.
    for (const QString folder : {"/a/ccc/", "/a/", "/never/", "/dddd/", "/a/bb/"}) {
        const TFolderSnapshot snapshot = readAhead.Take(folder);
        QString names;
        for (const TFolderEntry &entry : snapshot.Entries)
            names += entry.Name;
        QCOMPARE(names, folder);
        QCOMPARE(snapshot.Error, folder.size());
    }
}

void TestFolderReadAhead::closingStopsTheFoldersBeingRead()
{
    std::atomic<int> started{0};
    // A folder that takes as long as it is allowed to.
    const auto endless = [&](const QString &, const std::atomic<bool> &cancelled) {
        ++started;
        while (!cancelled)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        return TFolderSnapshot();
    };
    {
        TFolderReadAhead readAhead(endless, 2);
        for (const QString folder : {"/1/", "/2/", "/3/", "/4/", "/5/"})
            readAhead.Request(folder);
        QTRY_COMPARE(started.load(), 2);
    }
    // The queued ones were dropped, never started.
    QCOMPARE(started.load(), 2);
}

QTEST_GUILESS_MAIN(TestFolderReadAhead)
#include "tst_folderreadahead.moc"
