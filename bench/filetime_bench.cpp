// Times the per-file date work of a search or a backup over 1,000,000 file times: the file-time
// text, reading such a text back, the closeness test, and the same text through QDateTime for
// comparison; the text once with TZ unset and once with the zone pinned.
//   filetime_bench [count]

#include "core/DateText.h"
#include "core/platform/LocalTime.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QStringList>
#include <cstdio>
#include <cstdlib>
#include <vector>

namespace
{

template <typename Work> void timeIt(const char *what, qsizetype count, Work work)
{
    QElapsedTimer timer;
    timer.start();
    const qsizetype checksum = work();
    const double ms = timer.nsecsElapsed() / 1e6;
    std::printf("%-44s %8.1f ms  %6.0f ns/item  (checksum %lld)\n", what, ms, ms * 1e6 / count,
                static_cast<long long>(checksum));
}

qsizetype textsLength(const std::vector<TFileTime> &times)
{
    qsizetype length = 0;
    for (TFileTime t : times)
        length += DateTimeText(t).size();
    return length;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const qsizetype count = argc > 1 ? std::atoll(argv[1]) : 1000000;
    std::vector<TFileTime> times(count);
    for (qsizetype i = 0; i < count; ++i)
        times[i] = 1600000000000 + i * 7919123;

    unsetenv("TZ");
    tzset();
    timeIt("DateTimeText(TFileTime), TZ unset", count, [&] { return textsLength(times); });
    PinLocalTimeZone();
    timeIt("DateTimeText(TFileTime), zone pinned", count, [&] { return textsLength(times); });
    timeIt("DateTimeText(QDateTime)", count, [&] {
        qsizetype length = 0;
        for (TFileTime t : times)
            length += DateTimeText(QDateTime::fromMSecsSinceEpoch(t)).size();
        return length;
    });
    timeIt("QDateTime::toString", count, [&] {
        qsizetype length = 0;
        for (TFileTime t : times)
            length += QDateTime::fromMSecsSinceEpoch(t).toString("yyyy-MM-dd hh:mm:ss").size();
        return length;
    });

    QStringList texts;
    texts.reserve(count);
    for (TFileTime t : times)
        texts << DateTimeText(t);
    timeIt("TextToFileTime", count, [&] {
        qsizetype valid = 0;
        for (const QString &text : texts)
            valid += TextToFileTime(text).has_value();
        return valid;
    });
    timeIt("TimesClose(TFileTime)", count, [&] {
        qsizetype close = 0;
        for (qsizetype i = 1; i < count; ++i)
            close += TimesClose(times[i - 1], times[i - 1] + i % 10000);
        return close;
    });
    return 0;
}
