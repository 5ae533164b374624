/*
 * Checks that one data folder admits one running instance at a time, and what a later start is
 * told. The tests hold several TSingleInstance objects in one process, so the lock must keep out a
 * second object and not just a second process. TryLock only takes the lock, while
 * CheckPreviousInstance also reports whether the start runs, was handed over or found the folder
 * in use. The last test points the runtime and temporary folders at prepared ones, to see where
 * the lock and the socket end up.
 */
#include "core/platform/SingleInstance.h"
#include "support/TestFiles.h"

#include <QDir>
#include <QFileInfo>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QTest>
#include <stdexcept>
#include <sys/stat.h>
#include <unistd.h>

class TestSingleInstance : public QObject
{
    Q_OBJECT

private slots:
    void secondStartHandsOverAndEnds();
    void lockIsFreeAgainWhenTheFirstEnds();
    void everySpellingOfAFolderSharesOneLock_data();
    void everySpellingOfAFolderSharesOneLock();
    void theNextLockHolderRemovesWhatKilledSavesLeft();
    void otherDataFoldersRunIndependently();
    void theLockAndTheSocketLiveWhereOnlyTheUserCanReach_data();
    void theLockAndTheSocketLiveWhereOnlyTheUserCanReach();
};

void TestSingleInstance::secondStartHandsOverAndEnds()
{
    TestFolder data;
    TSingleInstance first(data.path());
    first.SetMinimisedQuery([] { return true; });
    QCOMPARE(first.CheckPreviousInstance(), TSingleInstance::TStart::Running);
    // The spy must be connected before the second start, or an early signal would go uncounted.
    QSignalSpy handOver(&first, &TSingleInstance::HandOverReceived);

    TSingleInstance second(data.path());
    QCOMPARE(second.CheckPreviousInstance(), TSingleInstance::TStart::HandedOver);

    // The signal may need the event loop to run, so this polls and handles events until the count
    // is 1 or the wait times out.
    QTRY_COMPARE(handOver.count(), 1);
    QCOMPARE(handOver.first().first().toBool(), true);
}

// The inner block sets the order: its objects are destroyed at the closing brace, so the lock has
// to be free by the time the next one asks for it.
void TestSingleInstance::lockIsFreeAgainWhenTheFirstEnds()
{
    TestFolder data;
    {
        TSingleInstance first(data.path());
        QVERIFY(first.TryLock());
        TSingleInstance tool(data.path());
        QVERIFY(!tool.TryLock());
        // The command-line tool takes no hand-over: a desktop start is told the folder is in use.
        TSingleInstance desktop(data.path());
        QCOMPARE(desktop.CheckPreviousInstance(), TSingleInstance::TStart::InUse);
    }
    TSingleInstance next(data.path());
    QCOMPARE(next.CheckPreviousInstance(), TSingleInstance::TStart::Running);
}

void TestSingleInstance::everySpellingOfAFolderSharesOneLock_data()
{
    // The folder is @a/Data; @deep is a link to @a/b, @alias one to @a/Data.
    QTest::addColumn<QString>("spelling");
    QTest::newRow("without the trailing slash") << "@a/Data";
    QTest::newRow("through ..") << "@a/Data/../Data/";
    QTest::newRow("a link to it") << "@alias/";
    // The link is resolved before the "..": deep leads to a/b, whose parent is a, giving a/Data.
    // Shortening the text alone would give Data directly below the root, which does not exist.
    QTest::newRow("through a link and ..") << "@deep/../Data";
    // Without an @ nothing is replaced, so this spelling depends on the current folder being the
    // root.
    QTest::newRow("relative to the current folder") << "a/./Data";
}

void TestSingleInstance::everySpellingOfAFolderSharesOneLock()
{
    QFETCH(QString, spelling);
    TestFolder root;
    const QString data = root.makeFolder("a/Data");
    root.makeFolder("a/b");
    QVERIFY(QFile::link(root.file("a/b"), root.file("deep")));
    QVERIFY(QFile::link(data, root.file("alias")));
    const QString current = QDir::currentPath();
    QDir::setCurrent(root.path());
    // The current folder belongs to the whole process, so the guard puts it back even when a
    // failed check leaves the function early.
    const auto back = qScopeGuard([&] { QDir::setCurrent(current); });

    TSingleInstance first(data);
    QVERIFY(first.TryLock());
    TSingleInstance second(spelling.replace(u'@', root.path() + u'/'));
    QVERIFY(!second.TryLock());
}

