/*
 * Runs backups and restores against rclone remotes served on this machine and checks the result
 * from both ends. Most tests start the command line tool as a separate process through
 * RemoteFixture, then compare its exit status, output, log and history with the files found in the
 * server's own folder. The pause test and the version listing run the engine inside this process
 * instead. The servers are shared by all tests, so each test uses a target folder of its own. Many
 * tests end by asking that no rclone daemon is left. Exit status 0 is success, 1 a run with failed
 * files, 2 an unusable target and 3 a stopped run.
 */
#include "core/TextHelpers.h"
#include "core/runloop/RunFlags.h"
#include "engine/KeptVersions.h"
#include "engine/RemoteCopies.h"
#include "engine/RemoteTarget.h"
#include "engine/RestoreRun.h"
#include "support/EngineFixture.h"
#include "support/RcloneServers.h"
#include "support/TestFiles.h"
#include "support/ToolRun.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTest>
#include <QTimer>
#include <csignal>
#include <memory>

namespace
{

// Given in UTC, so comparing it with a copy's time does not depend on the zone of the machine.
const QDateTime kOldTime(QDate(2021, 3, 4), QTime(5, 6, 7), Qt::UTC);

// A source tree, a data folder with the profile "Docs" that backs it up, and the tool run with
// the test servers' rclone configuration.
class RemoteFixture
{
public:
    // Members are initialised in the order they are declared, so Root exists before Data and
    // Source are made inside it.
    explicit RemoteFixture(const RcloneServers &servers)
        : Data(Root.folder("Data")), Source(Root.folder("src")), Environment(servers.Environment())
    {
        Root.write("src/a.txt", "alpha", kOldTime);
        Root.write("src/sub/b.txt", "bravo bravo", kOldTime);
        Root.write("src/sub/deeper/c.bin", QByteArray(300000, 'c'), kOldTime);
    }

    // Creates the profile, adds the source and sets the conflict rule under which a changed file
    // replaces its copy. The first step that fails skips the rest and gives false.
    bool MakeProfile()
    {
        return Run({"create", "Docs"}).ExitCode == 0 &&
               Run({"add", "Docs", Source}).ExitCode == 0 &&
               Run({"options", "Docs", "--conflict", "update"}).ExitCode == 0;
    }

    // Puts the fixture's own data folder ahead of the command, so that settings, log and history
    // stay apart from those of other tests.
    TToolRun Run(const QStringList &arguments)
    {
        return RunTool(QStringList{"--data", Data} + arguments, Environment);
    }

    // Starts the tool with `arguments` in `tool`, slowed to a crawl, and returns once it writes
    // the temporary file of c.bin in `partFolder`.
    bool StartSlowly(QProcess &tool, const QStringList &arguments, const QString &partFolder)
    {
        // A copy, so the bandwidth limit reaches this one process and later calls of Run go at
        // full speed.
        QProcessEnvironment environment = Environment;
        // rclone's own bandwidth limit keeps the copy under way long enough.
        environment.insert("RCLONE_BWLIMIT", "256k");
        tool.setProcessEnvironment(environment);
        tool.start(FERNHOLD_CLI_PATH, QStringList{"--data", Data} + arguments);
        // Polls for up to a minute and gives false if the temporary file never shows. Until it
        // exists the copy has not begun, and a signal sent then would test something else.
        return QTest::qWaitFor(
            [&] { return QFileInfo::exists(partFolder + ".c.bin.fernhold-part"); }, 60000);
    }

    QString Log() const { return BytesToText(readBytes(Data + "Logs.txt")); }
    // The first profile's history. A fixture makes one profile, so this is the file its runs
    // write.
    QString History() const { return BytesToText(readBytes(Data + "Hist-0001.txt")); }

    // Must stay ahead of Data and Source, which are built from it.
    TestFolder Root;
    QString Data;
    QString Source;
    QProcessEnvironment Environment;
};

// One row per test server: the column "remote" names its remote.
void addServerRows()
{
    QTest::addColumn<QString>("remote");
    QTest::newRow("sftp") << "testsftp";
    QTest::newRow("webdav") << "testdav";
}

} // namespace

class TestRemoteTarget : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void remoteTargetsAreToldFromLocalFolders_data();
    void remoteTargetsAreToldFromLocalFolders();
    void fullBackupArrivesByteForByte_data();
    void fullBackupArrivesByteForByte();
    void absoluteFolderIsReachedFromTheRemotesRoot();
    void unchangedFilesCostNoRequestWithTheHistory_data();
    void unchangedFilesCostNoRequestWithTheHistory();
    void changedFileIsReplaced_data();
    void changedFileIsReplaced();
    void replacedCopyIsKeptOnTheServerAndRestoredAsOfEarlier_data();
    void replacedCopyIsKeptOnTheServerAndRestoredAsOfEarlier();
    void failedCopyLogsRclonesError();
    void pauseStartsNoNewCopyAndLetsThoseUnderWayFinish();
    void interruptLeavesNoPartialFileUnderItsName_data();
    void interruptLeavesNoPartialFileUnderItsName();
    void stoppedReplacementKeepsThePreviousCopyAndNoVersion();
    void killedToolTakesTheDaemonWithIt();
    void unusableTargetEndsWithStatusTwoBeforeAnyCopy_data();
    void unusableTargetEndsWithStatusTwoBeforeAnyCopy();
    void restoreBringsTheCopiesBackByteForByte_data();
    void restoreBringsTheCopiesBackByteForByte();
    void restoreFromRemoteKeepsWhatTheRequestKeeps_data();
    void restoreFromRemoteKeepsWhatTheRequestKeeps();
    void readOnlyDestinationIsKeptAsByALocalRestore_data();
    void readOnlyDestinationIsKeptAsByALocalRestore();
    void stoppedRestoreLeavesThePreviousFile();
    void unusableRemoteRestoresNothingWithStatusTwo_data();
    void unusableRemoteRestoresNothingWithStatusTwo();

