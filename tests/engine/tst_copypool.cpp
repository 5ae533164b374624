#include "core/runloop/RunFlags.h"
#include "engine/CopyPool.h"
#include "support/EngineFixture.h"

#include <QDirIterator>
#include <QTest>
#include <QTimer>

namespace
{

constexpr qint64 kMiB = 1024 * 1024;
const QDateTime kFileTime(QDate(2013, 9, 20), QTime(10, 11, 12));

// The files below `folder`, relative and sorted; the backup target's marker left out.
QStringList filesBelow(const QString &folder)
{
    QStringList files;
    QDirIterator it(folder, QDir::Files | QDir::Hidden | QDir::System,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString file = it.next().sliced(folder.size());
        if (file != ".fernhold-target")
            files << file;
    }
    files.sort();
    return files;
}

QString newContent(int i)
{
    return QStringLiteral("new content of file %1").arg(i);
}

// `count` small files in folders of ten below the source, each with a previous copy in the
// target when `withPreviousCopies`. Returns the profile's row.
int smallFiles(EngineFixture &f, int count, bool withPreviousCopies)
{
    for (int i = 0; i < count; ++i) {
        const QString file = QStringLiteral("tree/d%1/f%2.txt").arg(i / 10).arg(i);
        f.Root.write("src/" + file, newContent(i).toUtf8());
        if (withPreviousCopies)
            f.Root.write("target/" + file, "previous copy");
    }
    return f.AddProfile({f.Source + "tree"}, fcOverwrite);
}

} // namespace

// Small files are copied several at a time; the run records them in its own order.
class TestCopyPool : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void historyAndLogAreTheSameWithOneWorkerAndWithMany();
    void stopWithCopiesInFlightKeepsEveryPreviousCopy();
    void pauseHoldsEveryWorker();
    void poolHoldsItsCopiesWhilePaused();
};

void TestCopyPool::init()
{
    StopFlag = RunFlagOff;
    PauseFlag = RunFlagOff;
}

void TestCopyPool::cleanup()
{
    init();
}

void TestCopyPool::historyAndLogAreTheSameWithOneWorkerAndWithMany()
{
    // Small files, large ones between them (copied one by one), a copy that fails and one whose
    // folder cannot be made: each run's history and log, with its own folders taken out.
    const auto runWith = [](int workers) {
        EngineFixture f;
        f.Store.CopyWorkers = workers;
        // Disk figures of its own, so that the log does not follow the machine's disk.
        const auto disk = [](const QString &) { return std::optional<qint64>(qint64(1) << 40); };
        f.Engine.SetDiskSpaceQueries(disk, disk);
        for (int i = 0; i < 120; ++i) {
            const QByteArray content =
                i % 40 == 7 ? QByteArray(2 * kMiB + i, char('a' + i % 26)) : newContent(i).toUtf8();
            f.Root.write(QStringLiteral("src/tree/d%1/f%2.txt").arg(i / 10).arg(i), content,
                         kFileTime);
        }
        f.Root.write("src/tree/d3/locked.txt", "new", kFileTime);
        f.Root.write("target/tree/d3/locked.txt", "kept");
        QFile::setPermissions(f.Target + "tree/d3/locked.txt", QFile::ReadOwner);
        f.Root.write("src/tree/blocked/f.txt", "new", kFileTime);
        f.Root.write("target/tree/blocked", "a file where the folder goes");
        const int row = f.AddProfile({f.Source + "tree"}, fcOverwrite);

        const auto report = f.Backup(row);

        QStringList history = f.HistoryRecords(row);
        QStringList log = f.LogMessages();
        for (QStringList *lines : {&history, &log})
            lines->replaceInStrings(f.Root.folder(""), "<root>/");
        return std::tuple(report.Result.Done, report.Result.Errors, history, log);
    };
    const auto [doneOne, errorsOne, historyOne, logOne] = runWith(1);
    const auto [doneMany, errorsMany, historyMany, logMany] = runWith(8);

    QCOMPARE(doneOne, 122);
    QCOMPARE(errorsOne, 2);
    QCOMPARE(historyOne.size(), 120);
    QCOMPARE(doneMany, doneOne);
    QCOMPARE(errorsMany, errorsOne);
    QCOMPARE(historyMany, historyOne);
    QCOMPARE(logMany, logOne);
}

