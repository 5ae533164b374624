/*
 * Checks the conversions between dates, file times (milliseconds since 1970 in UTC) and their
 * texts, and the test for whether two times lie close together. The texts hold local time, so the
 * time zone of the process is state the tests share: a test that needs a certain zone sets it
 * first, and UTC is put back afterwards. The format settings are shared too and get their default
 * values once, before the first test. Larger cases come from tables: a function ending in _data
 * fills the rows, and the function it is named after runs once per row.
 */
#include "core/DateText.h"

#include <QTest>
#include <ctime>

namespace
{

// The zone the C library and Qt convert with, changed for one test at a time.
void setZone(const QByteArray &zone)
{
    // Setting the variable comes first, because tzset() reads TZ at the moment it is called;
    // without that second call the C library could go on using the zone it read before.
    qputenv("TZ", zone);
    tzset();
}

// The result is in local time, so toMSecsSinceEpoch() on it applies the zone in force. Leaving out
// the time of day gives exact midnight.
QDateTime local(int y, int mo, int d, int h = 0, int mi = 0, int s = 0, int ms = 0)
{
    return QDateTime(QDate(y, mo, d), QTime(h, mi, s, ms));
}

// Only the time separator differs from the defaults, so a failure in a test using these settings
// points at that one field.
TFormatSettings dotTimeSeparator()
{
    TFormatSettings fs;
    fs.TimeSeparator = ".";
    return fs;
}

} // namespace

class TestDateText : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanup();
    void dateTexts_data();
    void dateTexts();
    void invalidDateGivesEmptyTexts();
    void localeDateTimeText_data();
    void localeDateTimeText();
    void fileTimeTextMatchesDateTimeText_data();
    void fileTimeTextMatchesDateTimeText();
    void timeSeparatorFollowsTheFormatSettings();
    void textToDate_data();
    void textToDate();
    void textToFileTime_data();
    void textToFileTime();
    void textToFileTimeReadsWhatDateTimeTextWrites_data();
    void textToFileTimeReadsWhatDateTimeTextWrites();
    void timesClose_data();
    void timesClose();
    void invalidTimesAreNeverClose();
};

// Calls that pass no settings use the ones set here, which is why the expected texts can count on
// ":" between hours, minutes and seconds.
void TestDateText::initTestCase()
{
    SetFormatSettings(TFormatSettings());
}

// Qt Test calls this after each row, also when a check in the row failed, so a zone set for one
// row cannot reach the next one.
void TestDateText::cleanup()
{
    setZone("UTC");
}

void TestDateText::dateTexts_data()
{
    QTest::addColumn<QDateTime>("value");
    QTest::addColumn<QString>("date");
    QTest::addColumn<QString>("dateTime");
    // The 999 milliseconds are dropped, not rounded: 15:04:05.999 is written as 15:04:05, not
    // 15:04:06.
    QTest::newRow("afternoon") << local(2013, 9, 23, 15, 4, 5, 999) << "2013-09-23"
                               << "2013-09-23 15:04:05";
    QTest::newRow("midnight") << local(2000, 1, 1) << "2000-01-01"
                              << "2000-01-01 00:00:00";
    QTest::newRow("last second of a year") << local(1999, 12, 31, 23, 59, 59) << "1999-12-31"
                                           << "1999-12-31 23:59:59";
    // The year is padded to four digits, 999 becoming 0999, so that texts still sort in order of
    // time.
    QTest::newRow("year below 1000") << local(999, 2, 3) << "0999-02-03"
                                     << "0999-02-03 00:00:00";
    // The value is 12:00 at an offset of 3600 seconds, which is 11:00 in UTC. The expected
    // 11:00:00 therefore needs UTC as the local zone, as cleanup() leaves it.
    QTest::newRow("given in UTC, written in local time")
        << QDateTime(QDate(2013, 9, 23), QTime(12, 0), Qt::OffsetFromUTC, 3600) << "2013-09-23"
        << "2013-09-23 11:00:00";
}

