/*
 * Tests TStrList, a list of text lines that can be split into tokens, sorted, searched, changed by
 * key, and saved to or loaded from UTF-16 files. Each test builds its own list, sets the splitting
 * and sorting it needs, adds lines, and then checks contents, positions or flags. Line indexes
 * count from 0, with -1 for no line, while token positions count from 1, with 0 for no token. The
 * file tests work in a TestFolder, and the save tests compare raw bytes, so the mark and the line
 * ends are checked too.
 */
#include "core/FileError.h"
#include "core/LineFile.h"
#include "core/StrList.h"
#include "support/TestFiles.h"

#include <QTest>

namespace
{

// Five named tokens, split at '|' and sorted by File, the first one. The names are set before the
// sort key because the key is looked up among them; a name that is not there gives position 0.
TStrList historyList()
{
    TStrList list;
    list.TokenSplitChar = u'|';
    list.SetTokenNames({"File", "BackupDate", "TargetDir", "FileSize", "FileDate"});
    list.SetAsTokenSort();
    list.SetTokenSortKey("File");
    return list;
}

// Returns a copy of the 16-bit units in the machine's own byte order, which fits the FF FE mark on
// little-endian machines. size() counts units, hence two bytes for each.
QByteArray utf16(const QString &text)
{
    return QByteArray(reinterpret_cast<const char *>(text.utf16()), text.size() * 2);
}

} // namespace

// Qt Test runs the private slots one after another; a slot ending in _data only supplies the rows
// for its namesake. The class has no fields, so no test depends on another.
class StrListTest : public QObject
{
    Q_OBJECT

private slots:
    // The line has four tokens, so FileDate, the fifth, reads as empty just like an unknown name.
    // Names match without regard to case: targetdir finds TargetDir.
    void readsTokensByName()
    {
        TStrList list = historyList();
        list.Add("/a.txt|2013-09-23|/backup/|1024|");
        QCOMPARE(list.GetTokenStr(0, "targetdir"), QString("/backup/"));
        QCOMPARE(list.GetTokenAsInt(0, "FileSize"), 1024);
        QCOMPARE(list.GetTokenStr(0, "FileDate"), QString());
        QCOMPARE(list.GetTokenStr(0, "NoSuchName"), QString());
        QCOMPARE(list.TokenSortKey(), QString("File"));
        list.SetTokenSortKey("Missing");
        QCOMPARE(list.TokenSortPos, 0);
    }

    // A search text without a separator is the key itself; one with separators is a whole line
    // whose token 4 is the key. Blanks around a stored key do not count, so 7 finds " 7 ". An
    // empty key finds nothing and sets index to -1, although it held 0 before.
    void tokenSortFindsBareKeysAndWholeLines()
    {
        TStrList list;
        list.TokenSplitChar = u'|';
        list.SetAsTokenSort();
        list.TokenSortPos = 4;
        list.Add("0|A||12|");
        list.Add("0|B|| 7 |");
        int index = -1;
        QVERIFY(list.Seek(u"7", index));
        QCOMPARE(index, 1);
        QVERIFY(list.Seek(u"1|x|y|12|z", index));
        QCOMPARE(index, 0);
        QVERIFY(!list.Seek(u"", index));
        QCOMPARE(index, -1);
    }

    // Keys compare without regard to case, and lines with equal keys keep the order in which they
    // were added: first before second, 1 before 2. SeekFirst gives the lowest match at or after
    // its start index, so from 3 it passes over the equal line at 2.
    void sortedListKeepsEqualLinesTogetherAndFindsTheLowest()
    {
        TStrList list = historyList();
        for (const char *line : {"/b|1|", "/A|first|", "/c|", "/a|second|", "/B|2|"})
            list.Add(line);
        list.Sort();
        QVERIFY(list.Sorted());
        QCOMPARE(list.Lines(), QStringList({"/A|first|", "/a|second|", "/b|1|", "/B|2|", "/c|"}));
        int index = -1;
        QVERIFY(list.Seek(u"/a", index));
        QCOMPARE(index, 0);
        QVERIFY(list.SeekFirst(u"/B", index));
        QCOMPARE(index, 2);
        QVERIFY(list.SeekFirst(u"/b", index, 3));
        QCOMPARE(index, 3);
        // A new equal line goes before the existing ones.
        QCOMPARE(list.Add("/B|new|"), 2);
        // A failed search still tells where the key would go.
        QVERIFY(!list.Find(u"/bb", index));
        // The line added at 2 moved /c| from 4 to 5, and /bb belongs right before it.
        QCOMPARE(index, 5);
        QCOMPARE(list.CheckPos(u"/0"), 0);
    }

