/*
 * Runs two backups and two restores of one profile while links in the source, target, version
 * folder and destination point to a folder outside them. A snapshot of that folder from before the
 * first run must still match at the end. The steps build on each other: the first backup creates
 * the target folder that is then swapped for a link.
 */
#include "core/FormatSettings.h"
#include "core/TextHelpers.h"
#include "support/EngineFixture.h"

#include <QDir>
#include <QFile>
#include <QTest>

namespace
{

const QDateTime kFirstTime(QDate(2013, 9, 20), QTime(10, 11, 12));

} // namespace

// A backup, its pruning and a restore, end to end.
class TestBackupEngine : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test calls this once before the tests, so each row works with default format settings.
    void initTestCase() { SetFormatSettings(TFormatSettings()); }
    void linksEverywhereChangeNothingOutsideSourceTargetAndDestination_data();
    void linksEverywhereChangeNothingOutsideSourceTargetAndDestination();
};

void TestBackupEngine::linksEverywhereChangeNothingOutsideSourceTargetAndDestination_data()
{
    QTest::addColumn<bool>("versionsLink"); // the version folder itself is a link; else run folders
    QTest::newRow("links to and inside run folders") << false;
    QTest::newRow("the version folder a link") << true;
}

void TestBackupEngine::linksEverywhereChangeNothingOutsideSourceTargetAndDestination()
{
    QFETCH(bool, versionsLink);
    EngineFixture f;
    const QString outside = f.Root.makeFolder("outside");
    f.Root.write("outside/file.txt", "outside file");
    f.Root.write("outside/folder/x.txt", "outside folder");
    f.Root.write("outside/versions/2000-01-01_00-00-00/docs/a.txt", "old run elsewhere");
    f.Root.write("outside/destination/y.txt", "outside destination");
    // Links in the source: read as the backup reads them, never written.
    f.Root.write("src/docs/a.txt", "first", kFirstTime);
    f.Root.write("src/docs/sub/c.txt", "c", kFirstTime);
    QVERIFY(QFile::link(outside + "file.txt", f.Source + "docs/toFile"));
    QVERIFY(QFile::link(outside + "folder", f.Source + "docs/toFolder"));
    const int row = f.AddProfile({f.Source + "docs"});
    f.Store.UpdateProfileToken(row, "KeepVersions", "1");
    // Taken before the first backup, so reading through the links in the source is covered too.
    const QStringList outsideBefore = treeSnapshot(outside);
    QVERIFY(!f.Backup(row).Result.HasFailures());

    // Links in the target, in its version folder and in the destination.
    QVERIFY(QDir(f.Target + "docs/sub").removeRecursively());
    QVERIFY(QFile::link(outside + "folder", f.Target + "docs/sub"));
    const QString versions = f.Target + ".fernhold-versions";
    if (versionsLink) {
        QVERIFY(QFile::link(outside + "versions", versions));
    } else {
        QVERIFY(QDir().mkpath(versions + "/2000-01-02_00-00-00/docs"));
        QVERIFY(QFile::link(outside + "folder", versions + "/2000-01-02_00-00-00/docs/sub"));
        QVERIFY(QFile::link(outside + "folder", versions + "/2000-01-01_00-00-00"));
    }
    const QString destination = f.Root.makeFolder("restored");
    // sliced(1) drops the leading slash, so the full source path is rebuilt below the destination:
    // /x/src/ becomes restored/x/src/docs/.
    const QString restoredDocs = destination + f.Source.sliced(1) + "docs/";
    QVERIFY(QDir().mkpath(restoredDocs));
    QVERIFY(QFile::link(outside + "destination", restoredDocs + "sub"));

    f.Root.write("src/docs/a.txt", "second", kFirstTime.addDays(1));
    f.Root.write("src/docs/sub/c.txt", "c2", kFirstTime.addDays(1));
    const auto second = f.Backup(row);
    TRestoreRequest request;
    request.ToFolder = destination;
    const auto restored = f.Engine.Restore(row, request, false);
    TRestoreRequest earlier = request;
    // About ten years back. The result is not looked at; this restore only has to leave the
    // outside folder alone.
    earlier.At = QDateTime::currentDateTime().addDays(-3650);
    f.Engine.Restore(row, earlier, false);

    QCOMPARE(treeSnapshot(outside), outsideBefore);
    // Links in the way must be reported, not passed over in silence.
    QVERIFY(second.Result.HasFailures());
    QVERIFY(restored.Result.Errors > 0);
    // What may be restored still is.
    QCOMPARE(readBytes(restoredDocs + "a.txt"), versionsLink ? "first" : "second");
    QCOMPARE(readBytes(restoredDocs + "toFile"), "outside file");
}

// Creates a QCoreApplication, without a GUI, before the tests run.
QTEST_GUILESS_MAIN(TestBackupEngine)
#include "tst_backupengine.moc"
