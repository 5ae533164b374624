/*
 * Tests the copying of one file into an opened target folder: content, time and permissions, the
 * replacement of a previous copy, a stop half way, and failure texts. Each test builds its own
 * TestFolder, runs the copy through copyTo with a RecordingFrontEnd, then checks the result and
 * what lies on disk. Listing the target folder is how leftover temporary files are found. StopFlag
 * is shared by the whole process and no slot here resets it between tests, so a test that sets it
 * must clear it again.
 */
#include "core/platform/KernelCopy.h"
#include "core/runloop/RunFlags.h"
#include "engine/FileCopy.h"
#include "support/RecordingFrontEnd.h"
#include "support/TestFiles.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTest>
#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace
{

// The copy into the folder of `target`, opened as a backup run opens it.
TCopyResult copyTo(const QString &source, const QString &target, RecordingFrontEnd &front)
{
    // The path is split after its last slash: "x/target/a.txt" gives the folder "x/target/" and
    // the name "a.txt".
    const qsizetype slash = target.lastIndexOf('/');
    const TTargetFolder folder = TTargetFolder::Open(target.first(slash + 1), {});
    // A folder that does not open becomes a failed copy, so the tests read both kinds of failure
    // from the same result type.
    if (!folder.IsOpen())
        return TargetFolderFailure(folder);
    return CopyOneFile(source, folder, target.sliced(slash + 1), front);
}

// The 345 milliseconds make the time check fail for a copy that keeps whole seconds only.
const QDateTime kSourceTime(QDate(2013, 9, 20), QTime(10, 11, 12, 345));
constexpr qint64 kMiB = 1024 * 1024;

} // namespace

class TestFileCopy : public QObject
{
    Q_OBJECT

private slots:
    // The usual creation mask, whatever the test was started with: it takes bits away from every
    // new file, which the copy must put back.
    void initTestCase() { ::umask(022); }
    // Qt Test calls the slot ending in _data first, then runs the test of the same name once for
    // each row it added.
    void copyKeepsContentTimeAndPermissions_data();
    void copyKeepsContentTimeAndPermissions();
    void existingCopyIsReplacedWhole();
    void staleTemporaryFileIsReplacedWithoutFollowingIt();
    void nameTooLongForATemporaryNameStillCopies();
    void readOnlyTargetIsNotReplaced();
    void stopLeavesThePreviousCopyAndNoTemporaryFile();
    void newFileHasNoNameUntilItIsComplete();
    void failuresCarryTheSystemText_data();
    void failuresCarryTheSystemText();
};

void TestFileCopy::copyKeepsContentTimeAndPermissions_data()
{
    QTest::addColumn<qint64>("size");
    QTest::addColumn<QFile::Permissions>("permissions");
    QTest::newRow("several chunks, bits the creation mask keeps")
        << 3 * kMiB + 5
        << (QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner | QFile::ReadGroup);
    // Bits that a usual creation mask (022) takes away must still reach the copy.
    QTest::newRow("bits the creation mask takes away")
        << qint64(10)
        << (QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup | QFile::WriteGroup |
            QFile::ReadOther | QFile::WriteOther);
    // The copy must end without a write bit for its owner, although it had to be created and given
    // its time.
    QTest::newRow("empty, read-only") << qint64(0) << QFile::Permissions(QFile::ReadOwner);
}