private:
    void requireServers();
    // Starts a backup of `f` to `target` slowed to a crawl, and returns once its first file is
    // on its way into `partFolder` on the server.
    bool startSlowBackup(RemoteFixture &f, QProcess &tool, const QString &target,
                         const QString &partFolder);

    // Made once in initTestCase and kept for the whole class, so what one test leaves on a server
    // is still there for the next.
    std::unique_ptr<RcloneServers> m_servers;
};

void TestRemoteTarget::initTestCase()
{
    // Has to come before the tests, as each fixture copies the servers' environment when it is
    // built.
    m_servers = std::make_unique<RcloneServers>();
    // For the runs of the engine in this process.
    qputenv("RCLONE_CONFIG", m_servers->ConfigFile().toUtf8());
}

void TestRemoteTarget::requireServers()
{
    if (!m_servers->Ready())
        QSKIP(qPrintable(m_servers->Reason()));
}

void TestRemoteTarget::remoteTargetsAreToldFromLocalFolders_data()
{
    QTest::addColumn<QString>("target");
    QTest::addColumn<bool>("remote");
    // The colon makes a target remote only if no slash comes before it: "nas:/srv/backups" has its
    // slash after the colon, "./a:b" before.
    QTest::newRow("remote and folder") << "nas:backups/laptop" << true;
    QTest::newRow("remote with an absolute folder") << "nas:/srv/backups" << true;
    QTest::newRow("remote name with a blank") << "my nas:backups" << true;
    QTest::newRow("absolute folder with a colon") << "/media/a:b" << false;
    QTest::newRow("relative folder with a colon after a slash") << "./a:b" << false;
    QTest::newRow("relative folder") << "backups" << false;
    // A blank inside the name is accepted, but one at its start makes the whole text a local path.
    QTest::newRow("name starting with a blank") << " nas:backups" << false;
}

void TestRemoteTarget::remoteTargetsAreToldFromLocalFolders()
{
    QFETCH(QString, target);
    QFETCH(bool, remote);
    QCOMPARE(IsRemoteTarget(target), remote);
}

void TestRemoteTarget::fullBackupArrivesByteForByte_data()
{
    QTest::addColumn<QString>("remote");
    QTest::addColumn<bool>("keepsTimes");
    QTest::addColumn<bool>("tellsFreeSpace");
    // The two servers differ in what they can hold: this one keeps modification times and reports
    // its free space, the WebDAV one does neither. The test expects less of the latter instead of
    // failing.
    QTest::newRow("sftp") << "testsftp" << true << true;
    QTest::newRow("webdav") << "testdav" << false << false;
}

void TestRemoteTarget::fullBackupArrivesByteForByte()
{
    QFETCH(QString, remote);
    QFETCH(bool, keepsTimes);
    QFETCH(bool, tellsFreeSpace);
    requireServers();
    RemoteFixture f(*m_servers);
    QVERIFY(f.MakeProfile());

    const TToolRun run = f.Run({"backup", "Docs", remote + ":full/laptop"});

    QCOMPARE(run.ExitCode, 0);
    // The folder behind the server, read directly, so the check does not rely on rclone to report
    // its own work. The source folder's name, src, is added below the target.
    const QString copies = m_servers->Served(remote) + "full/laptop/src/";
    QCOMPARE(filesInTree(copies), (QStringList{"a.txt", "sub/b.txt", "sub/deeper/c.bin"}));
    for (const QString &file : filesInTree(copies)) {
        QCOMPARE(readBytes(copies + file), readBytes(f.Source + file));
        if (keepsTimes)
            QCOMPARE(QFileInfo(copies + file).lastModified(), kOldTime);
    }
    const QString history = f.History();
    // The bar ends the path field, so a longer path that merely begins the same way cannot match.
    for (const char *file : {"a.txt", "sub/b.txt", "sub/deeper/c.bin"})
        QVERIFY2(history.contains(f.Source + file + '|'), file);
    // Compares two truths: the log says "unknown" exactly when the server does not tell.
    QCOMPARE(f.Log().contains("Target disk free space: unknown"), !tellsFreeSpace);
    // Exactly one: the notice belongs to the run, not to each of the three files.
    QCOMPARE(f.Log().count("Not kept on this target: owners, permission bits, extended "
                           "attributes, ACLs, hard links, holes of sparse files (an rclone "
                           "remote holds file contents, and times where its server keeps them)"),
             1);
    // The run starts an rclone daemon for its transfers; the empty list shows it was ended along
    // with the tool.
    QCOMPARE(m_servers->Daemons(), QList<qint64>());
}

