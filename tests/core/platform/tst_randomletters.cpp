/*
 * Checks the length and the letters of random strings, and that zero letters give an empty one.
 */
#include "core/platform/RandomLetters.h"

#include <QtTest>

class TestRandomLetters : public QObject
{
    Q_OBJECT
private slots:
    void randomLettersAreUppercaseAtoZ();
};

void TestRandomLetters::randomLettersAreUppercaseAtoZ()
{
    QCOMPARE(RandomLetters(0), QString());
    const QString letters = RandomLetters(64);
    QCOMPARE(letters.size(), 64);
    for (QChar c : letters)
        QVERIFY2(c >= u'A' && c <= u'Z', qPrintable(letters));
    // Two equal strings of 64 letters are possible in theory, but the chance is 1 in 26 to the
    // power of 64.
    QVERIFY(RandomLetters(64) != letters);
}

QTEST_APPLESS_MAIN(TestRandomLetters)
#include "tst_randomletters.moc"
