#include "FormatSettings.h"

#include <algorithm>

namespace
{

// QLocale has no time separator of its own; it is what the short time format puts between the
// hour and the minute. A format that writes words there (quoted text) keeps ":".
QString timeSeparatorOf(const QLocale &locale)
{
    const QString format = locale.timeFormat(QLocale::ShortFormat);
    qsizetype begin = format.indexOf(QLatin1Char('h'), 0, Qt::CaseInsensitive);
    if (begin < 0)
        return QStringLiteral(":");
    while (begin < format.size() && format[begin].toLower() == u'h')
        ++begin;
    const qsizetype end = format.indexOf(QLatin1Char('m'), begin);
    const QString separator = format.mid(begin, end < 0 ? 0 : end - begin);
    const bool plain =
        !separator.isEmpty() && !separator.contains(QLatin1Char('\'')) &&
        std::none_of(separator.begin(), separator.end(), [](QChar c) { return c.isLetter(); });
    return plain ? separator : QStringLiteral(":");
}

TFormatSettings &current()
{
    static TFormatSettings settings = TFormatSettings::FromLocale(QLocale::system());
    return settings;
}

} // namespace

TFormatSettings TFormatSettings::FromLocale(const QLocale &locale)
{
    TFormatSettings settings;
    settings.DecimalSeparator = locale.decimalPoint();
    settings.ThousandSeparator = locale.groupSeparator();
    settings.TimeSeparator = timeSeparatorOf(locale);
    return settings;
}

const TFormatSettings &FormatSettings()
{
    return current();
}

void SetFormatSettings(const TFormatSettings &settings)
{
    current() = settings;
}
