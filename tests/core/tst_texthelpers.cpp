/*
 * Tests the free text functions: reading whole numbers, padding, searching without case,
 * shortening and splitting paths, removing characters, and converting between text and UTF-16
 * bytes. Apart from one plain test they come in pairs: the _data slot declares columns and adds
 * rows, and the slot of the same name runs once per row and fetches the values by column name.
 * Names and types of the columns must therefore agree between the two. The tests share no state,
 * so a row can be added without touching another test.
 */
#include "core/TextHelpers.h"

#include <QTest>

class TestTextHelpers : public QObject
{
    Q_OBJECT

private slots:
    void textToInt64_data();
    void textToInt64();
    void padding_data();
    void padding();
    void posText_data();
    void posText();
    void shortenPath_data();
    void shortenPath();
    void cutFirstFolder_data();
    void cutFirstFolder();
    void pathParts_data();
    void pathParts();
    void lastFolderName_data();
    void lastFolderName();
    void removeChars_data();
    void removeChars();
    void endsWithChar_data();
    void endsWithChar();
    void slashToUnderscoreMakesOneFolderName();
    void bytesToText_data();
    void bytesToText();
};

// Where the default should come back it is 7, a number none of those texts could give. Elsewhere
// it is 0 and differs from the expected value, so a wrong fallback shows.
void TestTextHelpers::textToInt64_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<qint64>("defaultValue");
    QTest::addColumn<qint64>("expected");
    QTest::newRow("blanks around") << " 42 " << qint64(0) << qint64(42);
    QTest::newRow("tab and line break around") << "\t42\r\n" << qint64(0) << qint64(42);
    // A blank inside makes the whole text invalid: neither 4 nor 42 comes back.
    QTest::newRow("blank inside") << "4 2" << qint64(7) << qint64(7);
    QTest::newRow("empty") << "" << qint64(7) << qint64(7);
    QTest::newRow("signs") << "-17" << qint64(0) << qint64(-17);
    QTest::newRow("plus sign") << "+17" << qint64(0) << qint64(17);
    QTest::newRow("sign alone") << "-" << qint64(7) << qint64(7);
    QTest::newRow("hexadecimal") << "0x10" << qint64(7) << qint64(7);
    // The lowest value has no positive counterpart in 64 bits, so collecting the digits as a
    // positive qint64 and negating it at the end would overflow.
    QTest::newRow("lowest") << "-9223372036854775808" << qint64(0)
                            << std::numeric_limits<qint64>::min();
    QTest::newRow("highest") << "9223372036854775807" << qint64(0)
                             << std::numeric_limits<qint64>::max();
    // One above the highest value gives the default instead of wrapping round to the lowest.
    QTest::newRow("overflow") << "9223372036854775808" << qint64(7) << qint64(7);
}

void TestTextHelpers::textToInt64()
{
    QFETCH(QString, text);
    QFETCH(qint64, defaultValue);
    QFETCH(qint64, expected);
    QCOMPARE(TextToInt64(text, defaultValue), expected);
}

// Fill characters go to the left until the width is reached: 7 at width 4 takes three of them. The
// width is a minimum, so longer text is not cut, and a negative width changes nothing.
void TestTextHelpers::padding_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("width");
    QTest::addColumn<QString>("zeroPadded");
    QTest::addColumn<QString>("starPadded");
    QTest::newRow("short") << "7" << 4 << "0007"
                           << "***7";
    QTest::newRow("empty") << "" << 2 << "00"
                           << "**";
    QTest::newRow("exactly wide enough") << "1234" << 4 << "1234"
                                         << "1234";
    QTest::newRow("longer than the width") << "12345" << 4 << "12345"
                                           << "12345";
    QTest::newRow("negative width") << "12" << -1 << "12"
                                    << "12";
}

