#include "core/FormatSettings.h"
#include "core/runloop/RunFlags.h"
#include "engine/KeptVersions.h"
#include "support/EngineFixture.h"

#include <QDir>
#include <QDirIterator>
#include <QFileInfo>
#include <QTest>

namespace
{

const QDateTime kFirstTime(QDate(2013, 9, 20), QTime(10, 11, 12));
const QDateTime kSecondTime(QDate(2014, 3, 1), QTime(8, 0, 0));
constexpr qint64 kMiB = 1024 * 1024;

// Two backups of src/docs into the target: a.txt changed between them, and the version the
// second run kept is dated `replacedAt`. Returns the profile's row.
int backedUpTwice(EngineFixture &f, const QDateTime &replacedAt)
{
    f.Root.write("src/docs/a.txt", "first a", kFirstTime);
    f.Root.write("src/docs/sub/b.txt", "b", kFirstTime);
    const int row = f.AddProfile({f.Source + "docs"});
    f.Store.UpdateProfileToken(row, "KeepVersions", "3650");
    f.Backup(row);
    f.Root.write("src/docs/a.txt", "second a", kSecondTime);
    f.Backup(row);
    const QString versions = f.Target + ".fernhold-versions/";
    const QStringList runs = QDir(versions).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    if (runs.size() == 1)
        QDir(versions).rename(runs[0], VersionFolderName(replacedAt));
    return row;
}

QStringList filesBelow(const QString &folder)
{
    QStringList files;
    QDirIterator it(folder, QDir::Files | QDir::Hidden | QDir::System,
                    QDirIterator::Subdirectories);
    while (it.hasNext())
        files.append(it.next().sliced(folder.size()));
    files.sort();
    return files;
}

} // namespace

class TestRestoreRun : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { SetFormatSettings(TFormatSettings()); }

    void restoreToTheOriginalPlaceBringsBackContentAndTime();
    void aDateBringsBackWhatWasBackedUpThen_data();
    void aDateBringsBackWhatWasBackedUpThen();
    void aFileAtTheDestinationIsReplacedAsTheRequestSays_data();
    void aFileAtTheDestinationIsReplacedAsTheRequestSays();
    void aDryRunChangesNothing();
    void aDestinationThatChangedSinceThePlanIsLeftAlone_data();
    void aDestinationThatChangedSinceThePlanIsLeftAlone();
    void aFolderRestoresEveryFileBelowItToAnotherFolder_data();
    void aFolderRestoresEveryFileBelowItToAnotherFolder();
    void aStopKeepsWhatWasAtTheDestination();
};

void TestRestoreRun::restoreToTheOriginalPlaceBringsBackContentAndTime()
{
    EngineFixture f;
    const int row = backedUpTwice(f, QDateTime::currentDateTime());
    QVERIFY(QDir(f.Source + "docs").removeRecursively());

    const auto report = f.Engine.Restore(row, {}, false);

    QCOMPARE(report.Result.Restored, 2);
    QCOMPARE(report.Result.Errors, 0);
    QCOMPARE(readBytes(f.Source + "docs/a.txt"), "second a");
    QCOMPARE(QFileInfo(f.Source + "docs/a.txt").lastModified(), kSecondTime);
    QCOMPARE(readBytes(f.Source + "docs/sub/b.txt"), "b");
    const QStringList log = f.LogMessages();
    const qsizetype start = log.indexOf("***** Restore Start (Profile: Profile 0) *****");
    QVERIFY(start >= 0);
    QCOMPARE(log.mid(start + 1, 5),
             QStringList(
                 {"***** Restore to: the original places    *****",
                  "Restore: " + f.Target + "docs/a.txt  ->  " + f.Source + "docs/a.txt",
                  "Restore: " + f.Target + "docs/sub/b.txt  ->  " + f.Source + "docs/sub/b.txt",
                  "Restored = 2,  Kept as they were = 0,  Error = 0", "***** Restore End *****"}));
    QVERIFY(f.Front.ProgressCalls.contains("ProgressCopyDone Restore Done. 2 9 0"));
}

void TestRestoreRun::aDateBringsBackWhatWasBackedUpThen_data()
{
    QTest::addColumn<QDateTime>("at");
    QTest::addColumn<QByteArray>("content");
    const QDateTime replaced(QDate(2020, 5, 1), QTime(12, 0, 0));
    QTest::newRow("before the replacing run") << replaced.addSecs(-1) << QByteArray("first a");
    QTest::newRow("at the replacing run") << replaced << QByteArray("second a");
    QTest::newRow("today") << QDateTime::currentDateTime() << QByteArray("second a");
}

