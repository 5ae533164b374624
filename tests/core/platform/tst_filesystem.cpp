/*
 * Tests the file helpers on real temporary folders: existence, sizes and times, creating folders,
 * reading and writing, and moving to the trash. A tree built once in initTestCase serves the tests
 * that read, while those that write or delete mostly make a folder of their own. The program has
 * its own main because it also starts itself as another user, in which case it writes one file and
 * reports the result by its exit code.
 */
#include "core/platform/FileIO.h"
#include "core/platform/FileSystem.h"
#include "core/platform/Trash.h"
#include "support/TestFiles.h"

#include <QDir>
#include <QFile>
#include <QTest>
#include <cstring>
#include <unistd.h>

namespace
{

// The test program runs itself as the user nobody with this argument to write a file as a user
// whom the kernel holds to the file modes.
const char kWriteAsChild[] = "--write-file-bytes";

// The 250 ms show whether a time is read with its milliseconds or cut to whole seconds.
const QDateTime kFileTime(QDate(2013, 5, 1), QTime(10, 20, 30, 250));
const QDateTime kFolderTime(QDate(2012, 1, 2), QTime(3, 4, 5));

// Sets an environment variable for the lifetime of the object.
class TScopedEnv
{
public:
    // The old value is read in the initializer list, before the body overwrites it. Only the
    // pointer to the name is kept, so the name must outlive the object, as a string literal does.
    TScopedEnv(const char *name, const QByteArray &value)
        : m_name(name), m_had(qEnvironmentVariableIsSet(name)), m_old(qgetenv(name))
    {
        qputenv(name, value);
    }
    // A variable that was not set is removed again instead of being left behind as an empty one.
    ~TScopedEnv() { m_had ? qputenv(m_name, m_old) : qunsetenv(m_name); }

private:
    const char *m_name;
    bool m_had;
    QByteArray m_old;
};

bool isPrivateFolder(const QString &path)
{
    // QFile reports the owner's rights and those of the current user separately, so both sets are
    // listed. The comparison is exact: a single right for group or others makes it false.
    return QFile::permissions(path) == (QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner |
                                        QFile::ReadUser | QFile::WriteUser | QFile::ExeUser);
}

} // namespace

class TestFileSystem : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void existenceAndSize_data();
    void existenceAndSize();
    void fileSizeAndTime_data();
    void fileSizeAndTime();
    void fileOrFolderTime_data();
    void fileOrFolderTime();
    void forceFileFolderCreatesAllMissingFolders();
    void diskSizesOfAFolder();
    void readFilePart_data();
    void readFilePart();
    void writeFileBytesReplacesTheFile();
    void writeFileBytesOverAReadOnlyFile_data();
    void writeFileBytesOverAReadOnlyFile();
    void fileWriterWritesPieceByPiece();
    void fileWriterTellsWhyItCannotCreate();
    void recycleDeleteOfAMissingPathTouchesNothing();
    void recycleDeleteMovesIntoTheHomeTrash_data();
    void recycleDeleteMovesIntoTheHomeTrash();

private:
    // Shared by the tests and filled in initTestCase; a test that changed the listed files or the
    // time of sub would upset the others.
    TestFolder m_tree;
};

void TestFileSystem::initTestCase()
{
    QVERIFY(m_tree.isValid());
    m_tree.write("three.txt", "abc", kFileTime);
    m_tree.write("empty.txt", "");
    m_tree.write("sub/inner.txt", "x");
    QVERIFY(QFile::link(m_tree.file("three.txt"), m_tree.file("link-to-file")));
    QVERIFY(QFile::link(m_tree.file("sub"), m_tree.file("link-to-folder")));
    QVERIFY(QFile::link(m_tree.file("gone"), m_tree.file("dangling")));
    // Set last, because creating inner.txt in the folder changes the folder's modification time.
    QVERIFY(setModified(m_tree.file("sub"), kFolderTime));
}

void TestFileSystem::existenceAndSize_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("pathExists");
    QTest::addColumn<bool>("fileExists");
    QTest::addColumn<qint64>("size");
    QTest::newRow("file") << "three.txt" << true << true << qint64(3);
    QTest::newRow("empty file") << "empty.txt" << true << true << qint64(0);
    QTest::newRow("folder") << "sub" << true << false << qint64(0);
    QTest::newRow("link to a file") << "link-to-file" << true << true << qint64(3);
    QTest::newRow("link to a folder") << "link-to-folder" << true << false << qint64(0);
    // A dangling link does not count as existing, yet its size is 0 and not the -1 of a path where
    // there is nothing at all.
    QTest::newRow("dangling link") << "dangling" << false << false << qint64(0);
    // The size -1 tells a missing path from an empty file or a folder, which both give 0.
    QTest::newRow("missing") << "missing.txt" << false << false << qint64(-1);
}

