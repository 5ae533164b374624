// The history exports, byte for byte, in the full, filter and folder views of a small history.

#include "core/FileError.h"
#include "history/HistoryExport.h"
#include "support/TestFiles.h"

#include <QTest>

namespace
{

// The records are in path order, as the views show them. The second one has no closing separator
// and a name beyond ASCII, so the exports must cope with both.
const QStringList kHistory = {
    "/Docs/a.doc|2013-09-23|/backup/Docs/|1024|2013-09-02 11:00:00|",
    "/Docs/Sub/r\u00e9sum\u00e9.pdf|2013-09-20|/backup/Docs/Sub/|4096|2013-09-01 10:00:00",
    "/Pics/x.jpg|2013-09-23|/backup/Pics/|512|2013-09-04 13:00:00|",
};
const QDate kToday(2013, 9, 24);
const QString kTitle = QStringLiteral("Work : Ab");

// Answers true on each call, and with that answer the views and exports below run to completion.
// The name refers to never stopping them.
bool never()
{
    return true;
}

// Builds the page expected around the given table rows. The title is encoded character by
// character, while the date and the column headings stay plain. Lines end in CR LF on any
// platform.
QByteArray htmlPage(const QByteArray &rows)
{
    return "<html><head><meta http-equiv=\"Content-Type\" content=\"text/html; charset=UTF-8\">"
           "<title>Fernhold Exporting</title></head> \r\n"
           "<body>\r\n"
           "&#87;&#111;&#114;&#107;&#32;&#58;&#32;&#65;&#98;  <br /><br />\r\n\r\n"
           "Date: 2013-09-24<br />\r\n"
           "<table border=\"1\" height=\"100%\" width=\"100%\" cellpadding=\"1\" cellspacing=\"1\" "
           "align=\"center\" valign=\"top\">\r\n"
           "<tr><td>No.</td><td>File</td><td>Size</td><td>Date</td><td>Target</td>"
           "<td>Backup Date</td></tr>\r\n\r\n" +
           rows + "</table>\r\n</body>\r\n</html>\r\n";
}

// "/backup/Docs/" and "/backup/Pics/" encoded.
const QByteArray kDocsTarget =
    "&#47;&#98;&#97;&#99;&#107;&#117;&#112;&#47;&#68;&#111;&#99;&#115;&#47;";
const QByteArray kPicsTarget =
    "&#47;&#98;&#97;&#99;&#107;&#117;&#112;&#47;&#80;&#105;&#99;&#115;&#47;";

} // namespace

class TestHistoryExport : public QObject
{
    Q_OBJECT

private slots:
    // QTest calls this before each test function and each data row, so a folder or filter view
    // chosen by one row is gone before the next, and so are its files.
    void init()
    {
        m_folder.reset(new TestFolder);
        m_view.reset(new THistoryView);
        m_view->LoadList(m_folder->write("Hist-0001.txt", utf16File(kHistory)));
    }