void TestRemoteTarget::absoluteFolderIsReachedFromTheRemotesRoot()
{
    requireServers();
    RemoteFixture f(*m_servers);
    QVERIFY(f.MakeProfile());
    // An absolute path, so the target reads "testlocal:/..." and must not be taken as relative to
    // the remote's starting folder.
    const QString folder = f.Root.folder("absolute");
    const QStringList files{"a.txt", "sub/b.txt", "sub/deeper/c.bin"};

    QCOMPARE(f.Run({"backup", "Docs", "testlocal:" + folder}).ExitCode, 0);
    QCOMPARE(filesInTree(folder + "src/"), files);

    const QString to = f.Root.folder("restored");
    // The command names no target. The restore learns from the history where the copies are, so
    // the absolute address has to survive being recorded and read back.
    QCOMPARE(f.Run({"restore", "Docs", f.Source, "--to", to}).ExitCode, 0);
    QCOMPARE(filesInTree(to + "src/"), files);
}

void TestRemoteTarget::unchangedFilesCostNoRequestWithTheHistory_data()
{
    addServerRows();
}

void TestRemoteTarget::unchangedFilesCostNoRequestWithTheHistory()
{
    QFETCH(QString, remote);
    requireServers();
    RemoteFixture f(*m_servers);
    QVERIFY(f.MakeProfile());
    const QString target = remote + ":again/laptop";
    QCOMPARE(f.Run({"backup", "Docs", target}).ExitCode, 0);

    // The server's whole log is compared before and after. A single request, even one that only
    // lists a folder, would change it.
    const QByteArray before = m_servers->ServerLog(remote);
    const TToolRun withHistory = f.Run({"backup", "Docs", target});
    QCOMPARE(withHistory.ExitCode, 0);
    QVERIFY2(withHistory.Out.contains("New files: 0"), qPrintable(withHistory.Out));
    QCOMPARE(m_servers->ServerLog(remote), before);

    // Without the history the run asks the server, and finds what it holds up to date.
    const TToolRun withoutHistory = f.Run({"backup", "Docs", target, "--no-history"});
    QCOMPARE(withoutHistory.ExitCode, 0);
    QVERIFY2(withoutHistory.Out.contains("New files: 0"), qPrintable(withoutHistory.Out));
    // A longer log proves that the second answer came from the server and not from the history
    // after all.
    QVERIFY(m_servers->ServerLog(remote).size() > before.size());
    QCOMPARE(m_servers->Daemons(), QList<qint64>());
}

void TestRemoteTarget::changedFileIsReplaced_data()
{
    QTest::addColumn<QString>("remote");
    QTest::addColumn<QStringList>("options");
    // A change can be noticed in two ways, by comparing with the history record or by asking the
    // server for its copy. Both must lead to the same replacement.
    QTest::newRow("sftp, with the history") << "testsftp" << QStringList{};
    QTest::newRow("sftp, without the history") << "testsftp" << QStringList{"--no-history"};
    QTest::newRow("webdav, with the history") << "testdav" << QStringList{};
    QTest::newRow("webdav, without the history") << "testdav" << QStringList{"--no-history"};
}

void TestRemoteTarget::changedFileIsReplaced()
{
    QFETCH(QString, remote);
    QFETCH(QStringList, options);
    requireServers();
    RemoteFixture f(*m_servers);
    QVERIFY(f.MakeProfile());
    // The row's name, blanks and comma included, becomes part of the folder, so the rows cannot
    // find each other's copies.
    const QString target = remote + ":changed/" + QTest::currentDataTag();
    QCOMPARE(f.Run({"backup", "Docs", target}).ExitCode, 0);
    // Both signs of a change are given: the size goes from 11 to 14 bytes and the time moves on by
    // a day.
    f.Root.write("src/sub/b.txt", "bravo, changed", kOldTime.addDays(1));

    const TToolRun run = f.Run(QStringList{"backup", "Docs", target} + options);

    QCOMPARE(run.ExitCode, 0);
    QVERIFY2(run.Out.contains("Copied Files: 1"), qPrintable(run.Out));
    const QString copies =
        m_servers->Served(remote) + "changed/" + QTest::currentDataTag() + "/src/";
    QCOMPARE(readBytes(copies + "sub/b.txt"), "bravo, changed");
    QCOMPARE(filesInTree(copies), (QStringList{"a.txt", "sub/b.txt", "sub/deeper/c.bin"}));
}

void TestRemoteTarget::replacedCopyIsKeptOnTheServerAndRestoredAsOfEarlier_data()
{
    addServerRows();
}