void TestFileSystem::existenceAndSize()
{
    QFETCH(QString, name);
    QFETCH(bool, pathExists);
    QFETCH(bool, fileExists);
    QFETCH(qint64, size);
    const QString path = m_tree.file(name);
    QCOMPARE(PathExists(path), pathExists);
    QCOMPARE(FileExists(path), fileExists);
    QCOMPARE(PathSize(path), size);
}

void TestFileSystem::fileSizeAndTime_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("readable");
    QTest::addColumn<qint64>("size");
    QTest::newRow("file") << "three.txt" << true << qint64(3);
    QTest::newRow("link to a file") << "link-to-file" << true << qint64(3);
    QTest::newRow("folder") << "sub" << false << qint64(0);
    QTest::newRow("missing") << "missing.txt" << false << qint64(0);
}

// Runs both overloads, one giving a QDateTime and one a TFileTime, and expects them to agree; the
// second counts milliseconds since the epoch.
void TestFileSystem::fileSizeAndTime()
{
    QFETCH(QString, name);
    QFETCH(bool, readable);
    QFETCH(qint64, size);
    qint64 dateTimeSize = 0;
    QDateTime dateTime;
    QCOMPARE(FileSizeAndTime(m_tree.file(name), dateTimeSize, dateTime), readable);
    qint64 fileTimeSize = 0;
    TFileTime fileTime = 0;
    QCOMPARE(FileSizeAndTime(m_tree.file(name), fileTimeSize, fileTime), readable);
    // On failure only the return value is checked; nothing is said about the size and time passed
    // in.
    if (!readable)
        return;
    QCOMPARE(dateTimeSize, size);
    QCOMPARE(fileTimeSize, size);
    QCOMPARE(dateTime, kFileTime);
    QCOMPARE(fileTime, kFileTime.toMSecsSinceEpoch());
}

void TestFileSystem::fileOrFolderTime_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QDateTime>("expected");
    QTest::newRow("folder") << "sub" << kFolderTime;
    QTest::newRow("folder with a trailing slash") << "sub/" << kFolderTime;
    QTest::newRow("file") << "three.txt" << kFileTime;
    QTest::newRow("file with a trailing slash") << "three.txt/" << kFileTime;
    QTest::newRow("missing") << "missing" << QDateTime();
}

void TestFileSystem::fileOrFolderTime()
{
    QFETCH(QString, name);
    QFETCH(QDateTime, expected);
    // Plain concatenation keeps a trailing slash from the row, so the function gets it as written.
    QCOMPARE(FileOrFolderTime(m_tree.path() + '/' + name), expected);
}

// Only the folders above the last part of the path are made, not the file. The second call shows
// that folders already there are no error.
void TestFileSystem::forceFileFolderCreatesAllMissingFolders()
{
    TestFolder folder;
    const QString fileName = folder.file("a/b/c/file.txt");
    ForceFileFolder(fileName);
    QVERIFY(QFileInfo(folder.file("a/b/c")).isDir());
    QVERIFY(!QFile::exists(fileName));
    ForceFileFolder(fileName);
    QVERIFY(QFileInfo(folder.file("a/b/c")).isDir());
}

void TestFileSystem::diskSizesOfAFolder()
{
    const std::optional<qint64> free = DiskFreeSize(m_tree.path());
    const std::optional<qint64> total = DiskTotalSize(m_tree.path());
    QVERIFY(free.has_value() && total.has_value());
    QVERIFY(*free > 0);
    QVERIFY(*free <= *total);
    // A folder that does not exist gives no value, which differs from a disk with 0 bytes free.
    QCOMPARE(DiskFreeSize(m_tree.file("missing/")), std::nullopt);
    QCOMPARE(DiskTotalSize(m_tree.file("missing/")), std::nullopt);
}

