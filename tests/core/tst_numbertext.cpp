/*
 * Checks the texts for numbers, sizes and durations, and the separators they are written with. The
 * functions take their separators from an argument or, without one, from settings shared by the
 * whole process. These are set to the defaults before the first test, and the one test that
 * changes them puts them back. The tables concentrate on the values where a text changes its
 * shape: a new digit group, the next unit, an extra field, a negative number.
 */
#include "core/NumberText.h"

#include <QTest>

namespace
{

// The two separators are swapped compared with the defaults, so a function that mixed them up or
// ignored the argument would give a visibly different text.
TFormatSettings germanSeparators()
{
    TFormatSettings fs;
    fs.DecimalSeparator = ",";
    fs.ThousandSeparator = ".";
    return fs;
}

// The type is qint64 from the first constant on, so the products stay in 64 bits; TB would not fit
// in a 32-bit int.
constexpr qint64 KB = 1024;
constexpr qint64 MB = KB * 1024;
constexpr qint64 GB = MB * 1024;
constexpr qint64 TB = GB * 1024;

} // namespace

class TestNumberText : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void numberText_data();
    void numberText();
    void sizeText_data();
    void sizeText();
    void kbText_data();
    void kbText();
    void separatorsFollowTheFormatSettings();
    void durationText_data();
    void durationText();
    void formatSettingsFromLocale_data();
    void formatSettingsFromLocale();
};

void TestNumberText::initTestCase()
{
    SetFormatSettings(TFormatSettings());
}

void TestNumberText::numberText_data()
{
    QTest::addColumn<qint64>("value");
    QTest::addColumn<QString>("expected");
    QTest::newRow("zero") << qint64(0) << "0";
    QTest::newRow("three digits") << qint64(999) << "999";
    QTest::newRow("four digits") << qint64(1000) << "1,000";
    QTest::newRow("negative") << qint64(-1234567) << "-1,234,567";
    // The sign must not count as a digit: with three digits there is no group to split off, so
    // "-,123" would be wrong.
    QTest::newRow("negative three digits") << qint64(-123) << "-123";
    // The positive counterpart of this value does not fit in a qint64, so it cannot be formatted
    // by negating it first.
    QTest::newRow("lowest") << std::numeric_limits<qint64>::min() << "-9,223,372,036,854,775,808";
}

void TestNumberText::numberText()
{
    QFETCH(qint64, value);
    QFETCH(QString, expected);
    QCOMPARE(NumberText(value), expected);
}

void TestNumberText::sizeText_data()
{
    QTest::addColumn<qint64>("bytes");
    QTest::addColumn<QString>("expected");
    QTest::newRow("zero") << qint64(0) << "0 Bytes";
    QTest::newRow("largest byte count") << qint64(1023) << "1,023 Bytes";
    QTest::newRow("one kilobyte") << KB << "1 KB";
    // At most two decimals are shown and trailing zeros are dropped: 1536 / 1024 is 1.5, 1034 /
    // 1024 = 1.0098 gives 1.01, and 1029 / 1024 = 1.0049 gives 1.00, written as 1.
    QTest::newRow("one decimal") << qint64(1536) << "1.5 KB";
    QTest::newRow("two decimals") << qint64(1034) << "1.01 KB";
    QTest::newRow("rounded to no decimals") << qint64(1029) << "1 KB";
    QTest::newRow("rounded up") << qint64(1151) << "1.12 KB";
    QTest::newRow("megabyte") << MB << "1 MB";
    // The multiplication has to come first: GB * 3 / 2 is one and a half gigabytes, whereas 3 / 2
    // in whole numbers would be 1.
    QTest::newRow("gigabytes") << GB * 3 / 2 << "1.5 GB";
    QTest::newRow("terabytes") << TB * 5 / 4 << "1.25 TB";
    // TB is the largest unit, so the number keeps growing and gets group separators instead of
    // moving to another unit.
    QTest::newRow("stays in terabytes") << TB * 1024 << "1,024 TB";
    QTest::newRow("highest") << std::numeric_limits<qint64>::max() << "8,388,608 TB";
    // Negative sizes are not scaled: -2048 stays in bytes rather than becoming -2 KB.
    QTest::newRow("negative") << qint64(-2048) << "-2,048 Bytes";
}

void TestNumberText::sizeText()
{
    QFETCH(qint64, bytes);
    QFETCH(QString, expected);
    QCOMPARE(SizeText(bytes), expected);
}