void TestRemoteTarget::replacedCopyIsKeptOnTheServerAndRestoredAsOfEarlier()
{
    QFETCH(QString, remote);
    requireServers();
    RemoteFixture f(*m_servers);
    QVERIFY(f.MakeProfile());
    // Keeps a replaced copy for 30 days. Without this the second backup would leave no earlier
    // text to look for.
    QCOMPARE(f.Run({"options", "Docs", "--keep-versions", "30"}).ExitCode, 0);
    const QString target = remote + ":versions/laptop";
    QCOMPARE(f.Run({"backup", "Docs", target}).ExitCode, 0);
    const QString served = m_servers->Served(remote) + "versions/laptop/";
    const QString versions = served + ".fernhold-versions/";
    // Run folders that earlier runs left: one past the 30 days, one within them.
    const QString old = VersionFolderName(QDateTime::currentDateTime().addDays(-31));
    // One day inside the limit, as the other is one day past it, so the time the test itself takes
    // cannot move either across.
    const QString recent = VersionFolderName(QDateTime::currentDateTime().addDays(-29));
    // The expired folder holds a real file, so removing it means removing contents too. The recent
    // one gets only an empty folder.
    QVERIFY(QDir().mkpath(versions + old + "/src"));
    QFile oldFile(versions + old + "/src/a.txt");
    QVERIFY(oldFile.open(QIODevice::WriteOnly) && oldFile.write("old") == 3);
    oldFile.close();
    QVERIFY(QDir().mkpath(versions + recent + "/src"));
    f.Root.write("src/sub/b.txt", "bravo, changed", kOldTime.addDays(1));

    const TToolRun run = f.Run({"backup", "Docs", target});

    QCOMPARE(run.ExitCode, 0);
    QCOMPARE(readBytes(served + "src/sub/b.txt"), "bravo, changed");
    // The folder names start with the date, year first, so sorting by name sorts by time: the
    // recent folder comes first and the one this run made last.
    QStringList runs = QDir(versions).entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name);
    // The recent folder and the new one. A third would mean that the expired folder was not
    // removed.
    QCOMPARE(runs.size(), 2);
    QCOMPARE(runs.first(), recent);
    const QString made = runs.last();
    // Only the replaced file is kept; the two unchanged ones have no business in the version
    // folder.
    QCOMPARE(filesInTree(versions + made + '/'), QStringList{"src/sub/b.txt"});
    QCOMPARE(readBytes(versions + made + "/src/sub/b.txt"), "bravo bravo");
    QVERIFY(!filesInTree(served).join(u'\n').contains(".fernhold-part"));
    const QString log = f.Log();
    const QString logged = target + "/.fernhold-versions/";
    QVERIFY2(log.contains("Replaced copies kept: 1 in " + logged + made + '/'), qPrintable(log));
    QVERIFY2(log.contains("Versions older than 30 days removed: " + logged + old + '/'),
             qPrintable(log));

    // The listing of the History window's Versions dialog: the kept version, then the copy.
    {
        // The block ends the life of the remote access object before the test asks, at its end,
        // whether any daemon is left.
        TRemoteCopies remotes;
        const std::vector<TKeptVersion> listed = VersionsOfCopy(target + "/src/sub/b.txt", remotes);
        QCOMPARE(listed.size(), size_t(2));
        // The time of replacement is read from the version folder's name. The copy now in place
        // has not been replaced, which an invalid date expresses.
        QCOMPARE(listed[0].ReplacedAt, VersionFolderTime(made));
        // The 11 bytes of "bravo bravo"; the current copy has the 14 of "bravo, changed".
        QCOMPARE(listed[0].Size, qint64(11));
        QCOMPARE(listed[1].ReplacedAt, QDateTime());
        QCOMPARE(listed[1].Size, qint64(14));
    }

    // As if the second run had come much later, so that a moment lies between the first copy
    // (whose time a server that keeps none sets on arrival) and its replacement.
    const QString versionsOnServer = target + "/.fernhold-versions/";
    QVERIFY(m_servers->Rename(versionsOnServer + made, versionsOnServer + "2098-01-01_00-00-00"));
    const QString to = f.Root.folder("restored");
    // At the end of 2097 the replacement, now dated 2098, has not happened yet, so the kept
    // version is the right one. A single file given as source lands directly in the folder,
    // without its "sub".
    const TToolRun restore =
        f.Run({"restore", "Docs", f.Source + "sub/b.txt", "--to", to, "--at", "2097-12-31"});
    QCOMPARE(restore.ExitCode, 0);
    QCOMPARE(readBytes(to + "b.txt"), "bravo bravo");
    QCOMPARE(m_servers->Daemons(), QList<qint64>());
}

void TestRemoteTarget::failedCopyLogsRclonesError()
{
    requireServers();
    RemoteFixture f(*m_servers);
    QVERIFY(f.MakeProfile());
    // A folder where the copy of a.txt is to go: the server refuses to put the file there.
    const QString served = m_servers->Served("testsftp") + "refused/src/";
    // The inner folder keeps a.txt from being empty, so it cannot simply be removed or renamed
    // over.
    QVERIFY(QDir().mkpath(served + "a.txt/inside"));

    // Without the history the run relies on what it finds on the server, where only the blocked
    // name exists.
    const TToolRun run = f.Run({"backup", "Docs", "testsftp:refused", "--no-history"});

    // One failed file does not end the run: the other two are copied, and the status tells that
    // something was missed.
    QCOMPARE(run.ExitCode, 1);
    const QString log = f.Log();
    const QString line = "Error: " + f.Source + "a.txt  ->  testsftp:refused/src/a.txt   (Error = ";
    const qsizetype at = log.indexOf(line);
    QVERIFY2(at >= 0, qPrintable(log));
    // rclone's own words follow, not an empty reason.
    QVERIFY(log.indexOf(u')', at + line.size()) > at + line.size() + 5);
    QVERIFY(log.contains("Copied = 2,  Error = 1"));
    // A failed file must stay out of the history, or the next run would take it as backed up.
    QVERIFY(!f.History().contains(f.Source + "a.txt|"));
    QVERIFY(f.History().contains(f.Source + "sub/b.txt|"));
    // Lists files only, so the folder standing at a.txt does not appear.
    QCOMPARE(filesInTree(served), (QStringList{"sub/b.txt", "sub/deeper/c.bin"}));
}

