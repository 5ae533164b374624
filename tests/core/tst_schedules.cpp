// A profile's schedule: the systemd user units and the crontab line, and their removal with the
// profile.

#include "core/DataStore.h"
#include "core/Schedules.h"
#include "support/TestFiles.h"

#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTest>

namespace
{

QString fileText(const QString &path)
{
    return QString::fromUtf8(readBytes(path));
}

} // namespace

// Runs with a configuration folder of its own for each test row, so unit files from one row cannot
// satisfy or disturb the checks of the next.
class TestSchedules : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void eachPeriodWritesUnitsSystemdAccepts_data();
    void eachPeriodWritesUnitsSystemdAccepts();
    void aValueWithAControlCharacterWritesNothing_data();
    void aValueWithAControlCharacterWritesNothing();
    void deletingAProfileRemovesItsScheduleAndNoOtherFolders();

private:
    // Held by pointer so that init() can make a new folder before a row and cleanup() can end it
    // afterwards, while the test object itself lives on.
    std::unique_ptr<TestFolder> m_config;
};

void TestSchedules::init()
{
    // The units go to a temporary folder, never into the user's own configuration.
    m_config = std::make_unique<TestFolder>();
    // The tests expect the units under systemd/user/ in this folder, so the variable must be set
    // before any schedule is written, listed or deleted.
    qputenv("XDG_CONFIG_HOME", m_config->path().toLocal8Bit());
}

void TestSchedules::cleanup()
{
    // The variable goes first, so it never names a folder that no longer exists.
    qunsetenv("XDG_CONFIG_HOME");
    m_config.reset();
}

void TestSchedules::eachPeriodWritesUnitsSystemdAccepts_data()
{
    // The period travels as an int because a table column needs a type known to Qt's meta-type
    // system; the test turns it back into the enum.
    QTest::addColumn<int>("period");
    QTest::addColumn<int>("weekday");
    QTest::addColumn<QString>("onCalendar");
    QTest::addColumn<QString>("cronTime");
    // An hourly schedule ignores the 02:30 that the test passes and runs at minute 0. The weekday
    // matters for the weekly row alone.
    QTest::newRow("hourly") << int(TSchedule::TPeriod::Hourly) << 1 << "*-*-* *:00:00"
                            << "0 * * * *";
    QTest::newRow("daily") << int(TSchedule::TPeriod::Daily) << 1 << "*-*-* 02:30:00"
                           << "30 2 * * *";
    // Sunday is 7 in the schedule, "Sun" for systemd and 0 in the crontab line, where the fields
    // are minute, hour, day, month and weekday.
    QTest::newRow("weekly on Sunday")
        << int(TSchedule::TPeriod::Weekly) << 7 << "Sun *-*-* 02:30:00"
        << "30 2 * * 0";
}

void TestSchedules::eachPeriodWritesUnitsSystemdAccepts()
{
    QFETCH(int, period);
    QFETCH(int, weekday);
    QFETCH(QString, onCalendar);
    QFETCH(QString, cronTime);
    TestFolder folder;
    // Paths with a space, a "%", a "$" and a quote: each must reach the tool unchanged.
    const QString tool = folder.file("my tools/fernhold-cli");
    // QFile::copy does not create missing folders, so this one has to exist first. A real
    // executable is copied there because systemd-analyze checks the command of a service.
    QDir().mkpath(folder.file("my tools"));
    QVERIFY(QFile::copy("/bin/true", tool));
    const QString target = folder.makeFolder("100% $HOME's backup");
    const TSchedule schedule{TSchedule::TPeriod(period), weekday, QTime(2, 30)};
    const QStringList command = ScheduledBackupCommand(tool, folder.file("Data/"), "7", target);

    WriteScheduleUnits("7", "Docs 50%", schedule, command);

    const QString units = m_config->file("systemd/user/");
    const QString timer = fileText(units + "fernhold-7.timer");
    // The line breaks around the expected text make it match a whole line, and the complete file
    // is shown if the check fails.
    QVERIFY2(timer.contains("\nOnCalendar=" + onCalendar + "\n"), qPrintable(timer));
    QVERIFY(timer.contains("\nPersistent=true\n"));
    // systemd expands "%" in a description, so a literal one is doubled: "50%" is written as
    // "50%%".
    QVERIFY(timer.contains("\nDescription=Fernhold backup of Docs 50%%\n"));
    const QString service = fileText(units + "fernhold-7.service");
    // Inside double quotes systemd still expands "%" and "$", so both are doubled, while the
    // single quote stays: 100% $HOME's backup becomes 100%% $$HOME's backup. The copy made by
    // QString(target) keeps the original unchanged for the crontab check.
    QVERIFY2(service.contains("\nExecStart=\"" + tool + "\" \"--data\" \"" + folder.file("Data/") +
                              "\" \"--quiet\" \"backup\" \"7\" \"" +
                              QString(target).replace("%", "%%").replace("$", "$$") +
                              "\" \"--notify\"\n"),
             qPrintable(service));
    // The crontab line needs other rules for the same command. The shell leaves "$" alone in
    // single quotes, a quote inside them is written as '\'' and "%" gets a backslash, because cron
    // would otherwise read it as a line break.
    QCOMPARE(CronLine(schedule, command),
             cronTime + " '" + tool + "' '--data' '" + folder.file("Data/") +
                 "' '--quiet' 'backup' '7' '" +
                 QString(target).replace("%", "\\%").replace("'", "'\\''") + "' '--notify'");
    // The schedule is found by its data folder, the same path that the command carries after
    // --data.
    QCOMPARE(ListSchedules(folder.file("Data/")).size(), 1);

    // Looked up only now, so that on a machine without the tool the comparisons above have already
    // run before the rest is skipped.
    const QString analyze = QStandardPaths::findExecutable("systemd-analyze");
    if (analyze.isEmpty())
        QSKIP("systemd-analyze is not installed: the units' syntax is not checked by systemd");
    QProcess verify;
    // The unit names are relative, so the process must start in their folder. Both are passed,
    // since the timer starts the service of the same name.
    verify.setWorkingDirectory(units);
    verify.start(analyze, {"verify", "fernhold-7.timer", "fernhold-7.service"});
    QVERIFY(verify.waitForFinished(60000));
    QVERIFY2(verify.exitCode() == 0, verify.readAllStandardError().constData());
}

