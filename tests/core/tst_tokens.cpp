/*
 * Tests the functions that treat a line as tokens divided by a separator: counting, reading,
 * setting, joining, finding and walking them, and comparing text. The rule behind the tables is
 * that a separator closes the token before it, so one at the end of a line starts no further
 * token. Positions count from 1. The writing functions differ in whether they close the line, and
 * the expected texts pin that down.
 */
#include "core/Tokens.h"

#include <QTest>

class TokensTest : public QObject
{
    Q_OBJECT

private slots:
    // a|b and a|b| both have two tokens, and a lone separator closes one empty token.
    void countsTokensByTheTrailingSeparatorRule_data()
    {
        QTest::addColumn<QString>("line");
        QTest::addColumn<int>("count");
        QTest::newRow("empty line") << "" << 0;
        QTest::newRow("one separator") << "|" << 1;
        QTest::newRow("closing separator") << "a|b|" << 2;
        QTest::newRow("no closing separator") << "a|b" << 2;
        QTest::newRow("empty middle token") << "a||b" << 3;
        QTest::newRow("two separators") << "||" << 2;
    }
    void countsTokensByTheTrailingSeparatorRule()
    {
        QFETCH(QString, line);
        QFETCH(int, count);
        QCOMPARE(TokenCount(line, u'|'), count);
    }

    // Reading a position that does not exist gives empty text, 0 and false. The text keeps its
    // blanks, while the number and the flag ignore them.
    void readsTokensAsTextIntegerAndBoolean_data()
    {
        QTest::addColumn<QString>("line");
        QTest::addColumn<int>("n");
        QTest::addColumn<QString>("text");
        QTest::addColumn<qint64>("number");
        QTest::addColumn<bool>("flag");
        QTest::newRow("middle token") << "a|b|c" << 2 << "b" << qint64(0) << false;
        QTest::newRow("beyond the closing separator") << "a|b|" << 3 << "" << qint64(0) << false;
        QTest::newRow("position 0") << "a|b" << 0 << "" << qint64(0) << false;
        QTest::newRow("blanks around a number") << "x| 12 " << 2 << " 12 " << qint64(12) << false;
        QTest::newRow("number with letters") << "12a" << 1 << "12a" << qint64(0) << false;
        QTest::newRow("negative") << "-9223372036854775808|" << 1 << "-9223372036854775808"
                                  << std::numeric_limits<qint64>::min() << false;
        QTest::newRow("overflow reads 0")
            << "9223372036854775808" << 1 << "9223372036854775808" << qint64(0) << false;
        QTest::newRow("blanks around 1 are true") << "| 1 |" << 2 << " 1 " << qint64(1) << true;
        QTest::newRow("True is false") << "True" << 1 << "True" << qint64(0) << false;
        QTest::newRow("-1 is false") << "-1" << 1 << "-1" << qint64(-1) << false;
        // The flag compares the text with 1 and not the number, so 01 reads as 1 but is false.
        QTest::newRow("01 is false") << "01" << 1 << "01" << qint64(1) << false;
    }
    void readsTokensAsTextIntegerAndBoolean()
    {
        QFETCH(QString, line);
        QFETCH(int, n);
        QFETCH(QString, text);
        QFETCH(qint64, number);
        QFETCH(bool, flag);
        QCOMPARE(GetToken(line, n, u'|'), text);
        QCOMPARE(GetTokenInt(line, n, u'|'), number);
        QCOMPARE(GetTokenBool(line, n, u'|'), flag);
    }

    // Missing tokens before the position are filled in as empty, and a token added at the end gets
    // no closing separator. A closing separator already there serves as the one before the next
    // token: a|b| with position 3 gives a|b|v.
    void setsTokensPaddingWithEmptyOnes_data()
    {
        QTest::addColumn<QString>("line");
        QTest::addColumn<int>("n");
        QTest::addColumn<QString>("result");
        QTest::newRow("pads missing tokens") << "a|b" << 4 << "a|b||v";
        QTest::newRow("replaces in place") << "a|b|c" << 2 << "a|v|c";
        QTest::newRow("keeps the closing separator") << "a|b|" << 2 << "a|v|";
        QTest::newRow("empty line, first token") << "" << 1 << "v";
        QTest::newRow("empty line, third token") << "" << 3 << "||v";
        QTest::newRow("after a closing separator") << "a|b|" << 3 << "a|b|v";
        QTest::newRow("position 0 appends") << "a|b" << 0 << "a|b|v";
        // The line has eight tokens, so the ninth is filled in as empty and v becomes the tenth.
        QTest::newRow("profile statistics after the creation line")
            << "0|Photos||3|0||2|0|" << 10 << "0|Photos||3|0||2|0||v";
    }
    void setsTokensPaddingWithEmptyOnes()
    {
        QFETCH(QString, line);
        QFETCH(int, n);
        QFETCH(QString, result);
        QCOMPARE(SetToken(line, n, "v", u'|'), result);
    }