void TestSingleInstance::theNextLockHolderRemovesWhatKilledSavesLeft()
{
    TestFolder data;
    // A left save is named by a dot, the data file's name, eight characters and the suffix. The
    // kept names each miss a part of that: notes.fernhold-part has no leading dot,
    // .Logs.txt.fernhold-part no eight characters.
    const QString left = data.write(".Profile.txt.k3j4h5g6.fernhold-part", "half a save");
    // Anything else stays: the data files, a user's own file, and a link named like a left save.
    const QStringList kept = {"Profile.txt", "notes.fernhold-part", ".Logs.txt.fernhold-part"};
    for (const QString &name : kept)
        data.write(name, "kept");
    // This name fits the pattern in full, so only its being a link can save it.
    QVERIFY(QFile::link(data.file("Profile.txt"), data.file(".Logs.txt.a1b2c3d4.fernhold-part")));

    TSingleInstance tool(data.path());
    QVERIFY(tool.TryLock());

    QVERIFY(!QFileInfo::exists(left));
    QStringList expected = kept + QStringList{".Logs.txt.a1b2c3d4.fernhold-part"};
    // The comparison covers hidden entries too, so it also shows that taking the lock puts no file
    // of its own into the data folder.
    QStringList found = folderEntries(data.path());
    expected.sort();
    found.sort();
    QCOMPARE(found, expected);
}

void TestSingleInstance::otherDataFoldersRunIndependently()
{
    TestFolder one;
    TestFolder two;
    TSingleInstance first(one.path());
    TSingleInstance second(two.path());
    QVERIFY(first.TryLock());
    QVERIFY(second.TryLock());
}

void TestSingleInstance::theLockAndTheSocketLiveWhereOnlyTheUserCanReach_data()
{
    // The runtime folder's mode, and the owner of a private folder already in the temporary
    // folder (-1: none there).
    QTest::addColumn<int>("runtimeMode");
    QTest::addColumn<int>("tempFolderOwner");
    QTest::addColumn<QString>("used");
    QTest::newRow("private runtime folder") << 0700 << -1 << "runtime";
    // Mode 0755 rules the runtime folder out although the user owns it, and a private folder in
    // the temporary one is used instead.
    QTest::newRow("runtime folder others can enter") << 0755 << -1 << "temp";
    QTest::newRow("temp folder left by us") << 0777 << int(geteuid()) << "temp";
    // With both places ruled out there is no third choice: the constructor has to throw.
    QTest::newRow("temp folder prepared by another user") << 0777 << 65534 << "none";
}

void TestSingleInstance::theLockAndTheSocketLiveWhereOnlyTheUserCanReach()
{
    QFETCH(int, runtimeMode);
    QFETCH(int, tempFolderOwner);
    QFETCH(QString, used);
    TestFolder root;
    const QString runtime = root.makeFolder("runtime").chopped(1);
    // The mode is set explicitly because the one a new folder gets depends on the umask.
    QVERIFY(chmod(runtime.toLocal8Bit(), mode_t(runtimeMode)) == 0);
    const QString temp = root.makeFolder("tmp").chopped(1);
    // The name ends in the effective user id, so user 1000 gets tmp/fernhold-1000.
    const QString own = temp + "/fernhold-" + QString::number(geteuid());
    if (tempFolderOwner >= 0) {
        QVERIFY(QDir().mkdir(own));
        QVERIFY(chmod(own.toLocal8Bit(), 0700) == 0);
        // Giving the folder to user 65534 takes root rights; without them this check fails and the
        // row ends here.
        QVERIFY(chown(own.toLocal8Bit(), uid_t(tempFolderOwner), gid_t(tempFolderOwner)) == 0);
    }
    const QByteArray savedRuntime = qgetenv("XDG_RUNTIME_DIR");
    const QByteArray savedTemp = qgetenv("TMPDIR");
    qputenv("XDG_RUNTIME_DIR", runtime.toLocal8Bit());
    qputenv("TMPDIR", temp.toLocal8Bit());
    const auto restore = qScopeGuard([&] {
        qputenv("XDG_RUNTIME_DIR", savedRuntime);
        qputenv("TMPDIR", savedTemp);
    });

    TestFolder data;
    if (used == "none") {
        QVERIFY_THROWS_EXCEPTION(std::runtime_error, TSingleInstance instance(data.path()));
        return;
    }
    TSingleInstance instance(data.path());
    QCOMPARE(instance.CheckPreviousInstance(), TSingleInstance::TStart::Running);
    const QString folder = used == "runtime" ? runtime : own;
    QCOMPARE(TSingleInstance::PrivateFolder(), folder);
    // Clearing the user and owner bits leaves those of the group and others, and a single one left
    // over fails the comparison.
    QCOMPARE(QFileInfo(folder).permissions() &
                 ~(QFile::ReadUser | QFile::WriteUser | QFile::ExeUser | QFile::ReadOwner |
                   QFile::WriteOwner | QFile::ExeOwner),
             QFileDevice::Permissions());
    // The socket carries the instance name derived from the data folder, and the lock file is that
    // name with .lock added.
    const QString name = folder + '/' + TSingleInstance::InstanceName(data.path());
    QVERIFY(QFileInfo::exists(name));
    QVERIFY(QFileInfo::exists(name + ".lock"));
}

QTEST_GUILESS_MAIN(TestSingleInstance)
#include "tst_singleinstance.moc"