// Both functions run on the same row, so its two expected texts may differ in the fill character
// alone.
void TestTextHelpers::padding()
{
    QFETCH(QString, text);
    QFETCH(int, width);
    QFETCH(QString, zeroPadded);
    QFETCH(QString, starPadded);
    QCOMPARE(ZeroPad(text, width), zeroPadded);
    QCOMPARE(PadLeft(text, width, u'*'), starPadded);
}

// Positions count from 1, and 0 means not found. The offset is the lowest position at which a
// match may begin, but the result counts from the start of the text: b in abab from offset 3 is at
// 4.
void TestTextHelpers::posText_data()
{
    QTest::addColumn<QString>("sub");
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("offset");
    QTest::addColumn<int>("expected");
    QTest::newRow("other case") << "ab"
                                << "xxAB" << 1 << 3;
    QTest::newRow("offset past the match") << "ab"
                                           << "xxAB" << 4 << 0;
    QTest::newRow("offset at the match") << "ab"
                                         << "xxAB" << 3 << 3;
    // An offset below 1 is taken as 1.
    QTest::newRow("offset below 1") << "ab"
                                    << "abab" << -5 << 1;
    QTest::newRow("second occurrence") << "b"
                                       << "abab" << 3 << 4;
    // Empty text is never found, whereas QString::indexOf would report a match at the start.
    QTest::newRow("empty sub") << ""
                               << "abc" << 1 << 0;
    QTest::newRow("sub longer than text") << "abcd"
                                          << "abc" << 1 << 0;
    QTest::newRow("offset beyond the text") << "a"
                                            << "abc" << 9 << 0;
    // é (0xE9) and É (0xC9) differ in the bit 0x20 just as a and A do, and so do 1 (0x31) and !
    // (0x21) in the next row. Folding by that bit alone would wrongly match both pairs.
    QTest::newRow("only a..z fold") << QStringLiteral("é") << QStringLiteral("É") << 1 << 0;
    QTest::newRow("digits do not fold") << "1"
                                        << "!" << 1 << 0;
    // The a at 1 is followed by X, so the search has to go on and accept the A at 3. The first
    // character must be looked for in both cases, and a failed candidate must not end the search.
    QTest::newRow("first letter in both cases, match at the second") << "ab"
                                                                     << "aXAb" << 1 << 3;
    QTest::newRow("first character not a letter") << "/b"
                                                  << "a/c/B" << 1 << 4;
    QTest::newRow("match at the very end") << "Z"
                                           << "abz" << 1 << 3;
    // The a at 3 is the last character and leaves no room for b, so the comparison must not run
    // past the end.
    QTest::newRow("first character found only too late") << "ab"
                                                         << "xxa" << 1 << 0;
}

void TestTextHelpers::posText()
{
    QFETCH(QString, sub);
    QFETCH(QString, text);
    QFETCH(int, offset);
    QFETCH(int, expected);
    QCOMPARE(PosText(sub, text, offset), expected);
}

// The whole path has 32 characters; the shorter forms have 30, 23, 13, 12 and 8 as the folders,
// the root and the dots go. The first form that fits is returned: at limit 25 the one with 30 is
// too long, so the one with 23 is used.
void TestTextHelpers::shortenPath_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<int>("maxLen");
    QTest::addColumn<QString>("expected");
    const QString path = "/Users/Public/Documents/file.txt";
    QTest::newRow("short enough") << path << 32 << path;
    QTest::newRow("first folder cut") << path << 31 << "/.../Public/Documents/file.txt";
    QTest::newRow("second folder cut") << path << 25 << "/.../Documents/file.txt";
    QTest::newRow("all folders cut") << path << 20 << "/.../file.txt";
    QTest::newRow("root dropped") << path << 12 << ".../file.txt";
    QTest::newRow("name alone") << path << 10 << "file.txt";
    // The name is kept whole even when it exceeds the limit, here 8 characters against 3.
    QTest::newRow("name longer than the limit") << path << 3 << "file.txt";
    QTest::newRow("no folder") << "file.txt" << 3 << "file.txt";
    QTest::newRow("file in the root") << "/file.txt" << 5 << "file.txt";
    // Nothing follows the closing slash, so the last folder stays. /.../user/photos/ with 17
    // characters is still over 14, and the next form has 12.
    QTest::newRow("folder path") << "/home/user/photos/" << 14 << "/.../photos/";
}

