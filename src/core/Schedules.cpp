/*
 * Keeps the backup schedule of a profile as a systemd user timer and service, two files named
 * after the profile key. ApplySchedule writes the pair and then has systemd load and enable it;
 * ReadSchedule and ListSchedules take the same files apart again, so the written and the parsed
 * forms must change together. The units of all Data folders lie in one directory, and the --data
 * argument in ExecStart decides which folder a pair belongs to. CronLine gives a schedule as a
 * crontab line instead and writes nothing.
 */
#include "Schedules.h"

#include "FileError.h"
#include "Records.h"
#include "core/platform/FileNames.h"
#include "core/platform/UserServices.h"

#include <QDir>
#include <QFile>
#include <QSaveFile>
#include <QStandardPaths>
#include <algorithm>

namespace
{

// Shared by ScheduledBackupCommand, which puts it in the command, and runsOn, which looks for it
// there.
const QString kDataOption = QStringLiteral("--data");

// One argument of an ExecStart= line: quoted, with the characters systemd reads specially
// escaped ("%" starts a specifier, "$" a variable), so a path holds any name.
QString systemdArgument(const QString &argument)
{
    QString quoted = argument;
    // The backslash must go first: done later, it would double the backslashes added before
    // quotes. A name like a"b% becomes "a\"b%%". ReadSchedule undoes these four steps, so a new
    // one needs its counterpart there.
    quoted.replace(u'\\', QStringLiteral("\\\\"))
        .replace(u'"', QStringLiteral("\\\""))
        .replace(u'%', QStringLiteral("%%"))
        .replace(u'$', QStringLiteral("$$"));
    return u'"' + quoted + u'"';
}

// One argument of a crontab line (run by /bin/sh): single-quoted; "%" ends a crontab command.
QString shellArgument(const QString &argument)
{
    QString quoted = argument;
    // A quote cannot be escaped inside single quotes, so the string is closed, an escaped quote
    // added and the string opened again: it's becomes 'it'\''s'.
    quoted.replace(u'\'', QStringLiteral("'\\''")).replace(u'%', QStringLiteral("\\%"));
    return u'\'' + quoted + u'\'';
}

// A profile name in a unit's Description= (one line; "%" starts a specifier).
QString unitDescription(const QString &profileName)
{
    return QStringLiteral("Fernhold backup of ") +
           OneLineText(profileName).replace(u'%', QStringLiteral("%%"));
}

bool isControlCharacter(QChar c)
{
    return c.unicode() < 0x20 || c.unicode() == 0x7F;
}

// Refuses the first value that holds a control character, shown with each one as \xNN.
void refuseControlCharacters(const QStringList &values)
{
    // Units and crontabs are read line by line: a raw line break in a value would end its line and
    // turn the rest into a line of its own.
    for (const QString &value : values) {
        if (std::none_of(value.cbegin(), value.cend(), isControlCharacter))
            continue;
        QString shown;
        // A tab is shown as \x09: the code in hexadecimal, padded to two digits.
        for (const QChar c : value)
            shown += isControlCharacter(c)
                         ? QStringLiteral("\\x") +
                               QString::number(c.unicode(), 16).rightJustified(2, u'0').toUpper()
                         : QString(c);
        throw ScheduleRefused(QStringLiteral("A schedule cannot hold a control character (a line "
                                             "break, a tab...): \"%1\". Choose a name without one.")
                                  .arg(DisplayFileName(shown))
                                  .toStdString());
    }
}

QString unitFile(const QString &idKey, const char *suffix)
{
    return ScheduleUnitFolder() + u'/' + ScheduleUnitName(idKey) + QLatin1String(suffix);
}

// The value of the first "key=" line of a unit file.
QString unitValue(const QString &file, const QString &key)
{
    QFile unit(file);
    // A file that cannot be opened gives an empty value, which runsOn matches with no folder, so
    // callers treat such a unit as not theirs.
    if (!unit.open(QIODevice::ReadOnly))
        return {};
    while (!unit.atEnd()) {
        const QString line = QString::fromUtf8(unit.readLine()).trimmed();
        if (line.startsWith(key + u'='))
            return line.mid(key.size() + 1);
    }
    return {};
}

bool runsOn(const QString &execStart, const QString &dataFolder)
{
    // Compares the escaped text as ServiceUnitText writes it, so the folder must be spelled as it
    // was when scheduled. The closing quote keeps "/data" from matching "/data2".
    return execStart.contains(systemdArgument(kDataOption) + u' ' + systemdArgument(dataFolder));
}

void writeUnit(const QString &file, const QString &text)
{
    // QSaveFile puts the text in place at commit(), so a failed write leaves an existing unit as
    // it was.
    QSaveFile unit(file);
    if (!unit.open(QIODevice::WriteOnly) || unit.write(text.toUtf8()) < 0 || !unit.commit())
        throw FileError::cannotCreate(file, unit.errorString());
}

// The profile keys of every Fernhold timer in the unit folder, of any Data folder.
QStringList scheduledKeys()
{
    QStringList keys;
    const QStringList timers =
        QDir(ScheduleUnitFolder())
            .entryList({QStringLiteral("fernhold-*.timer")}, QDir::Files, QDir::Name);
    // Cuts off "fernhold-" (9 characters) and ".timer" (6), which the name filter has ensured:
    // 'fernhold-12.timer' gives '12'.
    for (const QString &timer : timers)
        keys << timer.mid(9).chopped(6);
    return keys;
}

} // namespace