void TestDateText::dateTexts()
{
    QFETCH(QDateTime, value);
    QFETCH(QString, date);
    QFETCH(QString, dateTime);
    QCOMPARE(DateText(value), date);
    QCOMPARE(DateTimeText(value), dateTime);
}

// QString() compares equal to any empty string, so this does not tell a null result from an empty
// one.
void TestDateText::invalidDateGivesEmptyTexts()
{
    QCOMPARE(DateText(QDateTime()), QString());
    QCOMPARE(DateTimeText(QDateTime()), QString());
}

// The locale's short date is expected with a two-digit year, while the time keeps its seconds.
void TestDateText::localeDateTimeText_data()
{
    QTest::addColumn<QString>("locale");
    QTest::addColumn<QDateTime>("value");
    QTest::addColumn<QString>("expected");
    QTest::newRow("United States")
        << "en_US" << local(2013, 9, 20, 15, 4, 5) << "9/20/13 3:04:05 PM";
    QTest::newRow("Germany") << "de_DE" << local(2013, 9, 20, 15, 4, 5) << "20.09.13 15:04:05";
    QTest::newRow("midnight: the date alone") << "en_US" << local(2013, 9, 20) << "9/20/13";
    // The time is left out only at exact midnight, and milliseconds count for that: one
    // millisecond later the full text appears, although 12:00:00 AM does not show the difference.
    QTest::newRow("a moment after midnight")
        << "en_US" << local(2013, 9, 20, 0, 0, 0, 1) << "9/20/13 12:00:00 AM";
    QTest::newRow("invalid") << "en_US" << QDateTime() << "";
}

void TestDateText::localeDateTimeText()
{
    QFETCH(QString, locale);
    QFETCH(QDateTime, value);
    QFETCH(QString, expected);
    QCOMPARE(LocaleDateTimeText(value, QLocale(locale)), expected);
}

void TestDateText::fileTimeTextMatchesDateTimeText_data()
{
    QTest::addColumn<QByteArray>("zone");
    QTest::addColumn<TFileTime>("time");
    QTest::addColumn<QString>("expected");
    // Qt Test checks the type of a cell against its column at run time. A bare literal would
    // arrive as a QString or an int, hence the explicit QByteArray and TFileTime.
    QTest::newRow("epoch") << QByteArray("UTC") << TFileTime(0) << "1970-01-01 00:00:00";
    QTest::newRow("milliseconds are dropped")
        << QByteArray("UTC") << TFileTime(1999) << "1970-01-01 00:00:01";
    // Negative times must round down to the second: -1 ms lies in the second 23:59:59 of the day
    // before, while division that cuts toward zero would give 00:00:00 on January 1st.
    QTest::newRow("before the epoch")
        << QByteArray("UTC") << TFileTime(-1) << "1969-12-31 23:59:59";
    QTest::newRow("summer time") << QByteArray("Europe/Berlin") << TFileTime(1626000000000)
                                 << "2021-07-11 12:40:00";
    QTest::newRow("winter time") << QByteArray("Europe/Berlin") << TFileTime(1610000000000)
                                 << "2021-01-07 07:13:20";
    // This is 00:59:59 UTC, written with an offset of one hour. One second later the offset is two
    // hours, so the next row reads 03:00:00 and no text falls between 02:00 and 03:00.
    QTest::newRow("last second before the clocks go forward")
        << QByteArray("Europe/Berlin") << TFileTime(1616893199000) << "2021-03-28 01:59:59";
    QTest::newRow("first second after the clocks go forward")
        << QByteArray("Europe/Berlin") << TFileTime(1616893200000) << "2021-03-28 03:00:00";
    // The two passes are 3600000 ms apart, 00:30 and 01:30 UTC, yet share one text because the
    // offset drops from two hours to one between them.
    QTest::newRow("repeated hour, first pass")
        << QByteArray("Europe/Berlin") << TFileTime(1635640200000) << "2021-10-31 02:30:00";
    QTest::newRow("repeated hour, second pass")
        << QByteArray("Europe/Berlin") << TFileTime(1635643800000) << "2021-10-31 02:30:00";
    // 22:13:20 UTC plus 5:30 passes midnight, so the date moves on as well as the time.
    QTest::newRow("half-hour zone")
        << QByteArray("Asia/Kolkata") << TFileTime(1700000000000) << "2023-11-15 03:43:20";
    QTest::newRow("far future") << QByteArray("America/New_York") << TFileTime(4102444800000)
                                << "2099-12-31 19:00:00";
}

