/*
 * Builds the strings of the progress window and the percentages of its bars from plain numbers.
 * The functions keep no state, so the same arguments give the same result whichever phase asks.
 * Sizes and durations go through the shared number helpers, and both the time left and the
 * percentages use one rounding helper.
 */
#include "ProgressTexts.h"

#include "core/NumberText.h"

#include <cmath>
#include <limits>

namespace
{

// Rounds half to even, as the window's arithmetic does.
qint64 roundHalfEven(double value)
{
    // nearbyint follows the current rounding mode, by default half to even: 2.5 gives 2 and 3.5
    // gives 4.
    return qint64(std::nearbyint(value));
}

} // namespace

QString SpeedAndTimeLeftText(qint64 speed, qint64 totalBytes, qint64 doneBytes)
{
    QString timeLeft = QStringLiteral("-");
    // The lower bound also keeps the division from meeting a zero. With 6,000,000 bytes to go at
    // 2,000,000 per second the duration is 3 seconds.
    if (speed > 0 && speed <= std::numeric_limits<qint32>::max())
        timeLeft = DurationText(roundHalfEven(double(totalBytes - doneBytes) / double(speed)));
    return QStringLiteral("(Speed: %1/s,  Time Left: %2) ").arg(SizeText(speed), timeLeft);
}

QString SizeAndFilesText(qint64 bytes, qint64 totalBytes, qint64 files, qint64 totalFiles)
{
    return QStringLiteral("(Size: ") + SizeText(bytes) + QStringLiteral(" / ") +
           SizeText(totalBytes) + QStringLiteral(",  ") + QStringLiteral(" File: ") +
           QString::number(files) + QStringLiteral(" / ") + QString::number(totalFiles) +
           QStringLiteral(") ");
}

QString ErrorLabelText(qint64 errors, const QString &lastErrorMsg)
{
    QString text = QStringLiteral("Error: ") + QString::number(errors);
    // A message kept from an earlier failure stays out of the text while the count is 0.
    if (errors != 0 && !lastErrorMsg.isEmpty())
        text += QStringLiteral(" (") + lastErrorMsg + u')';
    return text;
}

QString SearchSummaryText(qint64 files, qint64 size)
{
    return QStringLiteral("Total Files = ") + QString::number(files) +
           QStringLiteral(",  Total Size = ") + SizeText(size);
}

QString CopySummaryText(qint64 done, qint64 errors)
{
    return QStringLiteral("( Total Copied = %1, Failed = %2 )").arg(done).arg(errors);
}

QString PausedSpeedText()
{
    return QStringLiteral("(Speed: paused,  Time Left: paused) ");
}

QString SpeedAndTimeCostText(qint64 speed, qint64 elapsedSeconds)
{
    return QStringLiteral("(Speed: %1/s,  Time Cost: %2) ")
        .arg(SizeText(speed), DurationText(elapsedSeconds));
}

QString FoundText(qint64 found)
{
    return u'(' + QString::number(found) + QStringLiteral(") ");
}

QString DoneOfTotalText(qint64 done, qint64 total)
{
    return u'(' + QString::number(done) + QStringLiteral(" / ") + QString::number(total) +
           QStringLiteral(") ");
}

int PercentOf(qint64 part, qint64 whole)
{
    if (whole <= 0)
        return 0;
    // Dividing as doubles avoids the overflow that part * 100 could cause in 64 bits. 1 of 8 is
    // 12.5 and gives 12, 3 of 8 is 37.5 and gives 38. Nothing is clamped: a part larger than the
    // whole gives more than 100.
    return int(roundHalfEven(double(part) / double(whole) * 100.0));
}
