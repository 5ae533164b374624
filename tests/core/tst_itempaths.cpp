/*
 * Checks how a path picked by the user becomes a record in the item list, and how typed target
 * folders and exclusion masks are brought into the form a record stores. The path tests build real
 * files and folders in a temporary folder, because a record takes its size, time and kind from the
 * disk. They then add paths to a sorted list and compare the returned row and the stored text.
 */
#include "core/DateText.h"
#include "core/FormatSettings.h"
#include "core/ItemPaths.h"
#include "core/Records.h"
#include "support/TestFiles.h"

#include <QTest>

namespace
{
// A local time in whole seconds, matching the 2013-09-01 10:00:00 in the expected records, which
// are written in local time as well.
const QDateTime kTime(QDate(2013, 9, 1), QTime(10, 0, 0));
} // namespace

class TestItemPaths : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { SetFormatSettings(TFormatSettings()); }

    void addedRecordFollowsTheItemKind_data();
    void addedRecordFollowsTheItemKind();
    void samePathIsNotAddedTwiceButOtherLetterCaseIs();
    void typedTextsAreStoredInRecordForm_data();
    void typedTextsAreStoredInRecordForm();
};

void TestItemPaths::addedRecordFollowsTheItemKind_data()
{
    QTest::addColumn<QString>("added"); // relative to the test folder; "/" alone: the root
    // {dir}: the test folder with a trailing "/"
    QTest::addColumn<QString>("record");

    // A folder's record ends its path with "/", leaves the size empty and sets the flag to 1. The
    // token after the flag is the folder's own name, while for a file it is the name of the folder
    // that holds it.
    QTest::newRow("folder") << "data"
                            << "{dir}data/||2013-09-01 10:00:00|1|/data|";
    QTest::newRow("folder with trailing separator") << "data/"
                                                    << "{dir}data/||2013-09-01 10:00:00|1|/data|";
    QTest::newRow("file") << "docs/a.txt"
                          << "{dir}docs/a.txt|1500|2013-09-01 10:00:00|0|/docs|";
    // A path that does not exist is still added, as a file with size -1 and no time.
    QTest::newRow("missing file") << "docs/gone.txt"
                                  << "{dir}docs/gone.txt|-1||0|/docs|";
}

void TestItemPaths::addedRecordFollowsTheItemKind()
{
    QFETCH(QString, added);
    QFETCH(QString, record);

    TestFolder folder;
    folder.makeFolder("data");
    // The time is set after the folder is made, and nothing may be created inside it afterwards,
    // since that would change its modification time.
    setModified(folder.file("data"), kTime);
    folder.write("docs/a.txt", QByteArray(1500, 'a'), kTime);
    TStrList items = MakeItemList();
    items.Sort();

    const int row = AddPath(items, folder.file(added));

    QCOMPARE(row, 0);
    QCOMPARE(items[0], record.replace("{dir}", folder.path() + '/'));
}

void TestItemPaths::samePathIsNotAddedTwiceButOtherLetterCaseIs()
{
    TestFolder folder;
    folder.makeFolder("data");
    folder.makeFolder("DATA");
    TStrList items = MakeItemList();
    items.Sort();
    QCOMPARE(AddPath(items, folder.file("data")), 0);
    // The trailing separator makes no difference, so this is the same folder again and is refused
    // with -1. An empty path below gives -1 too.
    QCOMPARE(AddPath(items, folder.file("data/")), -1);
    // Only success is checked, not the row, because where the new record lands depends on the sort
    // order.
    QVERIFY(AddPath(items, folder.file("DATA")) >= 0);
    QCOMPARE(AddPath(items, QString()), -1);
    QCOMPARE(items.Count(), 2);
    QCOMPARE(FindItem(items, folder.folder("DATA")) == FindItem(items, folder.folder("data")),
             false);
}

void TestItemPaths::typedTextsAreStoredInRecordForm_data()
{
    QTest::addColumn<QString>("targetTyped");
    QTest::addColumn<QString>("targetStored");
    QTest::addColumn<QString>("exclusionsTyped");
    QTest::addColumn<QString>("exclusionsStored");

    // Exclusions are typed one per line and stored on one line with ";" between them, the line
    // break itself being replaced.
    QTest::newRow("plain") << "/backup/data"
                           << "/backup/data"
                           << "*.tmp\r\n*/.svn/*"
                           << "*.tmp;*/.svn/*";
    // Blanks around the text are cut off. A target that is then empty becomes "/", while empty
    // exclusions stay empty, as the last row shows.
    QTest::newRow("blank") << "   "
                           << "/"
                           << "  *.bak  "
                           << "*.bak";
    // A record is a single line, so a break inside the target is stored as "$!"; CR and LF
    // together count as one break.
    QTest::newRow("two lines") << "a\r\nb"
                               << "a$!b"
                               << ""
                               << "";
}

void TestItemPaths::typedTextsAreStoredInRecordForm()
{
    QFETCH(QString, targetTyped);
    QFETCH(QString, targetStored);
    QFETCH(QString, exclusionsTyped);
    QFETCH(QString, exclusionsStored);
    QCOMPARE(StoredTargetDir(targetTyped), targetStored);
    QCOMPARE(StoredExclusions(exclusionsTyped), exclusionsStored);
}

QTEST_GUILESS_MAIN(TestItemPaths)
#include "tst_itempaths.moc"