void TestSchedules::aValueWithAControlCharacterWritesNothing_data()
{
    QTest::addColumn<QString>("profileName");
    QTest::addColumn<QString>("dataFolder");
    QTest::addColumn<QString>("target");
    QTest::addColumn<QString>("shown"); // the value as the refusal shows it

    // Left as it is, the line break would end the ExecStart line and make the rest a setting of
    // its own. The message shows the character as a backslash, "x" and two capital hex digits,
    // here \x0A, so the message itself stays on one line.
    QTest::newRow("a line break in the target") << "Docs"
                                                << "/d/Data/"
                                                << "/t\nExecStartPre=/bin/touch /tmp/x"
                                                << "/t\\x0AExecStartPre=/bin/touch /tmp/x";
    QTest::newRow("a carriage return in the data folder") << "Docs"
                                                          << "/d\r/Data/"
                                                          << "/t"
                                                          << "/d\\x0D/Data/";
    QTest::newRow("a tab in the target") << "Docs"
                                         << "/d/Data/"
                                         << "/t\tx"
                                         << "/t\\x09x";
    QTest::newRow("an escape character") << "Docs"
                                         << "/d/Data/"
                                         << "/t\x1b[2J"
                                         << "/t\\x1B[2J";
    // DEL is 127, far from the other control characters below 32, so a check of that lower range
    // alone would miss it.
    QTest::newRow("DEL") << "Docs"
                         << "/d/Data/"
                         << "/t\x7f"
                         << "/t\\x7F";
    // The refusal quotes the complete description and not just the name, so the shown text
    // includes the words in front of it.
    QTest::newRow("a tab in the profile name") << "Do\tcs"
                                               << "/d/Data/"
                                               << "/t"
                                               << "Fernhold backup of Do\\x09cs";
}

void TestSchedules::aValueWithAControlCharacterWritesNothing()
{
    QFETCH(QString, profileName);
    QFETCH(QString, dataFolder);
    QFETCH(QString, target);
    QFETCH(QString, shown);
    const TSchedule daily{TSchedule::TPeriod::Daily, 1, QTime(2, 30)};
    // Building the command does not refuse anything, which is why it stands outside the try block;
    // the refusal comes when the units or the crontab line are made.
    const QStringList command = ScheduledBackupCommand("/bin/true", dataFolder, "7", target);
    const QString refusal = "A schedule cannot hold a control character (a line break, a "
                            "tab...): \"" +
                            shown + "\". Choose a name without one.";

    try {
        WriteScheduleUnits("7", profileName, daily, command);
        // QFAIL records the failure and returns; it does not throw, so the handler below cannot
        // mistake it for a refusal.
        QFAIL("the units were written");
    } catch (const ScheduleRefused &refused) {
        QCOMPARE(QString::fromUtf8(refused.what()), refusal);
    }
    // No file may be left behind, not even one of the two units, so the values have to be checked
    // before the first write.
    QCOMPARE(filesInTree(m_config->path()), QStringList());
    // The crontab line holds the command alone.
    if (profileName == "Docs")
        QVERIFY_THROWS_EXCEPTION(ScheduleRefused, CronLine(daily, command));
}

void TestSchedules::deletingAProfileRemovesItsScheduleAndNoOtherFolders()
{
    TestFolder folder;
    // Declared after the folder, so the store is destroyed before the folder it works in.
    DataStore store(folder.path());
    store.Open();
    store.AddProfile("Docs", "");
    store.AddProfile("Photos", "");
    const TSchedule daily{TSchedule::TPeriod::Daily, 1, QTime(3, 0)};
    // Profile 1 has no schedule here, but another Data folder's profile 1 has one.
    TestFolder other;
    // Unit names hold only the profile's number, so this fernhold-1 would also fit Docs, the first
    // profile of the store. Just the data folder in its command tells them apart.
    WriteScheduleUnits("1", "Other", daily,
                       ScheduledBackupCommand("/bin/true", other.file("Data/"), "1", "/tmp"));
    WriteScheduleUnits("2", "Photos", daily,
                       ScheduledBackupCommand("/bin/true", store.DataFolder(), "2", "/tmp"));
    const QString units = m_config->file("systemd/user/");

    store.DeleteProfile(store.FindProfile("Photos"));
    // The row is looked up again after the first deletion, since removing a record can shift the
    // others.
    store.DeleteProfile(store.FindProfile("Docs"));

    QVERIFY(!QFile::exists(units + "fernhold-2.timer"));
    QVERIFY(!QFile::exists(units + "fernhold-2.service"));
    // Deleting Docs must leave these units alone although the number matches, because their
    // command names the other data folder.
    QVERIFY(QFile::exists(units + "fernhold-1.timer"));
    QVERIFY(QFile::exists(units + "fernhold-1.service"));
}

QTEST_GUILESS_MAIN(TestSchedules)
#include "tst_schedules.moc"
