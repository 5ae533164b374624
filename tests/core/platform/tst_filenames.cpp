/*
 * Takes file names as raw bytes to text and back, to the form shown to the user, and through a
 * URL. Bytes that are not valid UTF-8 must survive the round trip and be shown as \xNN.
 */
#include "core/platform/FileNames.h"

#include <QTest>

class TestFileNames : public QObject
{
    Q_OBJECT

private slots:
    void everyNameRoundTripsAndReadsPlainly_data();
    void everyNameRoundTripsAndReadsPlainly();
};

void TestFileNames::everyNameRoundTripsAndReadsPlainly_data()
{
    QTest::addColumn<QByteArray>("name");
    QTest::addColumn<QString>("shown");

    QTest::newRow("ASCII") << QByteArray("notes.txt") << "notes.txt";
    QTest::newRow("valid UTF-8") << QByteArray("caf\xC3\xA9.txt") << QString::fromUtf8("café.txt");
    QTest::newRow("Latin-1 byte") << QByteArray("caf\xE9.txt") << "caf\\xE9.txt";
    // The first byte announces three bytes, but a dot follows the second, so both are shown as
    // escapes.
    QTest::newRow("truncated sequence") << QByteArray("\xE2\x82.txt") << "\\xE2\\x82.txt";
    QTest::newRow("lone continuation byte") << QByteArray("a\x80") << "a\\x80";
    QTest::newRow("overlong slash") << QByteArray("\xC0\xAF") << "\\xC0\\xAF";
    // These bytes would decode to U+D800, which UTF-8 does not allow.
    QTest::newRow("encoded surrogate") << QByteArray("\xED\xA0\x80") << "\\xED\\xA0\\x80";
    // Decoded, this would be U+110000, one past the last code point.
    QTest::newRow("beyond U+10FFFF") << QByteArray("\xF4\x90\x80\x80") << "\\xF4\\x90\\x80\\x80";
    QTest::newRow("four-byte character, then a stray byte")
        << QByteArray("\xF0\x9F\x98\x80\xFF") << QString::fromUtf8("\xF0\x9F\x98\x80") + "\\xFF";
    // The mark is part of the name and must not be dropped as it might be at the start of a text
    // file.
    QTest::newRow("byte-order mark")
        << QByteArray("\xEF\xBB\xBFname") << QString(QChar(0xFEFF)) + "name";
}

void TestFileNames::everyNameRoundTripsAndReadsPlainly()
{
    QFETCH(QByteArray, name);
    QFETCH(QString, shown);

    const QString text = FileNameToText(name);

    QCOMPARE(TextToFileName(text), name);
    QCOMPARE(DisplayFileName(text), shown);
    QCOMPARE(UrlToFileName(FileNameToUrl("/x/" + text)), "/x/" + text);
}

QTEST_APPLESS_MAIN(TestFileNames)
#include "tst_filenames.moc"
