/*
 * Checks where MapTargetBase puts the files of a source folder inside the backup target, for the
 * relative, full and flat folder structures and for a value outside them. A table row gives the
 * source base, the target folder set for it and the structure. The test passes the target folder
 * in as the base, which the call replaces with the mapped path, and compares that with the target
 * plus the expected rest.
 */
#include "engine/TargetMapping.h"
#include "support/TestFiles.h"

#include <QtTest>

class TestTargetMapping : public QObject
{
    Q_OBJECT

private slots:
    void targetBaseFollowsDirStruct_data();
    void targetBaseFollowsDirStruct();
};

void TestTargetMapping::targetBaseFollowsDirStruct_data()
{
    QTest::addColumn<QString>("sourceBase");
    QTest::addColumn<QString>("targetDir");
    QTest::addColumn<int>("dirStruct");
    QTest::addColumn<QString>("targetBase");

    // Expected target bases are relative to the backup target.
    QTest::newRow("relative") << "/abc/data/"
                              << "/data" << int(dsRelative) << "data/";
    // The full structure rebuilds the source path below the target and takes nothing from the
    // target folder "/data".
    QTest::newRow("full") << "/abc/data/"
                          << "/data" << int(dsFull) << "abc/data/";
    // The flat structure makes one folder of the whole path by joining its parts with an
    // underscore.
    QTest::newRow("flat") << "/abc/data/"
                          << "/data" << int(dsFlat) << "abc_data/";
    // A lone separator means the target itself, so no second separator may follow the one after
    // the target.
    QTest::newRow("separator alone as target folder") << "/abc/data/"
                                                      << "/" << int(dsRelative) << "";
    QTest::newRow("target folder without leading separator")
        << "/abc/data/"
        << "backup/data" << int(dsRelative) << "backup/data/";
    QTest::newRow("target folder with leading separator")
        << "/abc/data/"
        << "/backup/data" << int(dsRelative) << "backup/data/";
    QTest::newRow("file item") << "/docs/"
                               << "/docs" << int(dsFull) << "docs/";
    // The root has no folder name to add, so its files land directly in the target.
    QTest::newRow("root, full") << "/"
                                << "/" << int(dsFull) << "";
    QTest::newRow("root, flat") << "/"
                                << "/" << int(dsFlat) << "";
    QTest::newRow("unknown value maps like relative") << "/abc/data/"
                                                      << "/data" << 7 << "data/";
}

void TestTargetMapping::targetBaseFollowsDirStruct()
{
    QFETCH(QString, sourceBase);
    QFETCH(QString, targetDir);
    QFETCH(int, dirStruct);
    QFETCH(QString, targetBase);

    // The backup target as the folder picker gives it and with the trailing separator.
    TestFolder backup;
    // Both spellings must give the same base, with exactly one separator after the target.
    for (const QString &target : {backup.path(), backup.path() + '/'}) {
        // The call overwrites its third argument, so the second pass needs a fresh copy of the
        // target folder.
        QString base = targetDir;
        MapTargetBase(sourceBase, target, base, TDirStruct(dirStruct));
        QCOMPARE(base, backup.path() + '/' + targetBase);
    }
}

QTEST_GUILESS_MAIN(TestTargetMapping)
#include "tst_targetmapping.moc"
