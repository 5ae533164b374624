/*
 * Checks what saving and loading data files do when the disk is full, when the target is a link
 * and when the path is a FIFO. The full-disk test is driven by a table of saves: each row picks an
 * entry by its index, prepares a store on a small disk, fills the disk and lets the entry save.
 * The other tests work on a temporary folder and call the writer or a list's load directly. A save
 * that fails or is refused has to leave what was there and report why.
 */
#include "core/DataStore.h"
#include "core/FileError.h"
#include "core/Records.h"
#include "core/platform/DataFile.h"
#include "support/SmallDisk.h"
#include "support/TestFiles.h"

#include <QDir>
#include <QTest>
#include <atomic>
#include <functional>
#include <memory>
#include <sys/stat.h>
#include <thread>

namespace
{

constexpr qint64 kPage = 4096;

// Enough lines that a file of them needs several pages.
QStringList manyLines(const QString &pattern)
{
    QStringList lines;
    for (int i = 0; i < 200; ++i)
        lines.append(pattern.arg(i));
    return lines;
}

// The list comes in by value, so a caller can hand over a fresh one from a Make function; the
// lines are added to that parameter before it is saved.
void saveLines(TStrList list, const QStringList &lines, const QString &fileName)
{
    for (const QString &line : lines)
        list.Add(line);
    list.SaveToFile(fileName);
}

// One save of each data file of a store whose profile 1 exists, each with more than a few
// pages of new content, except the settings, which always take less than a page.
struct TDataSave {
    const char *Name;
    QString File; // in the Data folder
    // Puts new content into the store or a list and writes this one file; a failed write is
    // expected to leave here as a FileError.
    std::function<void(DataStore &)> Save;
};

const QList<TDataSave> &dataSaves()
{
    // Built on the first call and shared afterwards, so a test row can carry a plain index instead
    // of a function.
    static const QList<TDataSave> saves = {
        {"profile list", "Profile.txt",
         [](DataStore &store) {
             for (const QString &name : manyLines("Profile number %1"))
                 store.ProfileList.AddTokenValues({false, name, QString(), 7, 0});
             store.SaveProfiles();
         }},
        {"settings", "Config.ini",
         [](DataStore &store) {
             store.ProfileNameWidth = 321;
             store.WriteSettings();
         }},
        {"item list", "P-0001.txt",
         [](DataStore &store) {
             saveLines(MakeItemList(),
                       manyLines("/home/user/folder %1/||2013-09-01 10:00:00|1|/f|"),
                       store.ItemListFileName("1"));
         }},
        {"history", "Hist-0001.txt",
         [](DataStore &store) {
             saveLines(MakeHistoryList(),
                       manyLines("/home/user/file %1.txt|2013-09-23|/backup/|1024|"
                                 "2013-09-20 10:11:12|"),
                       store.HistFileName("1"));
         }},
        {"log", "Logs.txt",
         [](DataStore &store) {
             saveLines(TStrList(), manyLines("2013-09-23 10:11 Error: /home/user/file %1.txt"),
                       store.LogsFileName);
         }},
        {"global exclusions", "Exclusions.txt",
         [](DataStore &store) {
             for (const QString &pattern : manyLines("*/cache folder %1/*"))
                 store.GlobalExcludeList.Add(pattern);
             store.SaveGlobalExclusions();
         }},
    };
    return saves;
}

} // namespace

class TestDataFile : public QObject
{
    Q_OBJECT

private slots:
    void saveOnAFullDiskKeepsThePreviousFileAndReportsIt_data();
    void saveOnAFullDiskKeepsThePreviousFileAndReportsIt();
    void saveKeepsThePermissionsAndTheLinkOfTheFileItReplaces();
    void readingAFifoReturnsAtOnceAndRefusesIt();
    void aSaveNeverReplacesWhatIsNotARegularFile();
};

void TestDataFile::saveOnAFullDiskKeepsThePreviousFileAndReportsIt_data()
{
    QTest::addColumn<int>("save");
    QTest::addColumn<qint64>("freeBytes");
    for (int i = 0; i < dataSaves().size(); ++i) {
        // Six saves with two amounts of room make twelve rows. With 0 bytes nothing can be
        // written; with 8192 bytes a write can start, but only the settings are expected to fit.
        for (const qint64 free : {qint64(0), 2 * kPage})
            QTest::addRow("%s, %lld bytes free", dataSaves()[i].Name, free) << i << free;
    }
}