void TestCopyPool::stopWithCopiesInFlightKeepsEveryPreviousCopy()
{
    EngineFixture f;
    f.Store.CopyWorkers = 8;
    const int count = 400;
    const int row = smallFiles(f, count, true);
    f.Front.OnCopyUpdate = [](qint64 done) {
        if (done == 20)
            StopFlag = RunFlagOn;
    };

    const auto report = f.Backup(row);

    QCOMPARE(report.Result.Outcome, TRunOutcome::Stopped);
    // Every copy is whole: the new content where it arrived, else the previous copy. No
    // temporary file is left, and the history records exactly the copies that arrived.
    const QStringList recorded = f.HistoryRecords(row);
    int arrived = 0;
    for (int i = 0; i < count; ++i) {
        const QString file = QStringLiteral("tree/d%1/f%2.txt").arg(i / 10).arg(i);
        const QByteArray content = readBytes(f.Target + file);
        const bool isNew = content == newContent(i).toUtf8();
        QVERIFY2(isNew || content == "previous copy", qPrintable(file));
        QCOMPARE(!recorded.filter(f.Source + file + '|').isEmpty(), isNew);
        arrived += isNew;
    }
    QVERIFY(arrived >= 20 && arrived < count);
    QCOMPARE(report.Result.Done - report.Result.Errors, arrived);
    QCOMPARE(filesBelow(f.Target).filter(".fernhold-part"), QStringList());
    QCOMPARE(filesBelow(f.Target).size(), count);
}

void TestCopyPool::pauseHoldsEveryWorker()
{
    EngineFixture f;
    f.Store.CopyWorkers = 8;
    const int count = 400;
    const int row = smallFiles(f, count, false);
    qsizetype whilePausedEarly = -1;
    qsizetype whilePausedLate = -1;
    f.Front.OnCopyUpdate = [&](qint64 done) {
        if (done != 10)
            return;
        PauseFlag = RunFlagOn;
        // The copies under way when the pause came end; then nothing moves until the resume.
        QTimer::singleShot(40, [&] { whilePausedEarly = filesBelow(f.Target).size(); });
        QTimer::singleShot(120, [&] {
            whilePausedLate = filesBelow(f.Target).size();
            PauseFlag = RunFlagOff;
        });
    };

    const auto report = f.Backup(row);

    QCOMPARE(report.Result.Outcome, TRunOutcome::Done);
    QVERIFY2(whilePausedEarly >= 10 && whilePausedEarly < count,
             qPrintable(QString::number(whilePausedEarly)));
    QCOMPARE(whilePausedLate, whilePausedEarly);
    QCOMPARE(filesBelow(f.Target).size(), count);
    QCOMPARE(report.Result.Errors, 0);
}

void TestCopyPool::poolHoldsItsCopiesWhilePaused()
{
    TestFolder root;
    auto folder =
        std::make_shared<TTargetFolder>(TTargetFolder::Open(root.makeFolder("target"), {}));
    QVERIFY(folder->IsOpen());
    TCopyPool pool(4);
    PauseFlag = RunFlagOn;
    std::vector<std::shared_ptr<TCopyPool::TCopy>> copies;
    for (int i = 0; i < 8; ++i) {
        const QString name = QStringLiteral("f%1.txt").arg(i);
        copies.push_back(
            pool.Start(root.write("src/" + name, newContent(i).toUtf8()), folder, name));
    }

    QTest::qWait(50);
    for (const auto &copy : copies)
        QVERIFY(!copy->IsDone());
    QCOMPARE(filesBelow(root.folder("target")), QStringList());

    PauseFlag = RunFlagOff;
    for (const auto &copy : copies) {
        while (!copy->IsDone())
            pool.WaitFor(*copy, 10);
        QVERIFY(copy->Result().Copied);
    }
    QCOMPARE(filesBelow(root.folder("target")).size(), 8);
}

QTEST_MAIN(TestCopyPool)
#include "tst_copypool.moc"