void TestRemoteTarget::pauseStartsNoNewCopyAndLetsThoseUnderWayFinish()
{
    requireServers();
    // Runs the engine in this process, because the test has to set PauseFlag and be called back at
    // exact moments, which a separate tool would not allow.
    EngineFixture f;
    // More files than a run starts ahead of the one it records next.
    constexpr int kFiles = 100;
    for (int i = 0; i < kFiles; ++i)
        f.Root.write(QStringLiteral("src/many/%1.txt").arg(i, 3, 10, QChar(u'0')), "some text");
    const int row = f.AddProfile({f.Source + "many"});
    f.BackupTarget = "testsftp:paused";
    const QString copies = m_servers->Served("testsftp") + "paused/many/";
    // The number of files the engine has reported as done; the update callback writes it and the
    // timer reads it.
    qint64 recorded = 0;
    struct TPause {
        // Starts at -1, so a pause that was never observed cannot pass for one during which
        // nothing was recorded.
        qint64 Recorded = -1;
        QStringList OnServer;
    };
    TPause fromStart;
    TPause underWay;
    qint64 lastLook = -1;
    int looks = 0;
    QTimer look;
    // Resumes once every copy on the server (temporary ones included) is recorded, and stays so
    // for a while, noting what it saw.
    const auto lookThenResume = [&](TPause &pause) {
        // Temporary files are listed too, so a copy still arriving makes this number larger than
        // the recorded one and the wait goes on.
        const QStringList onServer = filesInTree(copies);
        // Counts quiet looks in a row. A new record since the last look, or a file on the server
        // not yet recorded, sets it back to 0.
        looks = recorded == lastLook && onServer.size() == recorded ? looks + 1 : 0;
        lastLook = recorded;
        // Twenty looks at 10 ms each are about 200 ms of quiet, long enough for a copy started
        // against the pause to show itself.
        if (looks < 20)
            return;
        // Stopped before the pause is lifted, so that no further look overwrites what was noted.
        look.stop();
        pause = {recorded, onServer};
        PauseFlag = RunFlagOff;
    };
    // Paused before the first copy: nothing may start. Paused after the first was recorded: the
    // copies under way arrive and are recorded, and no temporary file is left.
    f.Front.OnCopyStart = [&] {
        PauseFlag = RunFlagOn;
        // The timer fires only while events are processed in this thread, so these looks depend on
        // the paused run doing that as it waits.
        look.callOnTimeout([&] { lookThenResume(fromStart); });
        look.start(10);
    };
    f.Front.OnCopyUpdate = [&](qint64 done) {
        recorded = done;
        if (done == 1) {
            PauseFlag = RunFlagOn;
            // Drops the first handler. The same timer would otherwise call both and write the
            // second pause into fromStart as well.
            look.disconnect();
            look.callOnTimeout([&] { lookThenResume(underWay); });
            // The count left at 20 by the first pause would end the second one at its first quiet
            // look.
            looks = 0;
            look.start(10);
        }
    };

    const BackupEngine::TBackupReport report = f.Backup(row);

    QCOMPARE(report.Result.Outcome, TRunOutcome::Done);
    // Paused from the start: nothing recorded and nothing on the server, not even a temporary
    // file.
    QCOMPARE(fromStart.Recorded, 0);
    QCOMPARE(fromStart.OnServer, QStringList());
    // Fewer than all 100 files shows that the pause really held copies back; at least one is
    // certain, since the first record triggered it.
    QVERIFY(underWay.Recorded >= 1 && underWay.Recorded < kFiles);
    QCOMPARE(underWay.OnServer.size(), underWay.Recorded);
    // After both pauses the run still finishes the whole folder and records each file once.
    QCOMPARE(filesInTree(copies).size(), kFiles);
    QCOMPARE(f.HistoryRecords(row).size(), kFiles);
}

bool TestRemoteTarget::startSlowBackup(RemoteFixture &f, QProcess &tool, const QString &target,
                                       const QString &partFolder)
{
    // 8 MiB at the 256 KiB/s of StartSlowly take about 32 s, so a signal falls well inside the
    // copy. The fixture's own 300,000 bytes would be through in little more than a second.
    f.Root.write("src/sub/deeper/c.bin", QByteArray(8 << 20, 'c'), kOldTime);
    return f.MakeProfile() && f.StartSlowly(tool, {"backup", "Docs", target}, partFolder);
}

void TestRemoteTarget::interruptLeavesNoPartialFileUnderItsName_data()
{
    QTest::addColumn<int>("signal");
    // Both signals must lead to the same orderly end, so the rows differ in nothing else.
    QTest::newRow("Ctrl+C") << int(SIGINT);
    QTest::newRow("SIGTERM") << int(SIGTERM);
}

