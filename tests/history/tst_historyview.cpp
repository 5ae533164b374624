// The history window's views of a real history file: the full, filter and folder views with
// their numbering, scans that end early, and deleting and clearing with the file saved at once.

#include "history/HistoryView.h"
#include "support/TestFiles.h"

#include <QTest>

namespace
{

// Fields are file, backup date, target folder, size and file date; the row numbers expected below
// are positions in this list, counted from 1. Two entries lie directly in /Docs/ with different
// dates, and report.pdf has "Docs" in its folder but not in its name, which shows that a filter
// looks at the whole path.
const QStringList kHistory = {
    "/Docs/a.doc|2013-09-23|/backup/Docs/|1024|2013-09-02 11:00:00|",
    "/Docs/b.PDF.doc|2013-09-20|/backup/Docs/|2048|2013-09-03 12:00:00|",
    "/Docs/Sub/report.pdf|2013-09-20|/backup/Docs/Sub/|4096|2013-09-01 10:00:00|",
    "/Pics/x.jpg|2013-09-23|/backup/Pics/|512|2013-09-04 13:00:00|",
};

// "number|file|size" of every row, in row order.
QStringList rowsOf(const THistoryView &view)
{
    QStringList rows;
    for (int r = 0; r < view.RowCount(); ++r) {
        const THistoryRow row = view.Row(r);
        // The two-string arg fills both places in one pass, so a percent sign in a file name can't
        // be taken for a place marker.
        rows << QStringLiteral("%1|%2|%3").arg(row.Number).arg(row.File, row.FileSize);
    }
    return rows;
}

// Goes to the scans as their callback, which they ask whether to go on: true continues, false ends
// the scan early. A scan given this one runs to its end.
bool never()
{
    return true;
}

} // namespace