// Kilobytes are rounded up, so a file with any content shows at least 1 KB: 1 byte gives 1 and
// 1025 bytes give 2. Zero and negative sizes both give 0, unlike SizeText, which keeps the sign.
void TestNumberText::kbText_data()
{
    QTest::addColumn<qint64>("bytes");
    QTest::addColumn<QString>("expected");
    QTest::newRow("zero") << qint64(0) << "0 KB";
    QTest::newRow("negative") << qint64(-5) << "0 KB";
    QTest::newRow("one byte") << qint64(1) << "1 KB";
    QTest::newRow("one kilobyte") << KB << "1 KB";
    QTest::newRow("one byte more") << KB + 1 << "2 KB";
    QTest::newRow("grouped") << MB << "1,024 KB";
}

void TestNumberText::kbText()
{
    QFETCH(qint64, bytes);
    QFETCH(QString, expected);
    QCOMPARE(KBText(bytes), expected);
}

void TestNumberText::separatorsFollowTheFormatSettings()
{
    const TFormatSettings fs = germanSeparators();
    QCOMPARE(NumberText(-1234567, fs), QString("-1.234.567"));
    QCOMPARE(SizeText(1536, fs), QString("1,5 KB"));
    QCOMPARE(SizeText(TB * 1500, fs), QString("1.500 TB"));
    QCOMPARE(KBText(MB, fs), QString("1.024 KB"));

    // From here the same call without an argument must follow the new settings at once, and must
    // return to "." after the reset, so the separators may not be remembered between calls.
    SetFormatSettings(fs);
    QCOMPARE(SizeText(1536), QString("1,5 KB"));
    SetFormatSettings(TFormatSettings());
    QCOMPARE(SizeText(1536), QString("1.5 KB"));
}

// The leading field has no padding and the ones after it have two digits, with a single "s" at the
// end: 7384 = 2 * 3600 + 3 * 60 + 4 gives 2:03:04s. Zero minutes stay once there are hours, as in
// 1:00:05s. Hours do not turn into days, and negative durations count as zero.
void TestNumberText::durationText_data()
{
    QTest::addColumn<qint64>("seconds");
    QTest::addColumn<QString>("expected");
    QTest::newRow("zero") << qint64(0) << "0s";
    QTest::newRow("seconds") << qint64(5) << "5s";
    QTest::newRow("largest seconds") << qint64(59) << "59s";
    QTest::newRow("one minute") << qint64(60) << "1:00s";
    QTest::newRow("minutes and seconds") << qint64(65) << "1:05s";
    QTest::newRow("largest minutes") << qint64(3599) << "59:59s";
    QTest::newRow("one hour") << qint64(3600) << "1:00:00s";
    QTest::newRow("hour and seconds") << qint64(3605) << "1:00:05s";
    QTest::newRow("hours minutes seconds") << qint64(7384) << "2:03:04s";
    QTest::newRow("many hours") << qint64(100 * 3600) << "100:00:00s";
    QTest::newRow("negative") << qint64(-3) << "0s";
}

void TestNumberText::durationText()
{
    QFETCH(qint64, seconds);
    QFETCH(QString, expected);
    QCOMPARE(DurationText(seconds), expected);
}

void TestNumberText::formatSettingsFromLocale_data()
{
    QTest::addColumn<QString>("locale");
    QTest::addColumn<QString>("decimal");
    QTest::addColumn<QString>("thousand");
    QTest::addColumn<QString>("time");
    QTest::newRow("C") << "C"
                       << "."
                       << ","
                       << ":";
    QTest::newRow("German") << "de_DE"
                            << ","
                            << "."
                            << ":";
    // The group separator is a no-break space, not an ordinary one, and the time is written with
    // "." where the other two rows have ":".
    QTest::newRow("Finnish") << "fi_FI"
                             << "," << QStringLiteral("\u00A0") << ".";
}

void TestNumberText::formatSettingsFromLocale()
{
    QFETCH(QString, locale);
    QFETCH(QString, decimal);
    QFETCH(QString, thousand);
    QFETCH(QString, time);
    const TFormatSettings fs = TFormatSettings::FromLocale(QLocale(locale));
    QCOMPARE(fs.DecimalSeparator, decimal);
    QCOMPARE(fs.ThousandSeparator, thousand);
    QCOMPARE(fs.TimeSeparator, time);
}

QTEST_APPLESS_MAIN(TestNumberText)
#include "tst_numbertext.moc"
