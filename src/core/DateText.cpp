/*
 * Converts moments to fixed-form date texts and reads such texts back. Both moment types are first
 * broken into local calendar fields, which one formatter writes out, so a QDateTime and a
 * TFileTime of the same second give the same text. Reading runs the other way: a scanner consumes
 * the text strictly from left to right, then the calendar and clock ranges are checked before a
 * moment is built. The locale form bypasses that formatter and is for display, since the readers
 * here accept only the fixed forms.
 */
#include "DateText.h"

#include "core/platform/LocalTime.h"

#include <QDate>
#include <algorithm>
#include <cstdlib>

namespace
{

// Writes `value` (not negative, below 10^width) as exactly `width` digits.
char16_t *putDigits(char16_t *out, int value, int width)
{
    // Filled from the right because the remainder yields the lowest digit first; unused places on
    // the left become zeros, so 7 at width 2 gives "07".
    for (int i = width - 1; i >= 0; --i) {
        out[i] = char16_t(u'0' + value % 10);
        value /= 10;
    }
    return out + width;
}

char16_t *putText(char16_t *out, const QString &text)
{
    return std::copy(text.utf16(), text.utf16() + text.size(), out);
}

int yearWidth(int year)
{
    // Four digits at least, one more for each further power of ten: 987 is written as 0987, while
    // 12345 leaves a rest of 1 and gets width 5. The sign is not counted.
    int width = 4;
    for (int rest = std::abs(year) / 10000; rest != 0; rest /= 10)
        ++width;
    return width;
}

// Built in one allocation without QString::arg: this runs once for every file of a backup.
// Without a time separator the text is the date alone.
QString fieldsText(const TLocalTime &t, const QString *timeSeparator)
{
    const int width = yearWidth(t.Year);
    // The 6 covers two dashes, month and day, so a four-digit year gives 10. The time adds 7 for
    // the blank and three pairs of digits, plus two separators: 19 in all with ":". The string
    // starts uninitialized, so these sums must match exactly what is written below.
    const qsizetype dateSize = (t.Year < 0 ? 1 : 0) + width + 6;
    const qsizetype size = dateSize + (timeSeparator ? 7 + 2 * timeSeparator->size() : 0);
    QString text(size, Qt::Uninitialized);
    char16_t *out = reinterpret_cast<char16_t *>(text.data());
    if (t.Year < 0)
        *out++ = u'-';
    out = putDigits(out, std::abs(t.Year), width);
    *out++ = u'-';
    out = putDigits(out, t.Month, 2);
    *out++ = u'-';
    out = putDigits(out, t.Day, 2);
    if (timeSeparator) {
        *out++ = u' ';
        out = putDigits(out, t.Hour, 2);
        out = putText(out, *timeSeparator);
        out = putDigits(out, t.Minute, 2);
        out = putText(out, *timeSeparator);
        putDigits(out, t.Second, 2);
    }
    return text;
}

std::optional<TLocalTime> fieldsOf(const QDateTime &value)
{
    if (!value.isValid())
        return std::nullopt;
    const QDateTime local = value.toLocalTime();
    const QDate date = local.date();
    const QTime time = local.time();
    return TLocalTime{date.year(), date.month(),  date.day(),
                      time.hour(), time.minute(), time.second()};
}

// A strict reader of the fixed date forms: digits and literal separators, nothing else.
class TDateScanner
{
public:
    explicit TDateScanner(QStringView s) : m_s(s) {}

    // Takes digits greedily up to `maxDigits`, and a longer run fails at whatever is expected
    // next: "20130-01-01" leaves a "0" where the dash should be. On failure `value` may hold a
    // partial number.
    bool number(int minDigits, int maxDigits, int &value)
    {
        value = 0;
        int digits = 0;
        while (digits < maxDigits && m_pos < m_s.size() && m_s[m_pos] >= u'0' &&
               m_s[m_pos] <= u'9') {
            value = value * 10 + (m_s[m_pos++].unicode() - u'0');
            ++digits;
        }
        return digits >= minDigits;
    }
    bool literal(QStringView text)
    {
        // A mismatch leaves the position where it was, which lets a caller try another literal at
        // the same place.
        if (!m_s.sliced(m_pos).startsWith(text))
            return false;
        m_pos += text.size();
        return true;
    }
    bool atEnd() const { return m_pos == m_s.size(); }

private:
    QStringView m_s;
    qsizetype m_pos = 0;
};

bool readTimeSeparator(TDateScanner &scan, const TFormatSettings &fs)
{
    // Each separator is matched on its own, so with "." as the user's separator "15.04:05" is read
    // too.
    return scan.literal(fs.TimeSeparator) || scan.literal(u":");
}

} // namespace