// Both overloads of DateTimeText must give the same text, so a file time may be written directly
// or by way of a QDateTime. The zone has to be set before either call.
void TestDateText::fileTimeTextMatchesDateTimeText()
{
    QFETCH(QByteArray, zone);
    QFETCH(TFileTime, time);
    QFETCH(QString, expected);
    setZone(zone);
    QCOMPARE(DateTimeText(time), expected);
    QCOMPARE(DateTimeText(QDateTime::fromMSecsSinceEpoch(time)), expected);
}

void TestDateText::timeSeparatorFollowsTheFormatSettings()
{
    const TFormatSettings fs = dotTimeSeparator();
    // 3723000 ms is 3600 + 120 + 3 seconds, thus 01.02.03 in UTC. The dashes of the date are not
    // affected by the setting.
    QCOMPARE(DateTimeText(TFileTime(3723000), fs), QString("1970-01-01 01.02.03"));
    QCOMPARE(DateTimeText(local(1970, 1, 1, 1, 2, 3), fs), QString("1970-01-01 01.02.03"));
    QCOMPARE(TextToFileTime(u"1970-01-01 01.02.03", fs), TFileTime(3723000));
    // Reading accepts ":" besides the separator of the settings. The reverse does not hold: with
    // the default settings, "." is refused.
    QCOMPARE(TextToFileTime(u"1970-01-01 01:02:03", fs), TFileTime(3723000));
    QCOMPARE(TextToFileTime(u"1970-01-01 01.02.03"), std::nullopt);
}

// Reading is more lenient than writing only about leading zeros of month and day. Anything else
// that is not a full year-month-day date yields an invalid QDateTime, including text after the
// date and days the calendar lacks, such as February 29th in 2013.
void TestDateText::textToDate_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QDateTime>("expected");
    QTest::newRow("written form") << "2013-09-23" << local(2013, 9, 23);
    QTest::newRow("single digits") << "2013-9-3" << local(2013, 9, 3);
    QTest::newRow("leap day") << "2012-02-29" << local(2012, 2, 29);
    QTest::newRow("with a time") << "2013-09-23 10:11" << QDateTime();
    QTest::newRow("no such day") << "2013-02-29" << QDateTime();
    QTest::newRow("no such month") << "2013-13-01" << QDateTime();
    QTest::newRow("two-digit year") << "13-09-23" << QDateTime();
    QTest::newRow("other separator") << "2013/09/23" << QDateTime();
    QTest::newRow("day first") << "23-09-2013" << QDateTime();
    QTest::newRow("empty") << "" << QDateTime();
    QTest::newRow("word") << "backup" << QDateTime();
}

void TestDateText::textToDate()
{
    QFETCH(QString, text);
    QFETCH(QDateTime, expected);
    QCOMPARE(TextToDate(text), expected);
}

void TestDateText::textToFileTime_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("valid");
    QTest::addColumn<QDateTime>("expected");
    QTest::newRow("written form") << "2013-05-01 10:20:30" << true << local(2013, 5, 1, 10, 20, 30);
    QTest::newRow("last second of a day")
        << "2013-05-01 23:59:59" << true << local(2013, 5, 1, 23, 59, 59);
    QTest::newRow("date alone") << "2013-05-01" << false << QDateTime();
    // Unlike TextToDate, which takes 2013-9-3, this needs two digits for the hour.
    QTest::newRow("single-digit hour") << "2013-05-01 1:20:30" << false << QDateTime();
    QTest::newRow("no such hour") << "2013-05-01 24:00:00" << false << QDateTime();
    QTest::newRow("no such second") << "2013-05-01 10:20:60" << false << QDateTime();
    QTest::newRow("no such day") << "2013-04-31 10:20:30" << false << QDateTime();
    QTest::newRow("trailing blank") << "2013-05-01 10:20:30 " << false << QDateTime();
    QTest::newRow("milliseconds") << "2013-05-01 10:20:30.5" << false << QDateTime();
    QTest::newRow("empty") << "" << false << QDateTime();
}