void TestTextHelpers::shortenPath()
{
    QFETCH(QString, path);
    QFETCH(int, maxLen);
    QFETCH(QString, expected);
    QCOMPARE(ShortenPath(path, maxLen), expected);
}

// Each call takes one folder away and leaves three dots in its place; dots from an earlier cut go
// together with the next folder. Repeated calls come to an end, since a/ gives .../ and that gives
// empty text.
void TestTextHelpers::cutFirstFolder_data()
{
    QTest::addColumn<QString>("dir");
    QTest::addColumn<QString>("expected");
    QTest::newRow("root alone") << "/"
                                << "";
    QTest::newRow("rooted") << "/a/b/"
                            << "/.../b/";
    QTest::newRow("rooted, already cut") << "/.../b/c/"
                                         << "/.../c/";
    QTest::newRow("relative") << "a/b/"
                              << ".../b/";
    QTest::newRow("last folder") << "a/"
                                 << ".../";
    QTest::newRow("nothing left to cut") << ".../"
                                         << "";
    // A leading dot does not make a folder the mark of an earlier cut. In the next row .ab is also
    // as long as the three dots, so neither the first character nor the length is enough to tell
    // them apart.
    QTest::newRow("hidden folder") << ".config/app/"
                                   << ".../app/";
    QTest::newRow("short hidden folder") << ".ab/cd/ef/"
                                         << ".../cd/ef/";
}

void TestTextHelpers::cutFirstFolder()
{
    QFETCH(QString, dir);
    QFETCH(QString, expected);
    // Changes its argument. dir is the local copy made by QFETCH, so the table keeps its own
    // value.
    CutFirstFolder(dir);
    QCOMPARE(dir, expected);
}

// Folder and name joined give the path again in each row, because the folder keeps its closing
// slash. The extension keeps its dot, starts at the last one and is looked for in the name alone,
// so the dot in /a.d/ does not count.
void TestTextHelpers::pathParts_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("folder");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("extension");
    QTest::newRow("file") << "/a/b.txt"
                          << "/a/"
                          << "b.txt"
                          << ".txt";
    QTest::newRow("last dot counts") << "/a/b.tar.gz"
                                     << "/a/"
                                     << "b.tar.gz"
                                     << ".gz";
    QTest::newRow("dot in a folder only") << "/a.d/readme"
                                          << "/a.d/"
                                          << "readme"
                                          << "";
    // The only dot is the first character, so the whole name counts as the extension.
    QTest::newRow("hidden name") << "/home/.bashrc"
                                 << "/home/"
                                 << ".bashrc"
                                 << ".bashrc";
    QTest::newRow("folder") << "/a/b/"
                            << "/a/b/"
                            << ""
                            << "";
    QTest::newRow("bare name") << "b.txt"
                               << ""
                               << "b.txt"
                               << ".txt";
}

void TestTextHelpers::pathParts()
{
    QFETCH(QString, path);
    QFETCH(QString, folder);
    QFETCH(QString, name);
    QFETCH(QString, extension);
    QCOMPARE(FolderPart(path), folder);
    QCOMPARE(NamePart(path), name);
    QCOMPARE(ExtensionPart(path), extension);
}

// The result depends on the text alone: the last part counts as a folder with or without a closing
// slash. Only the slash separates, so a:b and C: stay whole.
void TestTextHelpers::lastFolderName_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("expected");
    QTest::newRow("trailing slash") << "/Photos/2012/"
                                    << "2012";
    QTest::newRow("no trailing slash") << "/Photos/2012"
                                       << "2012";
    QTest::newRow("root") << "/"
                          << "";
    QTest::newRow("network path") << "//server/share/docs/"
                                  << "docs";
    QTest::newRow("colon is a name character") << "/data/a:b/"
                                               << "a:b";
    QTest::newRow("no slash") << "C:"
                              << "C:";
    QTest::newRow("empty") << ""
                           << "";
}