void TestRemoteTarget::interruptLeavesNoPartialFileUnderItsName()
{
    QFETCH(int, signal);
    requireServers();
    RemoteFixture f(*m_servers);
    const QString folder = QStringLiteral("stopped/") + QTest::currentDataTag();
    const QString copies = m_servers->Served("testsftp") + folder + "/src/";
    QProcess tool;
    // Once this returns, the temporary file of c.bin is on the server and the copy is under way.
    QVERIFY(startSlowBackup(f, tool, "testsftp:" + folder, copies + "sub/deeper/"));

    ::kill(pid_t(tool.processId()), signal);
    QVERIFY(tool.waitForFinished(60000));

    QCOMPARE(tool.exitCode(), 3);
    // A partial file under the final name would later pass for a complete backup.
    QVERIFY(!QFileInfo::exists(copies + "sub/deeper/c.bin"));
    // Nor is its temporary file left on the server.
    QVERIFY2(!filesInTree(copies).join(u'\n').contains(".fernhold-part"),
             qPrintable(filesInTree(copies).join(u'\n')));
    // The copy the run waited for when the stop came is logged as broken off; which one that is
    // depends on the moment.
    const QString log = f.Log();
    QVERIFY2(log.contains("   (Error = User Break. )"), qPrintable(log));
    // The history holds exactly the files that arrived under their names.
    const QString history = f.History();
    qsizetype arrived = 0;
    for (const QString &file : filesInTree(copies)) {
        ++arrived;
        QVERIFY2(history.contains(f.Source + file + '|'), qPrintable(file));
    }
    // The source path occurs once in each record, so equal numbers rule out a record for a file
    // that did not arrive. The loop above covers the other direction.
    QCOMPARE(history.count(f.Source), arrived);
    QCOMPARE(m_servers->Daemons(), QList<qint64>());
}

void TestRemoteTarget::stoppedReplacementKeepsThePreviousCopyAndNoVersion()
{
    requireServers();
    RemoteFixture f(*m_servers);
    QVERIFY(f.MakeProfile());
    QCOMPARE(f.Run({"options", "Docs", "--keep-versions", "30"}).ExitCode, 0);
    // The first, complete copy, which the stopped run must leave as it is.
    QCOMPARE(f.Run({"backup", "Docs", "testsftp:replacing"}).ExitCode, 0);
    const QString copies = m_servers->Served("testsftp") + "replacing/";
    // Capital letters and a new length, so old and new contents cannot be mistaken for each other.
    f.Root.write("src/sub/deeper/c.bin", QByteArray(8 << 20, 'C'), kOldTime.addDays(1));
    QProcess tool;
    QVERIFY(
        f.StartSlowly(tool, {"backup", "Docs", "testsftp:replacing"}, copies + "src/sub/deeper/"));

    ::kill(pid_t(tool.processId()), SIGINT);
    QVERIFY(tool.waitForFinished(60000));

    QCOMPARE(tool.exitCode(), 3);
    // The new data goes to a temporary file first, so the old copy keeps its place until the
    // transfer is complete.
    QCOMPARE(readBytes(copies + "src/sub/deeper/c.bin"), QByteArray(300000, 'c'));
    // No version of it, and no temporary file.
    QCOMPARE(filesInTree(copies),
             (QStringList{"src/a.txt", "src/sub/b.txt", "src/sub/deeper/c.bin"}));
    QCOMPARE(m_servers->Daemons(), QList<qint64>());
}

void TestRemoteTarget::killedToolTakesTheDaemonWithIt()
{
    requireServers();
    RemoteFixture f(*m_servers);
    QProcess tool;
    QVERIFY(startSlowBackup(f, tool, "testsftp:killed",
                            m_servers->Served("testsftp") + "killed/src/sub/deeper/"));
    // Makes sure a daemon is running at this point; otherwise the empty list at the end would
    // prove nothing.
    QVERIFY(!m_servers->Daemons().isEmpty());

    // On Unix this is SIGKILL, which the tool cannot catch. It gets no chance to end its daemon,
    // which has to go by other means.
    tool.kill();
    QVERIFY(tool.waitForFinished(60000));

    // The daemon may outlive the tool for a moment, so the list is asked again for up to 30 s.
    QTRY_COMPARE_WITH_TIMEOUT(m_servers->Daemons(), QList<qint64>(), 30000);
}

void TestRemoteTarget::unusableTargetEndsWithStatusTwoBeforeAnyCopy_data()
{
    QTest::addColumn<QString>("target");
    QTest::addColumn<bool>("withRclone");
    QTest::addColumn<QString>("message");
    // The expected text ends before the reason, whose wording depends on the system and on rclone.
    QTest::newRow("sftp server down")
        << "deadsftp:backups" << true << "The backup target deadsftp:backups cannot be reached: ";
    QTest::newRow("webdav server down")
        << "deaddav:backups" << true << "The backup target deaddav:backups cannot be reached: ";
    QTest::newRow("unknown remote")
        << "nowhere:backups" << true << "No rclone remote is named \"nowhere\"";
    // A remote without a folder is refused even though its server is up.
    QTest::newRow("no folder") << "testsftp:" << true << "Give a folder on the remote";
    QTest::newRow("rclone missing") << "testsftp:backups" << false << "rclone is not installed";
}

void TestRemoteTarget::unusableTargetEndsWithStatusTwoBeforeAnyCopy()
{
    QFETCH(QString, target);
    QFETCH(bool, withRclone);
    QFETCH(QString, message);
    requireServers();
    RemoteFixture f(*m_servers);
    QVERIFY(f.MakeProfile());
    TestFolder noPrograms;
    // With an empty folder as the whole search path, no rclone can be found, whatever the machine
    // has installed.
    if (!withRclone)
        f.Environment.insert("PATH", noPrograms.path());

    const TToolRun run = f.Run({"backup", "Docs", target});

    QCOMPARE(run.ExitCode, 2);
    // Looks in both streams, so the test does not fix which of them carries the message.
    QVERIFY2((run.Out + run.Err).contains(message), qPrintable(run.Out + run.Err));
    // No file may be recorded as backed up when the run ended before its first copy.
    QVERIFY(!f.History().contains("a.txt|"));
    QCOMPARE(filesInTree(m_servers->Served("testsftp") + "backups/"), QStringList());
    QCOMPARE(m_servers->Daemons(), QList<qint64>());
}