void TestDateText::textToFileTime()
{
    QFETCH(QString, text);
    QFETCH(bool, valid);
    QFETCH(QDateTime, expected);
    const std::optional<TFileTime> time = TextToFileTime(text);
    // A failed QCOMPARE leaves the function, so past this line a valid row is known to hold a
    // value and may be dereferenced.
    QCOMPARE(time.has_value(), valid);
    if (valid)
        QCOMPARE(*time, expected.toMSecsSinceEpoch());
}

// The times are whole seconds, since the text has no room for milliseconds. A time in the repeated
// autumn hour could not serve here in general: two file times share that text, and reading can
// return just one of them.
void TestDateText::textToFileTimeReadsWhatDateTimeTextWrites_data()
{
    QTest::addColumn<QByteArray>("zone");
    QTest::addColumn<TFileTime>("time");
    QTest::newRow("UTC") << QByteArray("UTC") << TFileTime(1367403630000);
    QTest::newRow("summer time") << QByteArray("Europe/Berlin") << TFileTime(1626000000000);
    QTest::newRow("winter time") << QByteArray("Europe/Berlin") << TFileTime(1610000000000);
    QTest::newRow("half-hour zone") << QByteArray("Asia/Kolkata") << TFileTime(1700000000000);
}

void TestDateText::textToFileTimeReadsWhatDateTimeTextWrites()
{
    QFETCH(QByteArray, zone);
    QFETCH(TFileTime, time);
    setZone(zone);
    // The added 999 ms vanish in the text, so reading it must return the start of the second, not
    // the time that was passed in.
    QCOMPARE(TextToFileTime(DateTimeText(time + 999)), time);
}

void TestDateText::timesClose_data()
{
    QTest::addColumn<TFileTime>("a");
    QTest::addColumn<TFileTime>("b");
    QTest::addColumn<bool>("close");
    const TFileTime t = 1367403630000;
    QTest::newRow("same") << t << t << true;
    // The limit is five seconds, itself excluded, and applies in both directions: 4999 ms is
    // close, 5000 ms is not.
    QTest::newRow("4.999 s later") << t << t + 4999 << true;
    QTest::newRow("5 s later") << t << t + 5000 << false;
    QTest::newRow("4.999 s earlier") << t << t - 4999 << true;
    QTest::newRow("5 s earlier") << t << t - 5000 << false;
    QTest::newRow("a day apart") << t << t - 86400000 << false;
    // The difference does not fit in 64 bits. Wrapped around it would be 1 or -1, which would pass
    // for close, so the comparison must not rest on a plain subtraction.
    QTest::newRow("extremes") << std::numeric_limits<qint64>::min()
                              << std::numeric_limits<qint64>::max() << false;
}

void TestDateText::timesClose()
{
    QFETCH(TFileTime, a);
    QFETCH(TFileTime, b);
    QFETCH(bool, close);
    QCOMPARE(TimesClose(a, b), close);
    QCOMPARE(TimesClose(QDateTime::fromMSecsSinceEpoch(a), QDateTime::fromMSecsSinceEpoch(b)),
             close);
}

// Two invalid times are not close either, although they would compare as equal. A caller therefore
// cannot take "not close" to mean that both times are known.
void TestDateText::invalidTimesAreNeverClose()
{
    const QDateTime valid = local(2013, 5, 1);
    QVERIFY(!TimesClose(QDateTime(), valid));
    QVERIFY(!TimesClose(valid, QDateTime()));
    QVERIFY(!TimesClose(QDateTime(), QDateTime()));
}

// The tests need no application object. The moc file is included below because a class with
// Q_OBJECT that is defined in a source file needs its generated code in the same unit.
QTEST_APPLESS_MAIN(TestDateText)
#include "tst_datetext.moc"