    // As text the order would be 10, 100, 11, 9. Comparing the length first and the digits second
    // gives number order: one digit, then 10 and 11, then 100.
    void integerTokenSortOrdersByLengthFirst()
    {
        TStrList list;
        list.TokenSplitChar = u'|';
        list.SetAsTokenSort();
        list.TokenSortAsInt = true;
        for (const char *line : {"10|", "9|", "100|", "11|"})
            list.Add(line);
        list.Sort();
        QCOMPARE(list.Lines(), QStringList({"9|", "10|", "11|", "100|"}));
        list.SortOrder = soDescending;
        list.Sort();
        QCOMPARE(list.Lines(), QStringList({"100|", "11|", "10|", "9|"}));
    }

    // Lines of equal length keep their order of adding, so bB stays before Ba. The case-sensitive
    // sort goes by character code: 'B' (0x42) puts Ba before a (0x61).
    void lengthAndDefaultSorts()
    {
        TStrList list;
        for (const char *line : {"ccc", "a", "bB", "Ba"})
            list.Add(line);
        list.SetAsLengthSort();
        list.Sort();
        QCOMPARE(list.Lines(), QStringList({"a", "bB", "Ba", "ccc"}));
        list.SetAsDefaultSort();
        list.CaseSensitive = true;
        list.Sort();
        QCOMPARE(list.Lines(), QStringList({"Ba", "a", "bB", "ccc"}));
    }

    // Two lines begin with /data/ and the lower index is returned. /dat0 shares four characters
    // with them, but a prefix has to match whole. PrefixLen must read -1 after a hit as well as
    // after a miss.
    void seekPrefixMatchesTheBeginningOnly()
    {
        TStrList list;
        for (const char *line : {"/data/a", "/data/b", "/docs/x"})
            list.Add(line);
        list.Sort();
        int index = -1;
        QVERIFY(list.SeekPrefix(u"/data/", index));
        QCOMPARE(index, 0);
        QVERIFY(!list.IsExistPrefix(u"/dat0"));
        QCOMPARE(list.PrefixLen, -1);
    }

    // A refused line returns -1 and leaves the modified flag alone; the first line that is kept
    // therefore still gets index 0.
    void addRefusesBlankAndCommentLinesWhenAsked()
    {
        TStrList list;
        list.SkipBlankLines = true;
        list.SkipCommentLines = true;
        QCOMPARE(list.Add(" \t "), -1);
        QCOMPARE(list.Add("; note"), -1);
        QVERIFY(!list.IsModified());
        QCOMPARE(list.Add("kept"), 0);
        QVERIFY(list.IsModified());
    }

    // Update looks for a line with the same key: /b is added at 0, /a is new and goes before it,
    // and /B replaces the whole of /b|1| at 1.
    void updatesReplaceInPlaceOrAdd()
    {
        TStrList list = historyList();
        list.Sort();
        QCOMPARE(list.Update("/b|1|"), 0);
        QCOMPARE(list.Update("/a|1|"), 0);
        QCOMPARE(list.Update("/B|2|"), 1);
        QCOMPARE(list.Lines(), QStringList({"/a|1|", "/B|2|"}));
        // FileSize is token 4 and the line has two tokens, so an empty third one is filled in.
        // QString selects the form that takes a key instead of an index.
        list.UpdateTokenData(QString("/A"), "FileSize", qint64(99));
        QCOMPARE(list[0], QString("/a|1||99"));
        list.UpdateTokenData(1, "BackupDate", true);
        QCOMPARE(list[1], QString("/B|1|"));
        // Unlike Update, this adds no line for an unknown key. Update with an index past the end,
        // 7 in a list of two, adds the line, here at 2.
        list.UpdateTokenData(QString("/missing"), "FileSize", 5);
        QCOMPARE(list.Count(), 2);
        QCOMPARE(list.Update(7, "/z|"), 2);
    }