void TestRestoreRun::aDateBringsBackWhatWasBackedUpThen()
{
    QFETCH(QDateTime, at);
    QFETCH(QByteArray, content);
    EngineFixture f;
    const int row = backedUpTwice(f, QDateTime(QDate(2020, 5, 1), QTime(12, 0, 0)));
    QFile::remove(f.Source + "docs/a.txt");
    TRestoreRequest request;
    request.Paths = {f.Source + "docs/a.txt"};
    request.At = at;

    const auto report = f.Engine.Restore(row, request, false);

    QCOMPARE(report.Result.Restored, 1);
    QCOMPARE(readBytes(f.Source + "docs/a.txt"), content);
    QCOMPARE(QFileInfo(f.Source + "docs/a.txt").lastModified(),
             content == "first a" ? kFirstTime : kSecondTime);
}

void TestRestoreRun::aFileAtTheDestinationIsReplacedAsTheRequestSays_data()
{
    QTest::addColumn<TRestoreOverwrite>("overwrite");
    QTest::addColumn<int>("destinationAgeInDays"); // against the copy; negative: newer
    QTest::addColumn<bool>("confirmed");
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<QString>("logged");
    const QByteArray kept = "at the destination";
    const QByteArray restored = "second a";
    QTest::newRow("newer, older file")
        << TRestoreOverwrite::Newer << 3 << false << restored << "Replace: ";
    QTest::newRow("newer, newer file") << TRestoreOverwrite::Newer << -3 << false << kept
                                       << "Not overwritten (newer than the copy): ";
    QTest::newRow("newer, newer file confirmed")
        << TRestoreOverwrite::Newer << -3 << true << restored << "Replace: ";
    QTest::newRow("never, older file")
        << TRestoreOverwrite::Never << 3 << false << kept << "Not overwritten (exists): ";
    QTest::newRow("always, newer file")
        << TRestoreOverwrite::Always << -3 << false << restored << "Replace: ";
}

void TestRestoreRun::aFileAtTheDestinationIsReplacedAsTheRequestSays()
{
    QFETCH(TRestoreOverwrite, overwrite);
    QFETCH(int, destinationAgeInDays);
    QFETCH(bool, confirmed);
    QFETCH(QByteArray, content);
    QFETCH(QString, logged);
    EngineFixture f;
    const int row = backedUpTwice(f, QDateTime::currentDateTime());
    const QString destination = f.Root.write("src/docs/a.txt", "at the destination",
                                             kSecondTime.addDays(-destinationAgeInDays));
    TRestoreRequest request;
    request.Paths = {destination};
    request.Overwrite = overwrite;
    std::vector<TRestoreFile> plan = f.Engine.Restore(row, request, true).Plan;
    // The user agreed to replace the newer file, as the History window asks.
    if (confirmed && plan[0].Action == TRestoreFile::TAction::KeepNewer)
        plan[0].Action = TRestoreFile::TAction::Replace;

    const auto report = f.Engine.RestorePlan(row, request, plan);

    QCOMPARE(readBytes(destination), content);
    QCOMPARE(report.Plan.size(), size_t(1));
    QVERIFY2(RestoreFileText(report.Plan[0]).startsWith(logged),
             qPrintable(RestoreFileText(report.Plan[0])));
    QCOMPARE(f.LogMessages().filter(logged).size(), 1);
}

void TestRestoreRun::aDryRunChangesNothing()
{
    EngineFixture f;
    const int row = backedUpTwice(f, QDateTime::currentDateTime());
    QFile::remove(f.Source + "docs/a.txt");
    const QStringList before = filesBelow(f.Root.path() + '/');
    TRestoreRequest request;
    request.ToFolder = f.Root.folder("elsewhere");

    const auto report = f.Engine.Restore(row, request, true);

    QCOMPARE(report.Plan.size(), size_t(2));
    QCOMPARE(RestoreFileText(report.Plan[0]), "Restore: " + f.Target + "docs/a.txt  ->  " +
                                                  request.ToFolder + f.Source.sliced(1) +
                                                  "docs/a.txt");
    QCOMPARE(filesBelow(f.Root.path() + '/'), before);
    QVERIFY(f.LogMessages().filter("Restore").isEmpty());
}