void TestRemoteTarget::restoreBringsTheCopiesBackByteForByte_data()
{
    QTest::addColumn<QString>("remote");
    QTest::addColumn<bool>("keepsTimes");
    QTest::newRow("sftp") << "testsftp" << true;
    // This server sets its own times on arrival, so the original time cannot come back and only
    // the contents are compared.
    QTest::newRow("webdav") << "testdav" << false;
}

void TestRemoteTarget::restoreBringsTheCopiesBackByteForByte()
{
    QFETCH(QString, remote);
    QFETCH(bool, keepsTimes);
    requireServers();
    RemoteFixture f(*m_servers);
    QVERIFY(f.MakeProfile());
    QCOMPARE(f.Run({"backup", "Docs", remote + ":back/laptop"}).ExitCode, 0);
    const QString to = f.Root.folder("restored");

    // The folder src is made again below the destination, and nothing is written into the original
    // source.
    const TToolRun run = f.Run({"restore", "Docs", f.Source, "--to", to});

    QCOMPARE(run.ExitCode, 0);
    QVERIFY2(run.Out.contains("Restored: 3, kept as they were: 0, failed: 0"), qPrintable(run.Out));
    // No temporary file is left beside them.
    QCOMPARE(filesInTree(to + "src/"), (QStringList{"a.txt", "sub/b.txt", "sub/deeper/c.bin"}));
    for (const QString &file : filesInTree(to + "src/")) {
        QCOMPARE(readBytes(to + "src/" + file), readBytes(f.Source + file));
        if (keepsTimes)
            QCOMPARE(QFileInfo(to + "src/" + file).lastModified(), kOldTime);
    }
    // The log line gives the full remote address of the copy and the local file it went to.
    QVERIFY(
        f.Log().contains("Restore: " + remote + ":back/laptop/src/a.txt  ->  " + to + "src/a.txt"));
    QCOMPARE(m_servers->Daemons(), QList<qint64>());
}

void TestRemoteTarget::restoreFromRemoteKeepsWhatTheRequestKeeps_data()
{
    QTest::addColumn<QStringList>("options");
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QString>("told");
    QTest::addColumn<QStringList>("restored");
    QTest::addColumn<QByteArray>("aText");
    const QStringList all{"a.txt", "sub/b.txt", "sub/deeper/c.bin"};
    // Announces the replacement but writes nothing: the file that was there keeps its text and the
    // other two do not appear.
    QTest::newRow("dry run") << QStringList{"--dry-run", "--overwrite", "always"} << 0
                             << "Replace: testsftp:kept/" << QStringList{"a.txt"}
                             << QByteArray("mine");
    // The existing file is kept while the two missing ones are still brought back, and keeping a
    // file is no error.
    QTest::newRow("never overwrite") << QStringList{"--overwrite", "never"} << 0
                                     << "Not overwritten (exists): " << all << QByteArray("mine");
    QTest::newRow("always overwrite")
        << QStringList{"--overwrite", "always"} << 0 << "Restored: 3, kept as they were: 0" << all
        << QByteArray("alpha");
    // The copies were backed up after that moment, and no version of an earlier one is kept.
    QTest::newRow("a moment before the backup")
        << QStringList{"--at", "2020-01-01", "--overwrite", "always"} << 1
        << "Error: No copy to restore: " << QStringList{"a.txt"} << QByteArray("mine");
}

void TestRemoteTarget::restoreFromRemoteKeepsWhatTheRequestKeeps()
{
    QFETCH(QStringList, options);
    QFETCH(int, exitCode);
    QFETCH(QString, told);
    QFETCH(QStringList, restored);
    QFETCH(QByteArray, aText);
    requireServers();
    RemoteFixture f(*m_servers);
    QVERIFY(f.MakeProfile());
    // The row's name in the folder gives each row copies of its own.
    QCOMPARE(
        f.Run({"backup", "Docs", "testsftp:kept/" + QString(QTest::currentDataTag())}).ExitCode, 0);
    const QString to = f.Root.folder("restored");
    // Stands where the copy of a.txt is to go, so each row shows what its options do to a file
    // that is already there.
    f.Root.write("restored/src/a.txt", "mine");

    const TToolRun run = f.Run(QStringList{"restore", "Docs", f.Source, "--to", to} + options);

    QCOMPARE(run.ExitCode, exitCode);
    QVERIFY2((run.Out + run.Err).contains(told), qPrintable(run.Out + run.Err));
    QCOMPARE(filesInTree(to + "src/"), restored);
    QCOMPARE(readBytes(to + "src/a.txt"), aText);
    // Leaves out the first name, a.txt, whose text depends on the row. This relies on a.txt
    // standing first in each list.
    for (const QString &file : restored.mid(1))
        QCOMPARE(readBytes(to + "src/" + file), readBytes(f.Source + file));
    QCOMPARE(m_servers->Daemons(), QList<qint64>());
}

void TestRemoteTarget::readOnlyDestinationIsKeptAsByALocalRestore_data()
{
    QTest::addColumn<bool>("fromRemote");
    // Both rows share one set of expectations, which is the point: a remote source must not change
    // how the destination is treated.
    QTest::newRow("local copies") << false;
    QTest::newRow("copies on sftp") << true;
}