    void addTokensFormsDifferInTheClosingSeparator()
    {
        TStrList list;
        list.TokenSplitChar = u'|';
        list.AddTokens({"a", "b"});
        list.AddTokenValues({"a", "b"});
        // Replaces the whole line and, like AddTokens, closes it with a separator.
        list.SetTokens(1, {"x", "y"});
        QCOMPARE(list.Lines(), QStringList({"a|b|", "x|y|"}));
    }

    // Delete and Clear do not set the flag. Sort does, even here where the list is already empty,
    // and so does setting the token names.
    void modifiedFlagRules()
    {
        TStrList list;
        list.Add("x");
        list.ResetModified();
        list.Delete(0);
        list.Clear();
        QVERIFY(!list.IsModified());
        list.Sort();
        QVERIFY(list.IsModified());
        list.ResetModified();
        list.SetTokenNames({"a"});
        QVERIFY(list.IsModified());
    }

    // Assign takes the lines, the names, the sorted state and CaseSensitive. AssignConfig takes
    // the separator and the sort function, but neither CaseSensitive nor the sorted state; it
    // keeps the lines of its own list and marks it as modified.
    void assignCopiesLinesAndSettingsAssignConfigOnlySettings()
    {
        TStrList source = historyList();
        source.Add("/b|");
        source.Add("/a|");
        source.Sort();
        source.CaseSensitive = true;

        TStrList copy;
        copy.Assign(source);
        QCOMPARE(copy.Lines(), source.Lines());
        QVERIFY(copy.Sorted());
        QVERIFY(copy.CaseSensitive);
        QCOMPARE(copy.TokenNames(), source.TokenNames());

        TStrList config;
        config.Add("keep");
        config.ResetModified();
        config.AssignConfig(source);
        QCOMPARE(config.Lines(), QStringList({"keep"}));
        QVERIFY(!config.Sorted());
        QVERIFY(!config.CaseSensitive);
        QCOMPARE(config.TokenSplitChar, QChar(u'|'));
        QVERIFY(config.CustomSortProc == &TStrList::TokenSortCompare);
        QVERIFY(config.IsModified());
    }

    // An empty list still writes the two-byte mark. Each line, the empty one included, ends in CR
    // LF, and saving does not reset the modified flag.
    void savesUtf16WithMarkAndCrLfAfterEveryLine()
    {
        TestFolder dir;
        TStrList list;
        const QString path = dir.file("list.txt");
        list.SaveToFile(path);
        QCOMPARE(readBytes(path), QByteArray("\xFF\xFE", 2));

        list.Add("a|Ä€");
        list.Add("");
        list.SaveToFile(path);
        QCOMPARE(readBytes(path),
                 QByteArray("\xFF\xFE", 2) + utf16(QStringLiteral(u"a|Ä€\r\n\r\n")));
        QVERIFY(list.IsModified());
    }

