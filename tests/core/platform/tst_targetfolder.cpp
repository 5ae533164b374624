/*
 * Checks that folder operations stay inside the folder they were given and treat a link as an
 * entry of its own, never as a way through. Most tests build a folder "outside", place links to it
 * in the folder under test, and run one TTargetFolder operation. Snapshots taken before and after
 * show whether anything beyond the links was touched, and the outcome, kind or error number shows
 * how the link was reported.
 */
#include "core/platform/TargetFolder.h"
#include "support/TestFiles.h"

#include <QFile>
#include <QTest>
#include <cerrno>
#include <sys/stat.h>

namespace
{

// A folder "outside" with a file and a subfolder, which links in the tests point at.
QString outsideFolder(TestFolder &root)
{
    root.write("outside/kept.txt", "kept");
    root.write("outside/sub/deep.txt", "deep");
    // The path ends in a slash, which the tests rely on when they append a name such as kept.txt.
    return root.folder("outside");
}

} // namespace

class TestTargetFolder : public QObject
{
    Q_OBJECT

private slots:
    void removingATreeRemovesLinksNeverWhatTheyPointTo_data();
    void removingATreeRemovesLinksNeverWhatTheyPointTo();
    void openingForReadingTellsWhatIsThereWithoutFollowingALink_data();
    void openingForReadingTellsWhatIsThereWithoutFollowingALink();
    void openingAnExistingFolderMakesNothingAndFollowsNoLink_data();
    void openingAnExistingFolderMakesNothingAndFollowsNoLink();
    void folderAndLinkNamesLeaveFilesOut();
};

void TestTargetFolder::removingATreeRemovesLinksNeverWhatTheyPointTo_data()
{
    QTest::addColumn<bool>("treeIsALink"); // "tree" is a link to "outside" itself
    QTest::addColumn<int>("error");
    QTest::newRow("links to a folder and a file inside the tree") << false << 0;
    // RemoveTree returns an error number, with 0 for success. A tree that is itself a link is
    // refused with ELOOP, and the link stays where it is.
    QTest::newRow("the tree itself is a link") << true << ELOOP;
}

void TestTargetFolder::removingATreeRemovesLinksNeverWhatTheyPointTo()
{
    QFETCH(bool, treeIsALink);
    QFETCH(int, error);
    TestFolder root;
    const QString outside = outsideFolder(root);
    // The snapshot has to be taken before the removal, as it is the only record of what "outside"
    // held.
    const QStringList outsideBefore = treeSnapshot(outside);
    const QString parent = root.makeFolder("parent");
    if (treeIsALink) {
        QVERIFY(QFile::link(outside, parent + "tree"));
    } else {
        root.write("parent/tree/a.txt", "a");
        // A hidden file, a nested folder and an empty one each need to be found and removed, or
        // the parent would not end up empty.
        root.write("parent/tree/sub/.hidden", "h");
        QVERIFY(QFile::link(outside, parent + "tree/sub/folderLink"));
        QVERIFY(QFile::link(outside + "kept.txt", parent + "tree/fileLink"));
        root.makeFolder("parent/tree/empty");
    }
    const TTargetFolder folder = TTargetFolder::Open(parent, {});
    QVERIFY(folder.IsOpen());

    QCOMPARE(folder.RemoveTree("tree"), error);

    QCOMPARE(treeSnapshot(outside), outsideBefore);
    // An empty parent proves the links inside the tree went with it, while the refused link is
    // still listed as "tree".
    QCOMPARE(folderEntries(parent), treeIsALink ? QStringList({"tree"}) : QStringList());
}

void TestTargetFolder::openingForReadingTellsWhatIsThereWithoutFollowingALink_data()
{
    using TKind = TTargetFolder::TEntry::TKind;
    QTest::addColumn<QString>("name");
    QTest::addColumn<TKind>("kind");
    QTest::addColumn<bool>("open");
    QTest::addColumn<qint64>("size");
    // The size is the 7 bytes of "content"; the other kinds are expected to report 0.
    QTest::newRow("regular file") << "file.txt" << TKind::RegularFile << true << qint64(7);
    QTest::newRow("link to a file") << "link" << TKind::Link << false << qint64(0);
    // A plain open of a FIFO for reading waits for a writer. None exists here, so a blocking open
    // would hang the test.
    QTest::newRow("FIFO, without blocking") << "fifo" << TKind::Other << true << qint64(0);
    QTest::newRow("folder") << "sub" << TKind::Folder << true << qint64(0);
    QTest::newRow("nothing") << "missing" << TKind::Missing << false << qint64(0);
}