const QStringList &WeekdayNames()
{
    // Monday comes first, so index + 1 is the day number that QDate::dayOfWeek() uses. The names
    // are written to the units and looked up again, so they must not be translated.
    static const QStringList names = {"Mon", "Tue", "Wed", "Thu", "Fri", "Sat", "Sun"};
    return names;
}

QString ScheduleUnitFolder()
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) +
           QStringLiteral("/systemd/user");
}

QString ScheduleUnitName(const QString &idKey)
{
    return QStringLiteral("fernhold-") + idKey;
}

QString OnCalendarText(const TSchedule &schedule)
{
    const QString time = schedule.Time.toString(QStringLiteral("HH:mm:00"));
    switch (schedule.Period) {
    case TSchedule::TPeriod::Hourly:
        // An hourly schedule runs on the full hour; its Time is not used.
        return QStringLiteral("*-*-* *:00:00");
    case TSchedule::TPeriod::Weekly:
        // Weekday 3 at 02:30 gives "Wed *-*-* 02:30:00". ReadSchedule tells weekly from daily by
        // the number of words, three against two.
        return WeekdayNames().value(schedule.Weekday - 1) + QStringLiteral(" *-*-* ") + time;
    case TSchedule::TPeriod::Daily:
        break;
    }
    return QStringLiteral("*-*-* ") + time;
}

QStringList ScheduledBackupCommand(const QString &tool, const QString &dataFolder,
                                   const QString &idKey, const QString &target)
{
    // The order matters to the readers: runsOn expects the folder right after --data, and
    // ReadSchedule expects the key and the target right after "backup".
    return {tool, kDataOption, dataFolder, "--quiet", "backup", idKey, target, "--notify"};
}

QString TimerUnitText(const QString &profileName, const TSchedule &schedule)
{
    // Both values go into one arg() call, which fills the places in a single pass: a "%2" inside
    // the profile name is not taken for a place to fill.
    return QStringLiteral("[Unit]\nDescription=%1\n\n"
                          "[Timer]\nOnCalendar=%2\n"
                          "# A run missed while the computer was off happens at the next start.\n"
                          "Persistent=true\n\n"
                          "[Install]\nWantedBy=timers.target\n")
        .arg(unitDescription(profileName), OnCalendarText(schedule));
}

QString ServiceUnitText(const QString &profileName, const QStringList &command)
{
    QStringList arguments;
    for (const QString &argument : command)
        arguments << systemdArgument(argument);
    return QStringLiteral("[Unit]\nDescription=%1\n\n"
                          "[Service]\nType=oneshot\nExecStart=%2\n")
        .arg(unitDescription(profileName), arguments.join(u' '));
}