void TestTextHelpers::lastFolderName()
{
    QFETCH(QString, path);
    QFETCH(QString, expected);
    QCOMPARE(LastFolderName(path), expected);
}

// chars is a set, not a text to look for: _- removes both characters from a-b_c-d, although they
// never stand side by side there. Case counts here, unlike in PosText.
void TestTextHelpers::removeChars_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("chars");
    QTest::addColumn<QString>("expected");
    QTest::newRow("several characters") << "a-b_c-d"
                                        << "_-"
                                        << "abcd";
    QTest::newRow("nothing to remove") << "abc"
                                       << ""
                                       << "abc";
    QTest::newRow("everything removed") << "aaa"
                                        << "a"
                                        << "";
    QTest::newRow("case matters") << "aA"
                                  << "a"
                                  << "A";
}

void TestTextHelpers::removeChars()
{
    QFETCH(QString, text);
    QFETCH(QString, chars);
    QFETCH(QString, expected);
    QCOMPARE(RemoveChars(text, chars), expected);
}

void TestTextHelpers::endsWithChar_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QChar>("ch");
    QTest::addColumn<bool>("expected");
    QTest::newRow("last character") << "/a/" << QChar(u'/') << true;
    QTest::newRow("other character") << "/a" << QChar(u'/') << false;
    // Empty text has no last character to compare, so the answer is false.
    QTest::newRow("empty") << "" << QChar(u'/') << false;
}

void TestTextHelpers::endsWithChar()
{
    QFETCH(QString, text);
    QFETCH(QChar, ch);
    QFETCH(bool, expected);
    QCOMPARE(EndsWithChar(text, ch), expected);
}

// Slashes at either end are replaced too, not trimmed. A backslash stays as it is; the doubled one
// in the literals is a single character.
void TestTextHelpers::slashToUnderscoreMakesOneFolderName()
{
    QCOMPARE(SlashToUnderscore("abc/data"), QString("abc_data"));
    QCOMPARE(SlashToUnderscore("/a\\b/"), QString("_a\\b_"));
}

// Two bytes make one unit, low byte first. Where the bytes contain zeros the size is given, since
// QByteArray would otherwise stop at the first zero. The mark is not removed but comes out as the
// character 0xFEFF.
void TestTextHelpers::bytesToText_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("expected");
    QTest::newRow("byte-order mark") << QByteArray("\xFF\xFE") << QString(QChar(0xFEFF));
    QTest::newRow("two units") << QByteArray("A\0B\0", 4) << "AB";
    QTest::newRow("line end") << QByteArray("A\0\xE9\0\r\0\n\0", 8)
                              << QStringLiteral("A\u00E9\r\n");
    // A last byte without a partner becomes a unit with high byte 0, so 0x42 gives B. In the next
    // row 0xE9 must not be widened as a signed char, which would give 0xFFE9 instead of 0x00E9.
    QTest::newRow("odd last byte") << QByteArray("A\0B", 3) << "AB";
    QTest::newRow("odd high byte") << QByteArray("A\0\xE9", 3) << QStringLiteral("Aé");
    // The units 0xD83D and 0xDE00 are converted one by one and form one character together.
    QTest::newRow("surrogate pair") << QByteArray("\x3D\xD8\x00\xDE", 4) << QStringLiteral("😀");
    QTest::newRow("empty") << QByteArray() << "";
}

void TestTextHelpers::bytesToText()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QString, expected);
    QCOMPARE(BytesToText(bytes), expected);
    // An odd count cannot come back: 3 bytes become 2 units, and those become 4 bytes.
    if (bytes.size() % 2 == 0)
        QCOMPARE(TextToBytes(expected), bytes);
}

QTEST_APPLESS_MAIN(TestTextHelpers)
#include "tst_texthelpers.moc"