    // CR, LF and CR LF each end one line, so LF CR is two ends with an empty line between them. A
    // line end opens no new line: the first row has three ends and three lines. Without a mark the
    // first character already belongs to the text.
    void loadsLinesSplitAtEveryLineEnd_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QStringList>("lines");
        const QByteArray mark("\xFF\xFE", 2);
        QTest::newRow("mixed line ends")
            << mark + utf16("x\ry\nz\r\n") << QStringList{"x", "y", "z"};
        QTest::newRow("LF CR makes an empty line")
            << mark + utf16("x\n\ry") << QStringList{"x", "", "y"};
        QTest::newRow("no mark") << utf16("a|b\r\nc|") << QStringList{"a|b", "c|"};
        QTest::newRow("text after the last line end")
            << mark + utf16("a\r\nb") << QStringList{"a", "b"};
        QTest::newRow("odd trailing byte is lost")
            << mark + utf16("ab") + "\x41" << QStringList{"ab"};
        QTest::newRow("only a mark") << mark << QStringList{};
        QTest::newRow("blank lines kept") << mark + utf16("\r\n\r\n") << QStringList{"", ""};
    }
    void loadsLinesSplitAtEveryLineEnd()
    {
        QFETCH(QByteArray, bytes);
        TestFolder dir;
        const QString path = dir.write("list.txt", bytes);
        TStrList list;
        // Shows that loading replaces the contents and does not append to them.
        list.Add("old");
        list.LoadFromFile(path);
        QFETCH(QStringList, lines);
        QCOMPARE(list.Lines(), lines);
        QVERIFY(list.IsModified());
    }

    // A missing file is no error, and loading nothing does not set the modified flag.
    void loadingMissingOrEmptyFileLeavesListEmptyAndUnmodified()
    {
        TestFolder dir;
        TStrList list;
        list.LoadFromFile(dir.file("missing.txt"));
        QVERIFY(list.IsEmpty());
        list.LoadFromFile(dir.write("empty.txt", {}));
        QVERIFY(list.IsEmpty());
        QVERIFY(!list.IsModified());
    }

    // Sorting by File swaps the two records, so the one without the closing separator ends up at
    // 0. Its fifth token is found all the same.
    void loadsRecordsWithAndWithoutClosingSeparatorAlike()
    {
        TestFolder dir;
        const QString path =
            dir.write("Hist-0001.txt", utf16File({"/b.txt|2013-09-23|/t/|20|2013-09-20 10:11:12|",
                                                  "/a.txt|2013-09-22|/t/|10|2013-09-20 10:11:13"}));
        TStrList list = historyList();
        list.LoadFromFile(path);
        list.Sort();
        QCOMPARE(list.GetTokenStr(0, "FileDate"), QString("2013-09-20 10:11:13"));
        QCOMPARE(list.GetTokenStr(1, "FileDate"), QString("2013-09-20 10:11:12"));
    }

    void loadsLinesThatCrossReadSlices()
    {
        // Lines longer than one read slice (the second as long as a data line may be), and a
        // CR LF pair split between two slices.
        TestFolder dir;
        // The y added below brings the second line to exactly MaxDataLineLength characters. If a
        // split CR LF counted as two line ends, an empty line would raise the count to 4.
        const QString longLine(MaxDataLineLength - 1, u'x');
        QByteArray bytes =
            QByteArray("\xFF\xFE", 2) + utf16(longLine + "\r\n" + longLine + "y\r\nz");
        TStrList list;
        list.LoadFromFile(dir.write("big.txt", bytes));
        QCOMPARE(list.Count(), 3);
        QCOMPARE(list[0], longLine);
        QCOMPARE(list[1], longLine + "y");
        QCOMPARE(list[2], QString("z"));
    }

    // The callback answers true at its first call (1 < 2) and false at its second, and is not
    // asked again. What was read until then is dropped, and the same list can be loaded
    // afterwards.
    void aLoadAskedToStopLeavesTheListEmpty()
    {
        // Three read slices; the load is stopped after the second.
        TestFolder dir;
        const QString line(1024 * 1024 - 1, u'x');
        const QString path =
            dir.write("big.txt", utf16File({line, line, line, line, line, line}, false));
        TStrList list;
        int asked = 0;
        QVERIFY(!list.LoadFromFile(path, [&] { return ++asked < 2; }));
        QCOMPARE(asked, 2);
        QVERIFY(list.IsEmpty());
        QVERIFY(list.LoadFromFile(path, [] { return true; }));
        QCOMPARE(list.Count(), 6);
    }

    // Unlike a missing file, a path that exists but cannot be read raises FileError, and the old
    // line is gone by then.
    void unreadableFileRaisesAndLeavesTheListEmpty()
    {
        TestFolder dir;
        TStrList list;
        list.Add("old");
        // A folder exists but cannot be read as a file, also for root.
        QVERIFY_THROWS_EXCEPTION(FileError, list.LoadFromFile(dir.makeFolder("Profile.txt")));
        QVERIFY(list.IsEmpty());
    }

    void failedSaveKeepsThePreviousFile()
    {
        TestFolder dir;
        TStrList list;
        list.Add("first");
        const QString path = dir.file("Profile.txt");
        list.SaveToFile(path);
        // Taken before the list grows, so these bytes hold the first line alone.
        const QByteArray saved = readBytes(path);
        list.Add("second");
        // The folder of the file is replaced by a file: nothing can be created in it.
        QVERIFY_THROWS_EXCEPTION(FileError, list.SaveToFile(path + "/inner.txt"));
        QCOMPARE(readBytes(path), saved);
    }
};

// Runs the tests without an application object. The moc output is included below because a class
// with Q_OBJECT is defined in this .cpp file.
QTEST_APPLESS_MAIN(StrListTest)
#include "tst_strlist.moc"
