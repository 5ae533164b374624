// The notification at the end of a backup, as `fernhold-cli backup --notify` sends it: a fake
// notification service on a private session bus sees its title and text.

#include "support/TestFiles.h"
#include "support/ToolRun.h"

#include <QDBusConnection>
#include <QProcess>
#include <QStandardPaths>
#include <QTest>
#include <QVariantMap>

namespace
{

// The notification service of a desktop, as far as a sender sees it.
class FakeNotifications : public QObject
{
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.Notifications")

public:
    QStringList Seen; // "title | text | actions"

public slots:
    uint Notify(const QString &, uint, const QString &, const QString &summary, const QString &body,
                const QStringList &actions, const QVariantMap &, int)
    {
        Seen << summary + " | " + body + " | " + actions.join(',');
        return uint(Seen.size());
    }
};

} // namespace

class TestRunNotice : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void theEndOfABackupIsNotified_data();
    void theEndOfABackupIsNotified();

private:
    QProcess m_bus;
    QString m_address;
};

void TestRunNotice::initTestCase()
{
    const QString daemon = QStandardPaths::findExecutable("dbus-daemon");
    if (daemon.isEmpty())
        QSKIP("dbus-daemon is not installed (package dbus-daemon): no private session bus for "
              "a fake notification service");
    m_bus.start(daemon, {"--session", "--nofork", "--print-address"});
    QVERIFY(m_bus.waitForReadyRead(10000));
    m_address = QString::fromUtf8(m_bus.readLine()).trimmed();
    QVERIFY(!m_address.isEmpty());
}

void TestRunNotice::cleanupTestCase()
{
    m_bus.kill();
    m_bus.waitForFinished();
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
    QTest::newRow("failed") << true << true << 1
                            << QStringList{"Backup of Docs failed | 1 files copied, 0 failed, "
                                           "1 sources missing or unreadable | open-log,Open log"};
    QTest::newRow("no service answers") << false << false << 0 << QStringList{};
}

void TestRunNotice::theEndOfABackupIsNotified()
{
    QFETCH(bool, withService);
    QFETCH(bool, withMissing);
    QFETCH(int, status);
    QFETCH(QStringList, seen);
    const QString connectionName = QString::fromLatin1(QTest::currentDataTag());
    QDBusConnection bus = QDBusConnection::connectToBus(m_address, connectionName);
    QVERIFY(bus.isConnected());
    FakeNotifications service;
    if (withService) {
        QVERIFY(bus.registerObject("/org/freedesktop/Notifications", &service,
                                   QDBusConnection::ExportAllSlots));
        QVERIFY(bus.registerService("org.freedesktop.Notifications"));
    }
    const auto unregister = qScopeGuard([&] {
        bus.unregisterService("org.freedesktop.Notifications");
        QDBusConnection::disconnectFromBus(connectionName);
    });

    TestFolder folder;
    folder.write("source/a.txt", "alpha");
    const QString data = folder.file("Data");
    QStringList paths{folder.file("source")};
    if (withMissing)
        paths << folder.file("gone");
    QVERIFY(MakeProfileWithTool(data, paths));
    qputenv("DBUS_SESSION_BUS_ADDRESS", m_address.toUtf8());
    const TToolRun run =
        RunTool({"--data", data, "backup", "Docs", folder.makeFolder("target"), "--notify"});
    qunsetenv("DBUS_SESSION_BUS_ADDRESS");

    QCOMPARE(run.ExitCode, status);
    QCOMPARE(service.Seen, seen);
}

QTEST_GUILESS_MAIN(TestRunNotice)
#include "tst_runnotice.moc"