QString DateText(const QDateTime &value)
{
    const auto fields = fieldsOf(value);
    return fields ? fieldsText(*fields, nullptr) : QString();
}

QString DateTimeText(const QDateTime &value, const TFormatSettings &fs)
{
    const auto fields = fieldsOf(value);
    return fields ? fieldsText(*fields, &fs.TimeSeparator) : QString();
}

// For -1500 the quotient is -1 and the negative remainder takes one more away, giving -2; an exact
// -1000 stays at -1.
QString DateTimeText(TFileTime time, const TFormatSettings &fs)
{
    // Floor division: a moment before the epoch belongs to the second that began before it.
    const qint64 secs = time / 1000 - (time % 1000 < 0 ? 1 : 0);
    const auto fields = LocalTimeOf(secs);
    return fields ? fieldsText(*fields, &fs.TimeSeparator) : QString();
}

QString LocaleDateTimeText(const QDateTime &value, const QLocale &locale)
{
    if (!value.isValid())
        return QString();
    const QDateTime local = value.toLocalTime();
    const QString date = locale.toString(local.date(), QLocale::ShortFormat);
    if (local.time() == QTime(0, 0))
        return date;
    // The long form names the zone ("t"), which no date text of the program shows.
    const QString format = locale.timeFormat(QLocale::LongFormat);
    // Drops the zone letter only outside quotes, as a "t" in quoted text is a literal word. A
    // doubled quote flips the flag twice and so changes nothing. "h:mm:ss AP t" leaves a trailing
    // blank, which simplified() removes.
    QString withoutZone;
    bool quoted = false;
    for (QChar c : format) {
        if (c == u'\'')
            quoted = !quoted;
        if (quoted || c != u't')
            withoutZone += c;
    }
    return date + u' ' + locale.toString(local.time(), withoutZone.simplified());
}

QDateTime TextToDate(QStringView s)
{
    TDateScanner scan(s);
    int year, month, day;
    if (!scan.number(4, 4, year) || !scan.literal(u"-") || !scan.number(1, 2, month) ||
        !scan.literal(u"-") || !scan.number(1, 2, day) || !scan.atEnd())
        return {};
    // The scanner checks only the shape, so "2013-02-30" gets this far and is refused here.
    // startOfDay() gives the first moment that exists, even where a clock change skips midnight.
    const QDate date(year, month, day);
    return date.isValid() ? date.startOfDay() : QDateTime();
}

std::optional<TFileTime> TextToFileTime(QStringView s, const TFormatSettings &fs)
{
    TDateScanner scan(s);
    TLocalTime t;
    if (!scan.number(4, 4, t.Year) || !scan.literal(u"-") || !scan.number(2, 2, t.Month) ||
        !scan.literal(u"-") || !scan.number(2, 2, t.Day) || !scan.literal(u" ") ||
        !scan.number(2, 2, t.Hour) || !readTimeSeparator(scan, fs) ||
        !scan.number(2, 2, t.Minute) || !readTimeSeparator(scan, fs) ||
        !scan.number(2, 2, t.Second) || !scan.atEnd())
        return std::nullopt;
    if (!QDate::isValid(t.Year, t.Month, t.Day) || t.Hour > 23 || t.Minute > 59 || t.Second > 59)
        return std::nullopt;
    // The text carries whole seconds, so the result is a multiple of 1000 and any milliseconds of
    // the original time are lost.
    const auto secs = SecsSinceEpochOf(t);
    return secs ? std::optional<TFileTime>(*secs * 1000) : std::nullopt;
}

bool TimesClose(const QDateTime &a, const QDateTime &b)
{
    return a.isValid() && b.isValid() && TimesClose(a.toMSecsSinceEpoch(), b.toMSecsSinceEpoch());
}

bool TimesClose(TFileTime a, TFileTime b)
{
    // The distance as unsigned cannot overflow, whatever the two values are.
    const quint64 distance = a > b ? quint64(a) - quint64(b) : quint64(b) - quint64(a);
    // Counted in milliseconds: 4999 apart is close, 5000 is not.
    return distance < 5000;
}