    // AppendToken first supplies a missing separator and then closes the line, but on an empty
    // line it gives the bare token. JoinTokens closes its line, JoinTokenValues does not.
    void appendsAndJoinsTokens()
    {
        QCOMPARE(AppendToken("a|b", "v", u'|'), QString("a|b|v|"));
        QCOMPARE(AppendToken("a|b|", "v", u'|'), QString("a|b|v|"));
        QCOMPARE(AppendToken("", "v", u'|'), QString("v"));
        QCOMPARE(JoinTokens({"a", "b"}, u'|'), QString("a|b|"));
        QCOMPARE(JoinTokenValues({"a", "b"}, u'|'), QString("a|b"));
        // The last separator stands before the empty fifth value and closes nothing extra; false
        // is written as 0.
        QCOMPARE(JoinTokenValues({false, "Photos", qint64(3), 2, ""}, u'|'),
                 QString("0|Photos|3|2|"));
    }

    // 0 means not found, also for an empty name. The last argument, when true, makes case count,
    // so backupdate no longer finds BackupDate.
    void findsTokenPositionsIgnoringAsciiCaseOnly()
    {
        QCOMPARE(TokenIndex(u"File|BackupDate|TargetDir|", u"targetdir", u'|'), 3);
        QCOMPARE(TokenIndex(u"File|BackupDate|", u"backupdate", u'|', true), 0);
        QCOMPARE(TokenIndex(u"File|", u"", u'|'), 0);
        QCOMPARE(TokenIndex(u"Ä|", u"ä", u'|'), 0);
    }

    // pos has to start at 0 and is carried from call to call. The closing separator yields no
    // fourth token, and the call that returns false also empties token.
    void walksTokensOneByOne()
    {
        int pos = 0;
        QString token;
        QStringList seen;
        while (NextToken(u"a||b|", u'|', pos, token))
            seen << token;
        QCOMPARE(seen, QStringList({"a", "", "b"}));
        QVERIFY(token.isEmpty());
    }

    // The expected numbers are signs only. In the last row '\' (0x5C) meets 'B' (0x42), so the
    // shorter folder orders after the longer one with and without folding.
    void comparesFoldingOnlyAsciiLetters_data()
    {
        QTest::addColumn<QString>("a");
        QTest::addColumn<QString>("b");
        QTest::addColumn<int>("folded");
        QTest::addColumn<int>("ordinal");
        QTest::newRow("letters fold") << "abc"
                                      << "ABC" << 0 << 1;
        QTest::newRow("umlauts do not") << "ä"
                                        << "Ä" << 1 << 1;
        QTest::newRow("prefix orders first") << "ab"
                                             << "abc" << -1 << -1;
        // Folded to upper case, '_' (0x5F) orders after the letters but before lower-case ones.
        QTest::newRow("underscore after letters") << "_"
                                                  << "a" << 1 << -1;
        QTest::newRow("backslash after letters") << "C:\\A\\"
                                                 << "C:\\AB\\" << 1 << 1;
    }
    void comparesFoldingOnlyAsciiLetters()
    {
        QFETCH(QString, a);
        QFETCH(QString, b);
        QFETCH(int, folded);
        QFETCH(int, ordinal);
        // qBound cuts the result to -1, 0 or 1, because only its sign matters.
        QCOMPARE(qBound(-1, CompareAsciiFolded(a, b), 1), folded);
        QCOMPARE(qBound(-1, CompareOrdinal(a, b), 1), ordinal);
    }
};

QTEST_APPLESS_MAIN(TokensTest)
#include "tst_tokens.moc"
