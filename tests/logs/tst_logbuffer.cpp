#include "core/FormatSettings.h"
#include "logs/LogBuffer.h"
#include "support/TestFiles.h"

#include <QSignalSpy>
#include <QTest>

namespace
{

// Lines of `dates` consecutive days from 2013-01-01, oldest first, one stamped line each.
QStringList linesOverDays(int days)
{
    QStringList lines;
    for (int d = 0; d < days; ++d)
        lines << QDate(2013, 1, 1).addDays(d).toString("yyyy-MM-dd") + " 10:00 run " +
                     QString::number(d);
    return lines;
}

} // namespace

class LogBufferTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { SetFormatSettings(TFormatSettings()); }

    void stampsMessagesAndLeavesEmptyLinesBare()
    {
        TestFolder folder;
        LogBuffer log(folder.file("Logs.txt"));
        log.SetClock([] { return QDateTime(QDate(2013, 5, 4), QTime(9, 5, 59)); });
        QSignalSpy added(&log, &LogBuffer::LineAdded);
        log.AddLog("x");
        log.AddLog("");
        QCOMPARE(log.Lines(), QStringList({"2013-05-04 09:05 x", ""}));
        QCOMPARE(added.count(), 2);
        log.SaveLog();
        QCOMPARE(readBytes(folder.file("Logs.txt")), utf16File({"2013-05-04 09:05 x", ""}));
    }

    void keepsTheLinesOfThe31MostRecentDates()
    {
        QStringList lines = linesOverDays(40);
        lines.insert(3, "");
        lines.insert(20, " indented line");
        LogBuffer::TrimLogDays(lines);
        QCOMPARE(lines.size(), 31 + 2);
        QCOMPARE(lines[0], QString());
        QVERIFY(lines[1].startsWith("2013-01-10 "));
        QVERIFY(lines.contains(" indented line"));
        QVERIFY(lines.last().startsWith("2013-02-09 "));
    }

    void undatedLineCountsAsOneChangeAfterADatedLine()
    {
        // Walking up from the end, the note between two lines of the same date counts as one
        // change, and the dated line above it starts afresh without counting: the 31st change
        // falls on the oldest line only.
        QStringList lines = linesOverDays(31);
        lines.insert(2, "note written by hand");
        lines.insert(3, "2013-01-02 12:00 again");
        LogBuffer::TrimLogDays(lines);
        QCOMPARE(lines.first(), QString("2013-01-02 10:00 run 1"));
        QCOMPARE(lines.size(), 32);
    }

    void pruningLeavesSingleDateAndEmptyLogsAlone()
    {
        QStringList oneDay = {"2013-01-01 10:00 a", "", "2013-01-01 11:00 b"};
        QStringList copy = oneDay;
        LogBuffer::TrimLogDays(copy);
        QCOMPARE(copy, oneDay);
        QStringList empty;
        LogBuffer::TrimLogDays(empty);
        QVERIFY(empty.isEmpty());
    }

    void loadsAndPrunesOnlyWhenAsked()
    {
        TestFolder folder;
        const QString path = folder.write("Logs.txt", utf16File(linesOverDays(40)));
        LogBuffer log(path);
        log.Load(false);
        QCOMPARE(log.Lines().size(), 40);
        log.Load(true);
        QCOMPARE(log.Lines().size(), 31);
        // Pruning is not written back by itself.
        QCOMPARE(readBytes(path), utf16File(linesOverDays(40)));
        log.Clear();
        log.SaveLog();
        QCOMPARE(readBytes(path), QByteArray("\xFF\xFE", 2));
    }
};

QTEST_GUILESS_MAIN(LogBufferTest)
#include "tst_logbuffer.moc"
