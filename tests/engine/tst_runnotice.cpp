// The notification at the end of a backup, as `fernhold-cli backup --notify` sends it: a fake
// notification service on a private session bus sees its title and text.

#include "support/FakeNotifications.h"
#include "support/TestFiles.h"
#include "support/ToolRun.h"

#include <QTest>

class TestRunNotice : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void theEndOfABackupIsNotified_data();
    void theEndOfABackupIsNotified();

private:
    // One private bus serves all rows. What changes from row to row is whether the fake service is
    // running on it.
    PrivateSessionBus m_bus;
};

void TestRunNotice::initTestCase()
{
    // QSKIP in initTestCase skips the whole test class, so a machine that cannot start a private
    // bus reports a skip with the reason instead of failures.
    QString whyNot;
    if (!m_bus.Start(whyNot))
        QSKIP(qPrintable(whyNot));
}

void TestRunNotice::theEndOfABackupIsNotified_data()
{
    QTest::addColumn<bool>("withService");
    QTest::addColumn<bool>("withMissing");
    QTest::addColumn<int>("status");
    QTest::addColumn<QStringList>("seen");
    QTest::newRow("finished") << true << false << 0
                              << QStringList{"Backup of Docs done | 1 files copied, 0 failed | "
                                             "open-log,Open log"};
    // The second source path is never created, so a.txt is still copied while the run exits with 1
    // and counts one missing source.
    QTest::newRow("failed") << true << true << 1
                            << QStringList{"Backup of Docs failed | 1 files copied, 0 failed, "
                                           "1 sources missing or unreadable | open-log,Open log"};
    // A notification that nobody takes must not spoil the backup, so the exit status stays 0.
    QTest::newRow("no service answers") << false << false << 0 << QStringList{};
}

void TestRunNotice::theEndOfABackupIsNotified()
{
    QFETCH(bool, withService);
    QFETCH(bool, withMissing);
    QFETCH(int, status);
    QFETCH(QStringList, seen);
    if (withService)
        QVERIFY(m_bus.StartService());
    // A failing check returns from the function at once. The guard still stops the service then,
    // which the row without a service relies on.
    const auto stop = qScopeGuard([&] { m_bus.StopService(); });

    TestFolder folder;
    folder.write("source/a.txt", "alpha");
    const QString data = folder.file("Data");
    QStringList paths{folder.file("source")};
    if (withMissing)
        paths << folder.file("gone");
    QVERIFY(MakeProfileWithTool(data, paths));
    // The variable is set just around the run and removed before the first check, so a failed
    // check cannot leave it set for the next row.
    qputenv("DBUS_SESSION_BUS_ADDRESS", m_bus.Address().toUtf8());
    const TToolRun run =
        RunTool({"--data", data, "backup", "Docs", folder.makeFolder("target"), "--notify"});
    qunsetenv("DBUS_SESSION_BUS_ADDRESS");

    QCOMPARE(run.ExitCode, status);
    QCOMPARE(m_bus.Seen(), seen);
}

QTEST_GUILESS_MAIN(TestRunNotice)
#include "tst_runnotice.moc"