void TestRemoteTarget::readOnlyDestinationIsKeptAsByALocalRestore()
{
    QFETCH(bool, fromRemote);
    requireServers();
    RemoteFixture f(*m_servers);
    QVERIFY(f.MakeProfile());
    const QString target =
        fromRemote ? QStringLiteral("testsftp:readonly") : f.Root.makeFolder("copies");
    QCOMPARE(f.Run({"backup", "Docs", target}).ExitCode, 0);
    const QString to = f.Root.folder("restored");
    const QString mine = f.Root.write("restored/src/a.txt", "mine");
    // Takes away the owner's right to write, while the folder stays writable. A plain rename over
    // the file would therefore succeed, so the refusal has to come from respecting the file's own
    // permissions.
    QVERIFY(QFile::setPermissions(mine, QFile::ReadOwner | QFile::ReadGroup | QFile::ReadOther));

    const TToolRun run = f.Run({"restore", "Docs", f.Source, "--to", to, "--overwrite", "always"});

    // Even "always" does not override the file's permissions. It counts as one failed file, and
    // the other two are restored.
    QCOMPARE(run.ExitCode, 1);
    QCOMPARE(readBytes(mine), "mine");
    QCOMPARE(filesInTree(to + "src/"), (QStringList{"a.txt", "sub/b.txt", "sub/deeper/c.bin"}));
    QVERIFY2(f.Log().contains("  ->  " + mine + "   (Error = Permission denied"),
             qPrintable(f.Log()));
}

void TestRemoteTarget::stoppedRestoreLeavesThePreviousFile()
{
    requireServers();
    RemoteFixture f(*m_servers);
    // Enlarged before the backup, so that the slowed restore takes about half a minute and can be
    // interrupted.
    f.Root.write("src/sub/deeper/c.bin", QByteArray(8 << 20, 'c'), kOldTime);
    QVERIFY(f.MakeProfile());
    QCOMPARE(f.Run({"backup", "Docs", "testsftp:halt"}).ExitCode, 0);
    const QString to = f.Root.folder("restored");
    const QString deeper = to + "src/sub/deeper/";
    // The file the restore is to replace; its text tells afterwards whether it was touched.
    f.Root.write("restored/src/sub/deeper/c.bin", "previous");
    QProcess tool;
    // For a restore the temporary file appears in the local destination, so that is the folder to
    // watch.
    QVERIFY(f.StartSlowly(tool, {"restore", "Docs", f.Source, "--to", to, "--overwrite", "always"},
                          deeper));

    ::kill(pid_t(tool.processId()), SIGINT);
    QVERIFY(tool.waitForFinished(60000));

    QCOMPARE(tool.exitCode(), 3);
    // Lists the folder itself, so a temporary file left beside c.bin would show.
    QCOMPARE(folderEntries(deeper), QStringList{"c.bin"});
    QCOMPARE(readBytes(deeper + "c.bin"), "previous");
    QVERIFY2(f.Log().contains("   (Error = User Break. )"), qPrintable(f.Log()));
    QCOMPARE(m_servers->Daemons(), QList<qint64>());
}

void TestRemoteTarget::unusableRemoteRestoresNothingWithStatusTwo_data()
{
    QTest::addColumn<QString>("remote");
    QTest::addColumn<bool>("withRclone");
    QTest::addColumn<QString>("message");
    // The message is cut after "down/" because the folder and the reason that follow are not what
    // this row checks.
    QTest::newRow("sftp server down") << "deadsftp" << true << "The backup target deadsftp:down/";
    QTest::newRow("unknown remote") << "nowhere" << true << "No rclone remote is named \"nowhere\"";
    QTest::newRow("rclone missing") << "testsftp" << false << "rclone is not installed";
}

void TestRemoteTarget::unusableRemoteRestoresNothingWithStatusTwo()
{
    QFETCH(QString, remote);
    QFETCH(bool, withRclone);
    QFETCH(QString, message);
    requireServers();
    RemoteFixture f(*m_servers);
    QVERIFY(f.MakeProfile());
    // A good backup comes first, while the server and rclone can both be used, so that there is a
    // real history to change.
    QCOMPARE(f.Run({"backup", "Docs", "testsftp:down"}).ExitCode, 0);
    // The history names the copies as if they had gone to `remote`.
    const QByteArray history = TextToBytes(f.History().replace("testsftp:", remote + ":"));
    QFile file(f.Data + "Hist-0001.txt");
    // Opening for writing alone empties the file, so the changed history replaces the old one
    // completely.
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(history);
    file.close();
    TestFolder noPrograms;
    // Done only after the backup, which still needed rclone.
    if (!withRclone)
        f.Environment.insert("PATH", noPrograms.path());
    const QString to = f.Root.folder("restored");

    // No source is named, so the request covers the whole profile, and still nothing may be
    // written.
    const TToolRun run = f.Run({"restore", "Docs", "--to", to});

    QCOMPARE(run.ExitCode, 2);
    QVERIFY2(run.Err.contains(message), qPrintable(run.Err));
    // An unusable remote is found before the first file, so the destination holds no files.
    QCOMPARE(filesInTree(to), QStringList());
    QCOMPARE(m_servers->Daemons(), QList<qint64>());
}

// A core application without a display is enough: the timers and child processes need an event
// loop but no window.
QTEST_GUILESS_MAIN(TestRemoteTarget)
#include "tst_remotetarget.moc"
