/*
 * Checks the text form of the records: line breaks folded into one line, the names of record
 * files, and the lists of items and profiles. Records are lines of tokens separated by "|", which
 * the tests build either from values or from raw lines. They then compare the complete lines or
 * single tokens, and whether the list still counts as sorted after nested folders are removed.
 */
#include "core/Records.h"

#include <QTest>

class RecordsTest : public QObject
{
    Q_OBJECT

private slots:
    void escapesLineBreaksOfFreeText_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QString>("oneLine");
        QTest::newRow("two lines") << "line1\r\nline2"
                                   << "line1$!line2"
                                   << "line1, line2";
        QTest::newRow("lone LF") << "a\nb"
                                 << "a$!b"
                                 << "a, b";
        QTest::newRow("lone CR") << "a\rb"
                                 << "a$!b"
                                 << "a, b";
        // Only CR followed by LF is a pair. In the opposite order they are two separate breaks, so
        // two marks appear.
        QTest::newRow("LF CR is two breaks") << "a\n\rb"
                                             << "a$!$!b"
                                             << "a, , b";
        QTest::newRow("plain") << "Photos"
                               << "Photos"
                               << "Photos";
    }
    void escapesLineBreaksOfFreeText()
    {
        QFETCH(QString, text);
        QFETCH(QString, stored);
        QFETCH(QString, oneLine);
        QCOMPARE(EncodeLineBreaks(text), stored);
        QCOMPARE(OneLineText(stored), oneLine);
        // OneLineText takes both raw and stored text, so a caller need not know which form it
        // holds.
        QCOMPARE(OneLineText(text), oneLine);
        // The round trip starts from the stored form because the other way loses information: CR,
        // LF and CR LF all become "$!", so decoding cannot tell which one was typed.
        QCOMPARE(EncodeLineBreaks(DecodeLineBreaks(stored)), stored);
    }

    // Keys are filled with zeros on the left to four digits, and longer keys are kept whole
    // instead of being cut.
    void namesRecordFilesWithPaddedKeys_data()
    {
        QTest::addColumn<QString>("idKey");
        QTest::addColumn<QString>("name");
        QTest::newRow("short key") << "7"
                                   << "P-0007.txt";
        QTest::newRow("four digits") << "1234"
                                     << "P-1234.txt";
        QTest::newRow("long key") << "12345"
                                  << "P-12345.txt";
    }
    void namesRecordFilesWithPaddedKeys()
    {
        QFETCH(QString, idKey);
        QFETCH(QString, name);
        QCOMPARE(RecordFileName("P-", idKey), name);
    }

    // A folder inside another listed folder is dropped, while a file inside one stays: /A/B/ goes,
    // /A/x.txt remains. /AB/ merely starts with the same letters and is kept.
    void normalizingDropsNestedFoldersAndKeepsFiles()
    {
        TStrList items = MakeItemList();
        items.AddTokenValues({"/A/", "", "", true, "/A", ""});
        items.AddTokenValues({"/A/B/", "", "", true, "/B", ""});
        items.AddTokenValues({"/AB/", "", "", true, "/AB", ""});
        items.AddTokenValues({"/A/x.txt", 5, "", false, "/A", ""});
        items.Sort();
        NormalizeItemList(items);
        QStringList files;
        for (int i = 0; i < items.Count(); ++i)
            files << items.GetTokenStr(i, "File");
        // The order is by character code, "/" coming before "B", which puts /A/x.txt ahead of
        // /AB/.
        QCOMPARE(files, QStringList({"/A/", "/A/x.txt", "/AB/"}));
        QVERIFY(items.Sorted());
    }

    void nestedFolderTestComparesExactlyAndNeedsTheSeparator()
    {
        TStrList items = MakeItemList();
        // The raw lines fill the first token only. /data has no trailing separator but still
        // covers /data/sub/; it does not cover /data2/, since the match must end at a "/".
        // /DATA/sub and /x/photos/ stay because their letter case differs from that of the listed
        // folders.
        for (const char *line : {"/data|", "/DATA/sub|", "/data/sub/|", "/data2/|", "/data2/x/y/|",
                                 "/x/Photos/|", "/x/photos/|", "/x/Photos/2020/|"})
            items.Add(line);
        RemoveNestedFolders(items);
        QCOMPARE(items.Lines(),
                 QStringList({"/data|", "/DATA/sub|", "/data2/|", "/x/Photos/|", "/x/photos/|"}));
        // The list was never sorted, so the removal has to work on any order, and the result keeps
        // the order in which the lines were added.
        QVERIFY(!items.Sorted());
    }

    void newProfileRecordHasNineTokens()
    {
        TStrList profiles = MakeProfileList();
        // Nine values give eight bars. false is written as 0, and empty strings leave empty
        // tokens, so the last token is empty and the line ends in "|".
        profiles.AddTokenValues({false, "Photos", "", 3, 0, QString(), 2, 0, QString()});
        QCOMPARE(profiles[0], QString("0|Photos||3|0||2|0|"));
        QCOMPARE(profiles.GetTokenStr(0, "DiskSize"), QString());
        int row = -1;
        // The value 3 stands in the fourth token alone, so finding it shows that a profile list is
        // searched by that token and not by its first. The row starts at -1 to prove that Seek
        // sets it.
        QVERIFY(profiles.Seek(u"3", row));
        QCOMPARE(row, 0);
    }
};

QTEST_APPLESS_MAIN(RecordsTest)
#include "tst_records.moc"