void TestRestoreRun::aDestinationThatChangedSinceThePlanIsLeftAlone_data()
{
    QTest::addColumn<bool>("thereWhenPlanned");
    QTest::addColumn<QByteArray>("writtenSince"); // empty: removed since
    QTest::newRow("appeared") << false << QByteArray("made since the plan");
    QTest::newRow("edited") << true << QByteArray("edited since the plan");
    QTest::newRow("removed") << true << QByteArray();
}

void TestRestoreRun::aDestinationThatChangedSinceThePlanIsLeftAlone()
{
    QFETCH(bool, thereWhenPlanned);
    QFETCH(QByteArray, writtenSince);
    EngineFixture f;
    const int row = backedUpTwice(f, QDateTime::currentDateTime());
    const QString destination = f.Source + "docs/a.txt";
    QFile::remove(destination);
    if (thereWhenPlanned)
        f.Root.write("src/docs/a.txt", "older", kFirstTime);
    TRestoreRequest request;
    request.Paths = {f.Source + "docs"};
    request.Overwrite = TRestoreOverwrite::Always;
    const std::vector<TRestoreFile> plan = f.Engine.Restore(row, request, true).Plan;
    QFile::remove(destination);
    if (!writtenSince.isEmpty())
        f.Root.write("src/docs/a.txt", writtenSince, kSecondTime.addDays(1));

    const auto report = f.Engine.RestorePlan(row, request, plan);

    QCOMPARE(QFileInfo::exists(destination), !writtenSince.isEmpty());
    if (!writtenSince.isEmpty())
        QCOMPARE(readBytes(destination), writtenSince);
    QCOMPARE(report.Result.Errors, 1);
    QCOMPARE(report.Result.Restored, 1);
    QCOMPARE(readBytes(f.Source + "docs/sub/b.txt"), "b");
    QCOMPARE(f.LogMessages().filter(QStringLiteral("Error: ")),
             QStringList({"Error: " + f.Target + "docs/a.txt  ->  " + destination +
                          "   (Error = The destination changed since the restore was planned)"}));
}

void TestRestoreRun::aFolderRestoresEveryFileBelowItToAnotherFolder_data()
{
    QTest::addColumn<QString>("named"); // below src/
    QTest::addColumn<QStringList>("restored");
    QTest::newRow("the item's folder") << "docs" << QStringList({"docs/a.txt", "docs/sub/b.txt"});
    QTest::newRow("with a final slash") << "docs/" << QStringList({"docs/a.txt", "docs/sub/b.txt"});
    QTest::newRow("a folder below it") << "docs/sub" << QStringList({"sub/b.txt"});
    QTest::newRow("a file") << "docs/a.txt" << QStringList({"a.txt"});
    QTest::newRow("a name that only begins alike") << "docs/su" << QStringList();
}

void TestRestoreRun::aFolderRestoresEveryFileBelowItToAnotherFolder()
{
    QFETCH(QString, named);
    QFETCH(QStringList, restored);
    EngineFixture f;
    const int row = backedUpTwice(f, QDateTime::currentDateTime());
    TRestoreRequest request;
    request.Paths = {f.Source + named};
    request.ToFolder = f.Root.folder("elsewhere");

    const auto report = f.Engine.Restore(row, request, false);

    QCOMPARE(report.Result.Restored, restored.size());
    QCOMPARE(filesBelow(request.ToFolder), restored);
    if (!restored.isEmpty())
        QCOMPARE(readBytes(request.ToFolder + restored.last()),
                 restored.last().endsWith("b.txt") ? "b" : "second a");
}

void TestRestoreRun::aStopKeepsWhatWasAtTheDestination()
{
    EngineFixture f;
    // Three chunks, so that the stop falls inside the copy.
    f.Root.write("src/docs/big.bin", QByteArray(3 * kMiB, 'n'));
    const int row = f.AddProfile({f.Source + "docs"});
    f.Backup(row);
    f.Root.write("src/docs/big.bin", "older", kFirstTime);
    f.Front.OnFileUpdate = [](qint64, qint64) { StopFlag = RunFlagOn; };

    const auto report = f.Engine.Restore(row, {}, false);

    QVERIFY(report.Result.Stopped);
    QCOMPARE(report.Result.Restored, 0);
    QCOMPARE(readBytes(f.Source + "docs/big.bin"), "older");
    QCOMPARE(filesBelow(f.Source), QStringList({"docs/big.bin"}));
    QCOMPARE(StopFlag.load(), RunFlagOff);
}

QTEST_GUILESS_MAIN(TestRestoreRun)
#include "tst_restorerun.moc"
