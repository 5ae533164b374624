// Times PosText, the case-folded substring search of the history filter, over 1,000,000 lines of
// about 100 characters: a word found near the end of each line and a word found nowhere, each
// once prepared per call and once prepared for all lines.
//   postext_bench [count]

#include "core/TextHelpers.h"

#include <QElapsedTimer>
#include <QStringList>
#include <cstdio>
#include <cstdlib>

int main(int argc, char **argv)
{
    const qsizetype count = argc > 1 ? std::atoll(argv[1]) : 1000000;
    QStringList lines;
    lines.reserve(count);
    for (qsizetype i = 0; i < count; ++i)
        lines << QStringLiteral("/home/user/Documents/Projects/archive-%1/reports/quarterly/"
                                "summary-%2-final-version.DOCX|2013-05-01 10:20:30|")
                     .arg(i % 977)
                     .arg(i);
    for (const char *word : {"final-version.docx", "spreadsheet"}) {
        const QString sub = QString::fromLatin1(word);
        QElapsedTimer timer;
        timer.start();
        qsizetype found = 0;
        for (const QString &line : lines)
            found += PosText(sub, line) > 0;
        const double ms = timer.nsecsElapsed() / 1e6;
        std::printf("PosText \"%s\": %.1f ms, %.0f ns/line, found in %lld lines\n", word, ms,
                    ms * 1e6 / count, static_cast<long long>(found));
        const TPosTextFinder finder(sub);
        timer.restart();
        found = 0;
        for (const QString &line : lines)
            found += finder.PosIn(line) > 0;
        const double preparedMs = timer.nsecsElapsed() / 1e6;
        std::printf("prepared \"%s\": %.1f ms, %.0f ns/line, found in %lld lines\n", word,
                    preparedMs, preparedMs * 1e6 / count, static_cast<long long>(found));
    }
    return 0;
}