void TestDataFile::saveOnAFullDiskKeepsThePreviousFileAndReportsIt()
{
    QFETCH(int, save);
    QFETCH(qint64, freeBytes);
    const TDataSave &dataSave = dataSaves()[save];
    SmallDisk disk(256);
    if (!disk.Mounted())
        QSKIP(qPrintable(disk.Reason()));
    DataStore store(disk.Path());
    store.Open();
    // This creates profile 1, which the item list and history file names below refer to.
    store.AddProfile("Old", "");
    const QString data = store.DataFolder();
    // Every file has a previous version, so each save replaces one.
    saveLines(MakeItemList(), {"/old/||2013-09-01 10:00:00|1|/old|"}, store.ItemListFileName("1"));
    saveLines(MakeHistoryList(), {"/old/a.txt|2013-09-23|/b/|5|2013-09-20 10:11:12|"},
              store.HistFileName("1"));
    saveLines(TStrList(), {"2013-09-23 10:11 old line"}, store.LogsFileName);
    store.SaveGlobalExclusions();
    // The listing and the content are taken after every previous version exists and before the
    // disk is filled, because they are the state that a failed save must leave behind.
    const QStringList entries = folderEntries(data);
    const QByteArray before = readBytes(data + dataSave.File);
    // With no previous content, the comparison after the save could not show that anything was
    // kept.
    QVERIFY(!before.isEmpty());
    QVERIFY(disk.Fill(freeBytes));

    QString message;
    bool noSpace = false;
    // The error is only recorded here, since whether one is due depends on the file and on the
    // room left.
    try {
        dataSave.Save(store);
    } catch (const FileError &error) {
        message = QString::fromUtf8(error.what());
        noSpace = error.NoSpace();
    }

    // This holds for failed and successful saves alike: a temporary file left beside the data
    // would show up as an extra name.
    QCOMPARE(folderEntries(data), entries);
    const QByteArray after = readBytes(data + dataSave.File);
    if (dataSave.File == "Config.ini" && freeBytes > 0) {
        // The settings fit in the pages left: they are saved, whole.
        QVERIFY2(message.isEmpty(), qPrintable(message));
        QVERIFY(after.contains("ProfileNameWidth=321\n"));
        return;
    }
    QCOMPARE(after, before);
    QCOMPARE(message,
             "Cannot create file \"" + data + dataSave.File + "\". No space left on device");
    QVERIFY(noSpace);
}

// Replaces a file through a link in another folder. The link must still point to the same target,
// the new content must be in that target, and its mode must be unchanged.
void TestDataFile::saveKeepsThePermissionsAndTheLinkOfTheFileItReplaces()
{
    TestFolder folder;
    const QString real = folder.write("real/Profile.txt", "old");
    // Mode 0600 is narrower than what a new file commonly gets, so a replacement that did not take
    // over the old mode would be noticed.
    QVERIFY(QFile::setPermissions(real, QFile::ReadOwner | QFile::WriteOwner));
    const QString link = folder.file("Profile.txt");
    QVERIFY(QFile::link(real, link));

    TDataFileError error;
    QVERIFY(TDataFileWriter::Replace(link, "new", error));

    QCOMPARE(QFileInfo(link).symLinkTarget(), real);
    QCOMPARE(readBytes(real), "new");
    struct stat st;
    QCOMPARE(::stat(QFile::encodeName(real).constData(), &st), 0);
    // The mask drops the file type bits that st_mode also holds and leaves the permission bits to
    // compare.
    QCOMPARE(st.st_mode & 07777, mode_t(0600));
    QCOMPARE(folderEntries(folder.path()), QStringList({"Profile.txt", "real"}));
}

// Opening a FIFO for reading normally blocks until some process opens it for writing, and here
// none does. The load must therefore find out what the path is without waiting.
void TestDataFile::readingAFifoReturnsAtOnceAndRefusesIt()
{
    TestFolder folder;
    const QString fifo = folder.file("Profile.txt");
    QCOMPARE(::mkfifo(QFile::encodeName(fifo).constData(), 0644), 0);
    // Run apart, so that a read that waits for a writer fails the test instead of hanging it.
    const auto refused = std::make_shared<std::atomic<bool>>(false);
    // The thread is detached and may outlive this function when the load hangs, so it holds its
    // own copies of the path and of the shared pointer to the flag, and no reference to a local.
    std::thread([refused, fifo] {
        TStrList list = MakeProfileList();
        try {
            list.LoadFromFile(fifo);
        } catch (const FileError &error) {
            *refused = error.Kind() == FileError::TKind::NotRegularFile &&
                       QString::fromUtf8(error.what()) ==
                           "Cannot open file \"" + fifo + "\". Not a regular file";
        }
    }).detach();
    // Polls the flag for up to 10 seconds; it stays false when the load blocks, succeeds or fails
    // with another kind or text.
    QTRY_VERIFY_WITH_TIMEOUT(refused->load(), 10000);
}

// Renaming a new file over the path would succeed and destroy the FIFO, so the writer has to look
// at the kind of the target first.
void TestDataFile::aSaveNeverReplacesWhatIsNotARegularFile()
{
    TestFolder folder;
    const QString fifo = folder.file("Logs.txt");
    QCOMPARE(::mkfifo(QFile::encodeName(fifo).constData(), 0644), 0);

    TDataFileError error;
    QVERIFY(!TDataFileWriter::Replace(fifo, "new", error));

    QVERIFY(error.NotRegularFile);
    struct stat st;
    // Looks at the path itself without following a link, to show that the entry is still the FIFO
    // and not a regular file put in its place.
    QCOMPARE(::lstat(QFile::encodeName(fifo).constData(), &st), 0);
    QVERIFY(S_ISFIFO(st.st_mode));
    QCOMPARE(folderEntries(folder.path()), QStringList({"Logs.txt"}));
}

QTEST_GUILESS_MAIN(TestDataFile)
#include "tst_datafile.moc"