class TestHistoryView : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test runs this before each test and data row, so entries deleted by one test are back on
    // disk for the next.
    void init()
    {
        m_folder.reset(new TestFolder);
        m_path = m_folder->write("Hist-0001.txt", utf16File(kHistory));
        m_view.reset(new THistoryView);
        m_view->LoadList(m_path);
    }

    void everyViewNumbersItsRows_data()
    {
        QTest::addColumn<QString>("find");
        QTest::addColumn<bool>("folders");
        QTest::addColumn<QStringList>("rows");
        QTest::newRow("full view: every entry")
            << "" << false
            << QStringList{"1|/Docs/a.doc|1024", "2|/Docs/b.PDF.doc|2048",
                           "3|/Docs/Sub/report.pdf|4096", "4|/Pics/x.jpg|512"};
        QTest::newRow("filter: both words, any case, numbered in the whole history")
            << "doc pdf" << false
            << QStringList{"2|/Docs/b.PDF.doc|2048", "3|/Docs/Sub/report.pdf|4096"};
        QTest::newRow("filter: two spaces in a row are one")
            << "DOC  pdf" << false
            << QStringList{"2|/Docs/b.PDF.doc|2048", "3|/Docs/Sub/report.pdf|4096"};
        QTest::newRow("filter: no match") << "spreadsheet" << false << QStringList{};
        QTest::newRow("folder view: top folders numbered by row, no size")
            << "" << true << QStringList{"1|/Docs/|", "2|/Pics/|"};
        // The matches are b.PDF.doc in /Docs/ and report.pdf in /Docs/Sub/, so the subfolder gets
        // a row of its own here, while the unfiltered folder view counts it under /Docs/.
        QTest::newRow("filter in the folder view: a folder row per match")
            << "pdf" << true << QStringList{"1|/Docs/|", "2|/Docs/Sub/|"};
    }
    void everyViewNumbersItsRows()
    {
        QFETCH(QString, find);
        QFETCH(bool, folders);
        QFETCH(QStringList, rows);
        // The folder view has to come first, because the filter then works on the view that is
        // current.
        if (folders)
            QVERIFY(m_view->ShowFolderList(never));
        if (!find.isEmpty())
            QVERIFY(m_view->ApplyFind(find, never));
        QCOMPARE(rowsOf(*m_view), rows);
        // One past the last row has no entry; with no match at all that is row 0.
        QCOMPARE(m_view->RowToIndex(int(rows.size())), -1);
        QCOMPARE(m_view->RowToIndex(-1), -1);
    }

    void aFolderRowShowsTheFirstEntryFoundInIt()
    {
        QVERIFY(m_view->ShowFolderList(never));
        // The first entry in /Docs/ is a.doc. The next one, b.PDF.doc, has other dates, so a row
        // built from the wrong entry fails here.
        const THistoryRow docs = m_view->Row(0);
        QCOMPARE(docs.BackupDate, QString("2013-09-23"));
        QCOMPARE(docs.TargetDir, QString("/backup/Docs/"));
        QCOMPARE(docs.FileDate, QString("2013-09-02 11:00:00"));
        m_view->ShowAll();
        QCOMPARE(m_view->ShowFolder(), false);
        QCOMPARE(m_view->RowCount(), kHistory.size());
    }

    void anEmptyHistoryKeepsItsViewForFolders()
    {
        THistoryView view;
        // No test data is written under this name, so the list stays empty. The scan still reports
        // success, yet the folder view is not entered.
        view.LoadList(m_folder->file("Hist-0002.txt"));
        QVERIFY(view.ShowFolderList(never));
        QVERIFY(!view.ShowFolder());
        QCOMPARE(view.RowCount(), 0);
    }

    void aScanThatEndsEarlyChangesNothing_data()
    {
        QTest::addColumn<bool>("folders");
        QTest::addColumn<bool>("deleteMeanwhile");
        QTest::newRow("filter stopped") << false << false;
        QTest::newRow("folder scan stopped") << true << false;
        QTest::newRow("filter over entries deleted meanwhile") << false << true;
        QTest::newRow("folder scan over entries deleted meanwhile") << true << true;
    }
    void aScanThatEndsEarlyChangesNothing()
    {
        QFETCH(bool, folders);
        QFETCH(bool, deleteMeanwhile);
        QVERIFY(m_view->ApplyFind("jpg", never));
        int asked = 0;
        // The first question is answered with true. The second one either stops the scan or
        // deletes entry 0 and lets it go on, and later ones delete nothing more. With the deletion
        // x.jpg moves from number 4 to 3, but the "jpg" filter must stay in place both times.
        auto keepGoing = [&] {
            if (++asked < 2)
                return true;
            if (!deleteMeanwhile)
                return false;
            if (asked == 2)
                m_view->DeleteEntry(0);
            return true;
        };
        const bool done =
            folders ? m_view->ShowFolderList(keepGoing) : m_view->ApplyFind("doc", keepGoing);
        QVERIFY(!done);
        QVERIFY(!m_view->ShowFolder());
        QCOMPARE(rowsOf(*m_view),
                 QStringList{deleteMeanwhile ? "3|/Pics/x.jpg|512" : "4|/Pics/x.jpg|512"});
    }

    void aReadingEndedEarlyNeverWritesTheFile()
    {
        QVERIFY(!m_view->LoadList(m_path, [] { return false; }));
        QCOMPARE(m_view->RowCount(), 0);
        // Saving now would replace the file with the empty list of a reading that never finished.
        m_view->DeleteEntry(0);
        m_view->ClearEntries();
        QCOMPARE(readBytes(m_path), utf16File(kHistory));
    }

    void deletingInAFilterRemovesThatEntryAndSaves()
    {
        QVERIFY(m_view->ApplyFind("pdf", never));
        // Row 1 of the filter is the third entry of the history, so the saved file must lack
        // kHistory[2] and not kHistory[1].
        const int index = m_view->RowToIndex(1);
        QCOMPARE(m_view->Row(1).File, QString("/Docs/Sub/report.pdf"));
        m_view->DeleteEntry(index);
        QCOMPARE(rowsOf(*m_view), QStringList{"2|/Docs/b.PDF.doc|2048"});
        QCOMPARE(readBytes(m_path), utf16File({kHistory[0], kHistory[1], kHistory[3]}));
        QVERIFY(m_view->ApplyFind("doc", never));
        QCOMPARE(rowsOf(*m_view), QStringList({"1|/Docs/a.doc|1024", "2|/Docs/b.PDF.doc|2048"}));
    }

    void clearingEmptiesTheFile()
    {
        QVERIFY(m_view->ShowFolderList(never));
        m_view->ClearEntries();
        QCOMPARE(m_view->RowCount(), 0);
        QVERIFY(!m_view->ShowFolder());
        QCOMPARE(readBytes(m_path), QByteArray("\xFF\xFE"));
    }

    void observersSeeEveryChangeOfTheRows()
    {
        QList<int> before, after;
        m_view->SetRowObservers([&] { before << m_view->RowCount(); },
                                [&] { after << m_view->RowCount(); });
        QVERIFY(m_view->ApplyFind("pdf", never));
        m_view->DeleteEntry(m_view->RowToIndex(0));
        m_view->ShowAll();
        // The rows go from 4 to 2 by the filter, to 1 by the deletion and to 3 by ShowAll, so each
        // observer sees the count on its side of the change.
        QCOMPARE(before, QList<int>({4, 2, 1}));
        QCOMPARE(after, QList<int>({2, 1, 3}));
    }

private:
    std::unique_ptr<TestFolder> m_folder;
    QString m_path;
    std::unique_ptr<THistoryView> m_view;
};

QTEST_GUILESS_MAIN(TestHistoryView)
#include "tst_historyview.moc"