void TestFileSystem::readFilePart_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<qint64>("count");
    QTest::addColumn<qint64>("offset");
    QTest::addColumn<bool>("ok");
    QTest::addColumn<QByteArray>("expected");
    QTest::newRow("start") << "digits" << qint64(4) << qint64(0) << true << QByteArray("0123");
    QTest::newRow("middle") << "digits" << qint64(3) << qint64(4) << true << QByteArray("456");
    // The file has 10 bytes, so 4 bytes from offset 8 give just the two that remain, and this
    // counts as success.
    QTest::newRow("across the end")
        << "digits" << qint64(4) << qint64(8) << true << QByteArray("89");
    QTest::newRow("at the end") << "digits" << qint64(4) << qint64(10) << true << QByteArray();
    QTest::newRow("beyond the end") << "digits" << qint64(4) << qint64(20) << true << QByteArray();
    QTest::newRow("whole file") << "digits" << qint64(1000) << qint64(0) << true
                                << QByteArray("0123456789");
    QTest::newRow("nothing asked") << "digits" << qint64(0) << qint64(0) << true << QByteArray();
    // A negative count reads nothing and succeeds, while a negative offset is a failure.
    QTest::newRow("negative count") << "digits" << qint64(-1) << qint64(0) << true << QByteArray();
    QTest::newRow("negative offset")
        << "digits" << qint64(4) << qint64(-1) << false << QByteArray();
    QTest::newRow("missing file") << "missing" << qint64(4) << qint64(0) << false << QByteArray();
    QTest::newRow("folder") << "sub" << qint64(4) << qint64(0) << false << QByteArray();
}

void TestFileSystem::readFilePart()
{
    QFETCH(QString, name);
    QFETCH(qint64, count);
    QFETCH(qint64, offset);
    QFETCH(bool, ok);
    QFETCH(QByteArray, expected);
    m_tree.write("digits", "0123456789");
    // Starts with content so that each row, the failing ones included, also shows that the old
    // data is cleared.
    QByteArray data = "left over";
    QCOMPARE(ReadFilePart(m_tree.file(name), data, count, offset), ok);
    QCOMPARE(data, expected);
}

void TestFileSystem::writeFileBytesReplacesTheFile()
{
    TestFolder folder;
    const QString path = folder.file("out.bin");
    QVERIFY(WriteFileBytes(path, QByteArray("first, longer content")));
    QCOMPARE(readBytes(path), QByteArray("first, longer content"));
    // The second content is shorter than the first, so a write that did not cut the file would
    // leave the end of the old text behind.
    QVERIFY(WriteFileBytes(path, QByteArray("second")));
    QCOMPARE(readBytes(path), QByteArray("second"));
    // Writing no bytes must still leave an empty file and not remove it.
    QVERIFY(WriteFileBytes(path, QByteArray()));
    QVERIFY(QFile::exists(path));
    QCOMPARE(readBytes(path), QByteArray());
    QVERIFY(!WriteFileBytes(folder.file("no/such/folder/out.bin"), QByteArray("x")));
}

void TestFileSystem::writeFileBytesOverAReadOnlyFile_data()
{
    QTest::addColumn<bool>("ownedByWriter");
    QTest::newRow("the writer's own file is made writable") << true;
    QTest::newRow("another user's file is left alone") << false;
}

// Sets up a read-only file and lets a child process running as nobody write to it. The owner may
// change the mode, so his own file gets written; another user's file has to stay as it is.
void TestFileSystem::writeFileBytesOverAReadOnlyFile()
{
    QFETCH(bool, ownedByWriter);
    TestFolder folder;
    const QString path = folder.write("read-only.txt", "old");
    // Others get only the right to pass through the folder. Nobody can reach the file but cannot
    // create or rename anything beside it, so the content can only be changed in the file itself.
    QVERIFY(QFile::setPermissions(folder.path(), QFile::ReadOwner | QFile::WriteOwner |
                                                     QFile::ExeOwner | QFile::ExeOther));
    QVERIFY(QFile::setPermissions(path, QFile::ReadOwner | QFile::ReadOther));
    if (ownedByWriter)
        QCOMPARE(::chown(QFile::encodeName(path).constData(), 65534, 65534), 0);

    const int exitCode =
        runAsNobody(QCoreApplication::applicationFilePath(), {kWriteAsChild, path});
    QCOMPARE(exitCode, ownedByWriter ? 0 : 1);
    QCOMPARE(readBytes(path), ownedByWriter ? QByteArray("new") : QByteArray("old"));
    // The file started without write permission for its owner, so finding it set means that the
    // writer added it.
    QCOMPARE(QFileInfo(path).permission(QFile::WriteOwner), ownedByWriter);
}

