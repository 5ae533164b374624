#include "core/platform/SingleInstance.h"
#include "support/TestFiles.h"

#include <QSignalSpy>
#include <QTest>

class TestSingleInstance : public QObject
{
    Q_OBJECT

private slots:
    void secondStartHandsOverAndEnds();
    void lockIsFreeAgainWhenTheFirstEnds();
    void everySpellingOfAFolderSharesOneLock();
    void otherDataFoldersRunIndependently();
};

void TestSingleInstance::secondStartHandsOverAndEnds()
{
    TestFolder data;
    TSingleInstance first(data.path());
    first.SetMinimisedQuery([] { return true; });
    QCOMPARE(first.CheckPreviousInstance(), TSingleInstance::TStart::Running);
    QSignalSpy handOver(&first, &TSingleInstance::HandOverReceived);

    TSingleInstance second(data.path());
    QCOMPARE(second.CheckPreviousInstance(), TSingleInstance::TStart::HandedOver);

    QTRY_COMPARE(handOver.count(), 1);
    QCOMPARE(handOver.first().first().toBool(), true);
}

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

void TestSingleInstance::everySpellingOfAFolderSharesOneLock()
{
    TestFolder root;
    const QString data = root.makeFolder("Data");
    QCOMPARE(TSingleInstance::InstanceName(data), TSingleInstance::InstanceName(data.chopped(1)));
    QCOMPARE(TSingleInstance::InstanceName(data),
             TSingleInstance::InstanceName(root.path() + "/Data/../Data"));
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

QTEST_GUILESS_MAIN(TestSingleInstance)
#include "tst_singleinstance.moc"
