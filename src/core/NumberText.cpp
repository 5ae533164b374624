/*
 * Formats counts, sizes and durations as text. NumberText does the digit grouping, and SizeText
 * and KBText pass it whole numbers and add the unit.
 */
#include "NumberText.h"

#include "TextHelpers.h"

#include <algorithm>
#include <array>
#include <cmath>

QString NumberText(qint64 value, const TFormatSettings &fs)
{
    // The magnitude as unsigned, so that the lowest 64-bit value is written too.
    quint64 magnitude = value < 0 ? 0 - quint64(value) : quint64(value);
    // The largest quint64 has 20 decimal digits. They are stored lowest first and written out from
    // the end.
    std::array<char16_t, 20> digits;
    qsizetype count = 0;
    do {
        digits[count++] = char16_t(u'0' + magnitude % 10);
        magnitude /= 10;
    } while (magnitude != 0);

    QString text;
    text.reserve(count + count / 3 * fs.ThousandSeparator.size() + 1);
    if (value < 0)
        text.append(u'-');
    for (qsizetype i = count; i-- > 0;) {
        text.append(QChar(digits[i]));
        // Here i is the number of digits still to come: for 1234567 the separator follows the 1 (i
        // = 6) and the 4 (i = 3).
        if (i > 0 && i % 3 == 0)
            text.append(fs.ThousandSeparator);
    }
    return text;
}

QString SizeText(qint64 bytes, const TFormatSettings &fs)
{
    if (bytes < 1024)
        return NumberText(bytes, fs) + QStringLiteral(" Bytes");
    static const char units[] = "KMGT";
    double value = double(bytes) / 1024;
    int unit = 0;
    while (value >= 1024 && unit < 3) {
        value /= 1024;
        ++unit;
    }
    // Two decimals at most, trailing zeros dropped, the separator only when decimals remain.
    const qint64 hundredths = std::llround(value * 100);
    // 1536 bytes are 1.5 KB, thus 150 hundredths: 1 and 50 cents, written as '1.5' because the
    // last digit is zero.
    QString text = NumberText(hundredths / 100, fs);
    if (const int cents = int(hundredths % 100); cents != 0) {
        text += fs.DecimalSeparator + QChar(u'0' + cents / 10);
        if (cents % 10 != 0)
            text += QChar(u'0' + cents % 10);
    }
    return text + u' ' + QLatin1Char(units[unit]) + u'B';
}

QString KBText(qint64 bytes, const TFormatSettings &fs)
{
    // Subtracting first rounds up without the overflow that bytes + 1023 would risk near the
    // largest value: 1025 gives 1024 / 1024 + 1 = 2.
    const qint64 kilobytes = bytes <= 0 ? 0 : (bytes - 1) / 1024 + 1;
    return NumberText(kilobytes, fs) + QStringLiteral(" KB");
}

QString DurationText(qint64 seconds)
{
    seconds = std::max<qint64>(seconds, 0);
    QString text;
    if (seconds >= 3600)
        text = QString::number(seconds / 3600) + u':';
    // Minutes are written whenever there are hours, even when they are zero: 3605 gives
    // '1:00:05s'.
    if (seconds >= 60)
        text += ZeroPad(QString::number(seconds % 3600 / 60), 2) + u':';
    text += ZeroPad(QString::number(seconds % 60), 2) + u's';
    // One zero at most is removed, since the first padded field has two digits: '05s' becomes '5s'
    // and '00s' becomes '0s'.
    if (text.startsWith(u'0'))
        text.remove(0, 1);
    return text;
}
