#pragma once

// The only parts of the user's locale that number and date texts follow: the decimal, thousands
// and time separators. Everything else (digits, grouping by three, the order of date parts) is
// fixed, so data files and texts look alike on every machine.

#include <QLocale>
#include <QString>

struct TFormatSettings {
    // The defaults are the separators of an English locale.
    QString DecimalSeparator = QStringLiteral(".");
    QString ThousandSeparator = QStringLiteral(",");
    QString TimeSeparator = QStringLiteral(":");

    static TFormatSettings FromLocale(const QLocale &locale);
};

// The process-wide value the text helpers use by default: taken from QLocale::system() on first
// use, replaced by SetFormatSettings (tests fix it so that they do not depend on the machine).
const TFormatSettings &FormatSettings();
void SetFormatSettings(const TFormatSettings &settings);