QString CronLine(const TSchedule &schedule, const QStringList &command)
{
    QString when;
    switch (schedule.Period) {
    case TSchedule::TPeriod::Hourly:
        when = QStringLiteral("0 * * * *");
        break;
    case TSchedule::TPeriod::Daily:
        when = QStringLiteral("%1 %2 * * *").arg(schedule.Time.minute()).arg(schedule.Time.hour());
        break;
    case TSchedule::TPeriod::Weekly:
        // Cron counts Sunday as 0 where Weekday has 7, hence the remainder; Monday to Saturday
        // keep 1 to 6.
        when = QStringLiteral("%1 %2 * * %3")
                   .arg(schedule.Time.minute())
                   .arg(schedule.Time.hour())
                   .arg(schedule.Weekday % 7);
        break;
    }
    refuseControlCharacters(command);
    QStringList arguments;
    for (const QString &argument : command)
        arguments << shellArgument(argument);
    return when + u' ' + arguments.join(u' ');
}

void WriteScheduleUnits(const QString &idKey, const QString &profileName, const TSchedule &schedule,
                        const QStringList &command)
{
    // Checked before the folder or a file is touched, so a refusal changes nothing. The
    // description is checked instead of the raw name because its line breaks have already become
    // ", "; a tab in the name is still refused.
    refuseControlCharacters(QStringList(command) << unitDescription(profileName));
    QDir().mkpath(ScheduleUnitFolder());
    // The service comes first: if writing it fails, no new timer is left behind without a service
    // to start.
    writeUnit(unitFile(idKey, ".service"), ServiceUnitText(profileName, command));
    writeUnit(unitFile(idKey, ".timer"), TimerUnitText(profileName, schedule));
}

bool RemoveScheduleUnits(const QString &idKey, const QString &dataFolder)
{
    const QString service = unitFile(idKey, ".service");
    // Unit names hold the profile key but not the Data folder, so the same key in another folder
    // means the same file names. This test keeps one folder from removing the schedule of another.
    if (!runsOn(unitValue(service, QStringLiteral("ExecStart")), dataFolder))
        return false;
    // Where there is no user manager the files are all there is.
    RunUserSystemctl({QStringLiteral("disable"), QStringLiteral("--now"),
                      ScheduleUnitName(idKey) + QStringLiteral(".timer")});
    // The files go after the timer has been stopped and disabled, and before the reload that makes
    // systemd drop them.
    QFile::remove(unitFile(idKey, ".timer"));
    QFile::remove(service);
    RunUserSystemctl({QStringLiteral("daemon-reload")});
    return true;
}

QList<TListedSchedule> ListSchedules(const QString &dataFolder)
{
    QList<TListedSchedule> schedules;
    for (const QString &idKey : scheduledKeys()) {
        const QString execStart =
            unitValue(unitFile(idKey, ".service"), QStringLiteral("ExecStart"));
        // The keys come from every timer in the folder; those whose service runs on another Data
        // folder are left out here.
        if (runsOn(execStart, dataFolder))
            schedules.append(
                {idKey, unitValue(unitFile(idKey, ".timer"), "OnCalendar"), execStart});
    }
    return schedules;
}

bool ApplySchedule(const QString &idKey, const QString &profileName, const TSchedule &schedule,
                   const QStringList &command)
{
    WriteScheduleUnits(idKey, profileName, schedule, command);
    // Enabling is not tried when the reload fails. The written files stay in place in both cases,
    // so the two commands in EnableCommandText can still finish the work.
    return RunUserSystemctl({QStringLiteral("daemon-reload")}) &&
           RunUserSystemctl({QStringLiteral("enable"), QStringLiteral("--now"),
                             ScheduleUnitName(idKey) + QStringLiteral(".timer")});
}

QString EnableCommandText(const QString &idKey)
{
    return QStringLiteral("systemctl --user daemon-reload && systemctl --user enable --now ") +
           ScheduleUnitName(idKey) + QStringLiteral(".timer");
}