    void encodeHtmlChars_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("encoded");
        // Encoding everything, not just markup characters, means no name can break the table.
        QTest::newRow("every character, letters and digits too") << "C:\\a"
                                                                 << "&#67;&#58;&#92;&#97;";
        QTest::newRow("beyond ASCII") << QStringLiteral("\u00e9") << "&#233;";
        // U+1F600 is stored as the two UTF-16 units D83D and DE00, which are 55357 and 56832 in
        // decimal.
        QTest::newRow("outside the basic plane: one per surrogate")
            << QStringLiteral("\U0001F600") << "&#55357;&#56832;";
        QTest::newRow("empty") << ""
                               << "";
    }
    void encodeHtmlChars()
    {
        QFETCH(QString, text);
        QFETCH(QString, encoded);
        QCOMPARE(EncodeHtmlChars(text), encoded);
    }

    void htmlPageOfTheFullView()
    {
        const QString path = m_folder->file("out.html");
        // An empty result stands for success here. A page that cannot be created is reported by an
        // exception instead, as the last test shows.
        QCOMPARE(WriteHtmlExport(path, *m_view, kTitle, kToday, never), QString());
        // The file and the target are encoded, while the size and both dates are written as
        // recorded. The second target is the Docs target with the encoded "Sub/" appended.
        const QByteArray rows =
            "<tr><td>1</td><td>&#47;&#68;&#111;&#99;&#115;&#47;&#97;&#46;&#100;&#111;&#99;</td>"
            "<td>1024</td><td>2013-09-02 11:00:00</td><td>" +
            kDocsTarget +
            "</td><td>2013-09-23</td></tr>\r\n"
            "<tr><td>2</td><td>&#47;&#68;&#111;&#99;&#115;&#47;&#83;&#117;&#98;&#47;&#114;&#233;"
            "&#115;&#117;&#109;&#233;&#46;&#112;&#100;&#102;</td><td>4096</td>"
            "<td>2013-09-01 10:00:00</td><td>" +
            kDocsTarget +
            "&#83;&#117;&#98;&#47;</td><td>2013-09-20</td></tr>\r\n"
            "<tr><td>3</td><td>&#47;&#80;&#105;&#99;&#115;&#47;&#120;&#46;&#106;&#112;&#103;</td>"
            "<td>512</td><td>2013-09-04 13:00:00</td><td>" +
            kPicsTarget + "</td><td>2013-09-23</td></tr>\r\n";
        QCOMPARE(readBytes(path), htmlPage(rows));
    }

    void htmlPageOfTheFolderView()
    {
        // The three records shrink to two rows, /Docs and /Pics. The record below /Docs/Sub gets
        // no row of its own, and /Docs shows the dates and the target of a.doc.
        QVERIFY(m_view->ShowFolderList(never));
        const QString path = m_folder->file("out.html");
        QCOMPARE(WriteHtmlExport(path, *m_view, kTitle, kToday, never), QString());
        // A folder row leaves the size cell empty but keeps it, so the columns stay aligned.
        const QByteArray rows = "<tr><td>1</td><td>&#47;&#68;&#111;&#99;&#115;</td><td></td>"
                                "<td>2013-09-02 11:00:00</td><td>" +
                                kDocsTarget +
                                "</td><td>2013-09-23</td></tr>\r\n"
                                "<tr><td>2</td><td>&#47;&#80;&#105;&#99;&#115;</td><td></td>"
                                "<td>2013-09-04 13:00:00</td><td>" +
                                kPicsTarget + "</td><td>2013-09-23</td></tr>\r\n";
        QCOMPARE(readBytes(path), htmlPage(rows));
    }

    void textFile_data()
    {
        QTest::addColumn<QString>("find");
        QTest::addColumn<bool>("folders");
        QTest::addColumn<QString>("rows");
        QTest::newRow("folder view: folders without the trailing /, no size")
            << "" << true
            << "1\t/Docs\t\t2013-09-02 11:00:00\t/backup/Docs/\t2013-09-23\r\n"
               "2\t/Pics\t\t2013-09-04 13:00:00\t/backup/Pics/\t2013-09-23\r\n";
        // The match looks at the file and not at the target: all three targets contain the p of
        // "backup", yet a.doc is left out. The rows are numbered anew, so the second record of the
        // history becomes number 1.
        QTest::newRow("filter view: the matches numbered from 1")
            << "p" << false
            << QStringLiteral("1\t/Docs/Sub/r\u00e9sum\u00e9.pdf\t4096\t2013-09-01 10:00:00\t"
                              "/backup/Docs/Sub/\t2013-09-20\r\n"
                              "2\t/Pics/x.jpg\t512\t2013-09-04 13:00:00\t/backup/Pics/\t"
                              "2013-09-23\r\n");
    }
    void textFile()
    {
        QFETCH(QString, find);
        QFETCH(bool, folders);
        QFETCH(QString, rows);
        // A row asks for either the folder view or a search, so only one of these two calls is
        // made for it.
        if (folders)
            QVERIFY(m_view->ShowFolderList(never));
        if (!find.isEmpty())
            QVERIFY(m_view->ApplyFind(find, never));
        // The file exists beforehand to show that the export replaces its content rather than
        // appending to it.
        const QString path = m_folder->write("out.txt", "an older and longer file");
        QVERIFY(WriteTextExport(path, *m_view, never));
        // The file is UTF-16LE with the byte order mark FF FE in front. The mark is added by hand,
        // and the rows are copied as they lie in memory, two bytes per unit, which matches only on
        // a little-endian machine.
        const QByteArray expected =
            QByteArray("\xFF\xFE") +
            utf16File({"No.\tFile\tSize\tDate\tTarget\tBackup Date"}, false) +
            QByteArray(reinterpret_cast<const char *>(rows.utf16()), rows.size() * 2);
        QCOMPARE(readBytes(path), expected);
    }

    void aPageThatCannotBeCreatedIsAnError()
    {
        // The two exports report the same failure differently: the page throws FileError, the text
        // file returns false. A caller has to handle both.
        QVERIFY_THROWS_EXCEPTION(FileError, WriteHtmlExport(m_folder->file("missing/out.html"),
                                                            *m_view, kTitle, kToday, never));
        QVERIFY(!WriteTextExport(m_folder->file("missing/out.txt"), *m_view, never));
    }

private:
    // Members are destroyed in reverse order, so the view goes before the folder that holds its
    // history file.
    std::unique_ptr<TestFolder> m_folder;
    std::unique_ptr<THistoryView> m_view;
};

QTEST_GUILESS_MAIN(TestHistoryExport)
#include "tst_historyexport.moc"