void TestTargetFolder::openingForReadingTellsWhatIsThereWithoutFollowingALink()
{
    using TKind = TTargetFolder::TEntry::TKind;
    QFETCH(QString, name);
    QFETCH(TKind, kind);
    QFETCH(bool, open);
    QFETCH(qint64, size);
    TestFolder root;
    const QString outside = outsideFolder(root);
    const QString folderPath = root.makeFolder("folder");
    root.write("folder/file.txt", "content");
    root.makeFolder("folder/sub");
    QVERIFY(QFile::link(outside + "kept.txt", folderPath + "link"));
    QCOMPARE(::mkfifo(QFile::encodeName(folderPath + "fifo").constData(), 0600), 0);
    const TTargetFolder folder = TTargetFolder::Open(folderPath, {});

    // The descriptor starts out closed and must remain so for a link or a missing name, which is
    // what isOpen() is compared for.
    TFileDescriptor file(-1);
    const TTargetFolder::TEntry opened = folder.OpenForReading(name, file);
    // Looking at an entry without opening it must give the same kind and size as opening it.
    const TTargetFolder::TEntry looked = folder.EntryOf(name);

    QCOMPARE(opened.Kind, kind);
    QCOMPARE(looked.Kind, kind);
    QCOMPARE(file.isOpen(), open);
    QCOMPARE(opened.Size, size);
    QCOMPARE(looked.Size, size);
}

void TestTargetFolder::openingAnExistingFolderMakesNothingAndFollowsNoLink_data()
{
    QTest::addColumn<QString>("relative");
    QTest::addColumn<TTargetFolder::TOutcome>("outcome");
    QTest::addColumn<QString>("failedAt"); // below the root
    QTest::newRow("existing") << "a/b" << TTargetFolder::TOutcome::Opened << "";
    // The failure is reported at the first part that is missing: a exists and a/new does not, so
    // deeper is never reached.
    QTest::newRow("missing") << "a/new/deeper" << TTargetFolder::TOutcome::Failed << "a/new";
    // "outside" does have a folder sub, so following the link would succeed. The walk must stop at
    // a/link instead.
    QTest::newRow("a link on the way")
        << "a/link/sub" << TTargetFolder::TOutcome::LinkInTheWay << "a/link";
}

void TestTargetFolder::openingAnExistingFolderMakesNothingAndFollowsNoLink()
{
    QFETCH(QString, relative);
    QFETCH(TTargetFolder::TOutcome, outcome);
    QFETCH(QString, failedAt);
    TestFolder root;
    const QString outside = outsideFolder(root);
    const QString target = root.makeFolder("target");
    root.makeFolder("target/a/b");
    QVERIFY(QFile::link(outside, target + "a/link"));
    // Taken over the whole root, so a folder made in the target or through the link would both
    // show.
    const QStringList before = treeSnapshot(root.path() + '/');

    const TTargetFolder folder = TTargetFolder::OpenExisting(target, relative);

    QCOMPARE(folder.Outcome(), outcome);
    // An empty failedAt stands for success, where no path is reported. Otherwise the full path is
    // expected, such as the target followed by a/new.
    QCOMPARE(folder.FailedAt(), failedAt.isEmpty() ? QString() : target + failedAt);
    QCOMPARE(treeSnapshot(root.path() + '/'), before);
}

void TestTargetFolder::folderAndLinkNamesLeaveFilesOut()
{
    TestFolder root;
    const QString outside = outsideFolder(root);
    const QString versions = root.makeFolder("versions");
    root.makeFolder("versions/real");
    root.write("versions/file", "f");
    QVERIFY(QFile::link(outside, versions + "link"));

    QStringList names = TTargetFolder::OpenExisting(versions, {}).FolderAndLinkNames();
    // Folder entries come in no fixed order, so they are sorted before the comparison.
    names.sort();

    QCOMPARE(names, QStringList({"link", "real"}));
}

QTEST_GUILESS_MAIN(TestTargetFolder)
#include "tst_targetfolder.moc"