void TestFileCopy::copyKeepsContentTimeAndPermissions()
{
    QFETCH(qint64, size);
    QFETCH(QFile::Permissions, permissions);
    TestFolder folder;
    const QString source = folder.write("a.bin", QByteArray(size, 'x'), kSourceTime);
    // Set only after the file is written, since a read-only row would prevent the writing.
    // Changing permissions leaves the modification time as it was.
    QVERIFY(QFile::setPermissions(source, permissions));
    folder.makeFolder("target");
    RecordingFrontEnd front;
    // Starts with 0, so that last() is valid and right for the empty file even if no progress is
    // reported.
    QList<qint64> reports{0};
    front.OnFileUpdate = [&](qint64 fileSize, qint64 done) {
        // A mismatch leaves only this lambda; the test is marked as failed, but the copy goes on.
        QCOMPARE(fileSize, size);
        reports << done;
    };

    const TCopyResult result = copyTo(source, folder.file("target/a.bin"), front);

    QVERIFY(result.Copied);
    QCOMPARE(readBytes(folder.file("target/a.bin")), readBytes(source));
    const QFileInfo copy(folder.file("target/a.bin"));
    QCOMPARE(copy.lastModified(), kSourceTime);
    // Compared with the source as read back, not with the row's flags: QFileInfo also reports the
    // current user's bits, which the row does not name.
    QCOMPARE(copy.permissions(), QFileInfo(source).permissions());
    QCOMPARE(reports.last(), size);
    QCOMPARE(folderEntries(folder.file("target")), QStringList({"a.bin"}));
}

void TestFileCopy::existingCopyIsReplacedWhole()
{
    TestFolder folder;
    const QString source = folder.write("a.txt", "new");
    // 27 bytes against 3 new ones: writing over the old file without shortening it would leave its
    // tail behind.
    const QString target = folder.write("target/a.txt", "a much longer previous copy");
    RecordingFrontEnd front;

    QVERIFY(copyTo(source, target, front).Copied);

    QCOMPARE(readBytes(target), "new");
    QCOMPARE(folderEntries(folder.file("target")), QStringList({"a.txt"}));
}

void TestFileCopy::staleTemporaryFileIsReplacedWithoutFollowingIt()
{
    TestFolder folder;
    const QString source = folder.write("a.txt", "new");
    const QString outside = folder.write("outside.txt", "untouched");
    // A previous copy: its replacement goes through the named temporary file.
    const QString target = folder.write("target/a.txt", "previous");
    // The link stands where the temporary file goes and points out of the target folder. Opening
    // it for writing as it is would put "new" into outside.txt.
    QCOMPARE(
        ::symlink(QFile::encodeName(outside).constData(),
                  QFile::encodeName(folder.file("target/" + PartFileNameOf("a.txt"))).constData()),
        0);
    RecordingFrontEnd front;

    QVERIFY(copyTo(source, target, front).Copied);

    QCOMPARE(readBytes(target), "new");
    QCOMPARE(readBytes(outside), "untouched");
    QCOMPARE(folderEntries(folder.file("target")), QStringList({"a.txt"}));
}

void TestFileCopy::nameTooLongForATemporaryNameStillCopies()
{
    TestFolder folder;
    // 250 characters: the name fits, the name with the temporary prefix and suffix does not.
    const QString name = QString(246, 'n') + ".txt";
    const QString source = folder.write(name, "long");
    folder.makeFolder("target");
    RecordingFrontEnd front;

    QVERIFY(copyTo(source, folder.file("target/" + name), front).Copied);

    QCOMPARE(readBytes(folder.file("target/" + name)), "long");
    QCOMPARE(folderEntries(folder.file("target")), QStringList({name}));
}

void TestFileCopy::readOnlyTargetIsNotReplaced()
{
    // Root may write anything; the copy checks the owner's write bit itself.
    TestFolder folder;
    const QString source = folder.write("a.txt", "new");
    const QString target = folder.write("target/a.txt", "kept");
    // The folder itself stays writable, and renaming over a file needs no more than that, so the
    // file's own mode has to be what refuses the copy.
    QVERIFY(QFile::setPermissions(target, QFile::ReadOwner | QFile::ReadGroup | QFile::ReadOther));
    RecordingFrontEnd front;

    const TCopyResult result = copyTo(source, target, front);

    QVERIFY(!result.Copied);
    QCOMPARE(result.FailureText, "Permission denied");
    QCOMPARE(readBytes(target), "kept");
}