void TestFileSystem::fileWriterWritesPieceByPiece()
{
    TestFolder folder;
    // The old content is longer than the new one, which shows that Create empties the file.
    const QString path = folder.write("pieces.txt", "an older and longer content");
    TFileWriter writer;
    QVERIFY(writer.Create(path, false));
    QVERIFY(writer.Write("first "));
    QVERIFY(writer.Write("second"));
    QVERIFY(writer.Close());
    QCOMPARE(readBytes(path), QByteArray("first second"));
    QVERIFY(writer.ErrorText().isEmpty());
}

void TestFileSystem::fileWriterTellsWhyItCannotCreate()
{
    TestFolder folder;
    TFileWriter writer;
    QVERIFY(!writer.Create(folder.file("no/such/folder/out.txt"), false));
    QCOMPARE(writer.ErrorText(), QStringLiteral("No such file or directory"));
    // After a failed Create the writer has no file, and both Write and Close must report that
    // instead of claiming success.
    QVERIFY(!writer.Write("lost"));
    QVERIFY(!writer.Close());
}

void TestFileSystem::recycleDeleteOfAMissingPathTouchesNothing()
{
    TestFolder home;
    const TScopedEnv dataHome("XDG_DATA_HOME", QFile::encodeName(home.file("data")));
    QVERIFY(!RecycleDelete(home.file("missing.txt")));
    // The trash would be made inside this data folder, so its absence shows that no trash was
    // prepared for a path that does not exist.
    QVERIFY(!QFile::exists(home.file("data")));
}

void TestFileSystem::recycleDeleteMovesIntoTheHomeTrash_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("folder");
    QTest::newRow("file") << "profile.txt" << false;
    QTest::newRow("folder") << "old backup" << true;
}

// Moves a file or a folder to the trash and checks all the parts: the content under files, the
// original path in the .trashinfo record, and a trash folder closed to others. The root folder is
// declared before the environment guards, so the variables are restored before the tree is
// removed.
void TestFileSystem::recycleDeleteMovesIntoTheHomeTrash()
{
    QFETCH(QString, name);
    QFETCH(bool, folder);
    // Home, data folder and working folder all in one temporary tree on one file system, so
    // that the home trash is the one that must receive the file.
    TestFolder root;
    const QString workFolder = root.makeFolder("work");
    const TScopedEnv home("HOME", QFile::encodeName(root.makeFolder("home")));
    const TScopedEnv dataHome("XDG_DATA_HOME", QFile::encodeName(root.file("home/data")));
    const QString oldWorkFolder = QDir::currentPath();
    QDir::setCurrent(workFolder);
    // For the folder row, section cuts off the last part of the path, so what is deleted is "old
    // backup" and not the file inside it.
    const QString path = folder ? root.write(name + "/inside.txt", "kept").section('/', 0, -2)
                                : root.write(name, "kept");

    const bool deleted = RecycleDelete(path);
    // Restored before the first check, because a failing QVERIFY returns at once and would leave
    // later tests in a folder that is about to vanish.
    QDir::setCurrent(oldWorkFolder);

    QVERIFY(deleted);
    QVERIFY(!QFile::exists(path));
    const QString trash = root.file("home/data/Trash/");
    const QString inTrash = trash + "files/" + name + (folder ? "/inside.txt" : "");
    QCOMPARE(readBytes(inTrash), QByteArray("kept"));
    const QByteArray info = readBytes(trash + "info/" + name + ".trashinfo");
    // Qt 6.4 writes the path as it is; the trash convention asks for it percent-encoded.
    const bool pathRecorded = info.contains("Path=" + path.toUtf8() + '\n') ||
                              info.contains("Path=" + QUrl::toPercentEncoding(path, "/") + '\n');
    QVERIFY2(pathRecorded, info.constData());
    QVERIFY(isPrivateFolder(trash));
    // The working folder began empty and must still be so; a trash made relative to it would show
    // here.
    QCOMPARE(QDir(workFolder).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), QStringList());
}

int main(int argc, char **argv)
{
    // The child branch comes before the application object and the test options, so QTest never
    // sees the private argument. Exit code 0 means written and 1 refused, which is what the
    // read-only test compares.
    if (argc == 3 && std::strcmp(argv[1], kWriteAsChild) == 0)
        return WriteFileBytes(QFile::decodeName(argv[2]), QByteArray("new")) ? 0 : 1;
    QCoreApplication app(argc, argv);
    TestFileSystem test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_filesystem.moc"