std::optional<TProfileSchedule> ReadSchedule(const QString &idKey, const QString &dataFolder)
{
    const QString execStart = unitValue(unitFile(idKey, ".service"), QStringLiteral("ExecStart"));
    if (!runsOn(execStart, dataFolder))
        return std::nullopt;
    const QString onCalendar = unitValue(unitFile(idKey, ".timer"), QStringLiteral("OnCalendar"));
    TProfileSchedule read;
    TSchedule &schedule = read.Schedule;
    const QStringList words = onCalendar.split(u' ', Qt::SkipEmptyParts);
    // Weekday 1 and the empty time are fillers, as the hourly text depends on neither.
    if (onCalendar == OnCalendarText({TSchedule::TPeriod::Hourly, 1, {}})) {
        schedule.Period = TSchedule::TPeriod::Hourly;
    } else if (words.size() == 3 && WeekdayNames().contains(words[0])) {
        schedule.Period = TSchedule::TPeriod::Weekly;
        schedule.Weekday = int(WeekdayNames().indexOf(words[0])) + 1;
        schedule.Time = QTime::fromString(words[2], QStringLiteral("HH:mm:ss"));
    } else if (words.size() == 2) {
        schedule.Time = QTime::fromString(words[1], QStringLiteral("HH:mm:ss"));
    }
    // A time that did not parse, as after an edit by hand, gives no schedule rather than a wrong
    // one.
    if (schedule.Period != TSchedule::TPeriod::Hourly && !schedule.Time.isValid())
        return std::nullopt;
    // The target is the argument after the profile key: "backup" "KEY" "TARGET".
    const QString keyArgument = systemdArgument(QStringLiteral("backup")) + u' ' +
                                systemdArgument(idKey) + QStringLiteral(" \"");
    // The searched text ends with the opening quote of the target, so the loop below starts at the
    // target's first character.
    const qsizetype start = execStart.indexOf(keyArgument);
    if (start < 0)
        return std::nullopt;
    QString target;
    for (qsizetype i = start + keyArgument.size(); i < execStart.size(); ++i) {
        if (execStart[i] == u'"')
            break;
        // The character after a backslash is taken literally, so an escaped quote does not end the
        // target.
        if (execStart[i] == u'\\' && i + 1 < execStart.size())
            ++i;
        target += execStart[i];
    }
    // The doubled signs are undone last: "50%% \"x\"" in the unit is read as 50% "x".
    read.Target = target.replace(QStringLiteral("%%"), QStringLiteral("%"))
                      .replace(QStringLiteral("$$"), QStringLiteral("$"));
    return read;
}

QDateTime NextRun(const TSchedule &schedule, const QDateTime &now)
{
    if (schedule.Period == TSchedule::TPeriod::Hourly) {
        // At 14:20 this is 14:00 and the result 15:00; at exactly 14:00 it is 15:00 as well, since
        // the next run lies after `now`.
        const QDateTime hour(now.date(), QTime(now.time().hour(), 0));
        return hour.addSecs(3600);
    }
    QDateTime next(now.date(), schedule.Time);
    // A run due exactly at `now` counts as past. With Wednesday 02:30 and `now` on Wednesday at
    // 10:00, the loop goes on seven days to the next Wednesday. Weekday must be 1 to 7, the values
    // dayOfWeek() gives, for the loop to end.
    while (next <= now || (schedule.Period == TSchedule::TPeriod::Weekly &&
                           next.date().dayOfWeek() != schedule.Weekday))
        next = next.addDays(1);
    return next;
}

QString NextRunText(const TSchedule &schedule, const QDateTime &now)
{
    return NextRun(schedule, now).toString(QStringLiteral("yyyy-MM-dd HH:mm"));
}

QHash<QString, TSchedule> ProfileSchedules(const QString &dataFolder)
{
    QHash<QString, TSchedule> schedules;
    // Timers of other Data folders and those ReadSchedule cannot interpret give no value and are
    // left out, so a missing key does not prove that no timer file exists.
    for (const QString &idKey : scheduledKeys())
        if (const std::optional<TProfileSchedule> read = ReadSchedule(idKey, dataFolder))
            schedules.insert(idKey, read->Schedule);
    return schedules;
}