void TestFileCopy::stopLeavesThePreviousCopyAndNoTemporaryFile()
{
    TestFolder folder;
    const QString source = folder.write("a.bin", QByteArray(3 * kMiB, 'n'));
    const QString target = folder.write("target/a.bin", "previous");
    RecordingFrontEnd front;
    front.OnFileUpdate = [](qint64, qint64) { StopFlag = RunFlagOn; };

    const TCopyResult result = copyTo(source, target, front);
    // Cleared before the checks, because a failing check returns at once and would leave the flag
    // set for the tests that follow.
    StopFlag = RunFlagOff;

    QVERIFY(!result.Copied);
    QCOMPARE(result.FailureText, "User Break. ");
    QCOMPARE(readBytes(target), "previous");
    QCOMPARE(folderEntries(folder.file("target")), QStringList({"a.bin"}));
}

void TestFileCopy::newFileHasNoNameUntilItIsComplete()
{
    TestFolder folder;
    const QString source = folder.write("a.bin", QByteArray(3 * kMiB, 'n'));
    folder.makeFolder("target");
    // Tries whether the target's file system supports unnamed files. The probe never gets a name,
    // so it vanishes when closed and leaves the folder empty.
    const int probe =
        ::open(QFile::encodeName(folder.file("target")).constData(), O_TMPFILE | O_WRONLY, 0600);
    if (probe < 0)
        QSKIP("The file system of the temporary folder makes no unnamed files");
    ::close(probe);
    RecordingFrontEnd front;
    QStringList duringCopy;
    front.OnFileUpdate = [&](qint64, qint64 done) {
        // Appends the names found, so an empty folder adds nothing and the list stays empty as
        // long as no name shows up.
        duringCopy << folderEntries(folder.file("target"));
        // Stops at 2 of 3 MiB, when much is written but the file is still incomplete.
        if (done >= 2 * kMiB)
            StopFlag = RunFlagOn;
    };

    QVERIFY(!copyTo(source, folder.file("target/a.bin"), front).Copied);
    StopFlag = RunFlagOff;
    QCOMPARE(duringCopy, QStringList());
    QCOMPARE(folderEntries(folder.file("target")), QStringList());

    // Replaces the callback that sets StopFlag, so the second copy can run to its end while the
    // folder is still watched.
    front.OnFileUpdate = [&](qint64, qint64) {
        duringCopy << folderEntries(folder.file("target"));
    };
    QVERIFY(copyTo(source, folder.file("target/a.bin"), front).Copied);
    QCOMPARE(duringCopy, QStringList());
    QCOMPARE(readBytes(folder.file("target/a.bin")), readBytes(source));
}

void TestFileCopy::failuresCarryTheSystemText_data()
{
    QTest::addColumn<QString>("source");
    QTest::addColumn<QString>("target");
    QTest::addColumn<QString>("failureText");

    QTest::newRow("missing source") << "missing.txt"
                                    << "target/a.txt"
                                    << "No such file or directory";
    // Fails in copyTo already, when the folder "nowhere/" is opened; the text comes from
    // TargetFolderFailure.
    QTest::newRow("missing target folder") << "a.txt"
                                           << "nowhere/a.txt"
                                           << "No such file or directory";
    // Split at the last slash, this names the entry "target" in the test's root folder. That
    // folder opens, so the failure comes from CopyOneFile.
    QTest::newRow("folder as target") << "a.txt"
                                      << "target"
                                      << "Is a directory";
}

void TestFileCopy::failuresCarryTheSystemText()
{
    QFETCH(QString, source);
    QFETCH(QString, target);
    QFETCH(QString, failureText);

    TestFolder folder;
    folder.write("a.txt", "a");
    folder.makeFolder("target");
    RecordingFrontEnd front;

    const TCopyResult result = copyTo(folder.file(source), folder.file(target), front);

    QVERIFY(!result.Copied);
    QCOMPARE(result.FailureText, failureText);
}

QTEST_GUILESS_MAIN(TestFileCopy)
#include "tst_filecopy.moc"
