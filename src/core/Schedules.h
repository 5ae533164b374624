#pragma once

// A profile's backup schedule: a systemd user timer and the service it starts, named
// "fernhold-<profile key>" in $XDG_CONFIG_HOME/systemd/user (~/.config/systemd/user), running
// fernhold-cli with absolute paths; or, where there is no user manager, the equivalent crontab
// line. The timer is persistent, so a run missed while the computer was off happens at the next
// start. The units are the schedule's only record: nothing is stored in the profile.

#include <QDateTime>
#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>
#include <QTime>
#include <optional>
#include <stdexcept>

struct TSchedule {
    enum class TPeriod { Hourly, Daily, Weekly };
    TPeriod Period = TPeriod::Daily;
    int Weekday = 1; // 1 Monday .. 7 Sunday, for Weekly
    QTime Time;      // for Daily and Weekly
};

// A schedule that cannot be written: a value holds a control character (a line break, a tab, any
// other below U+0020, or DEL), which no unit line or crontab line can hold as a value; quoted or
// not, a line break would start a line of its own. The text says which value.
class ScheduleRefused : public std::runtime_error
{
public:
    using std::runtime_error::runtime_error;
};

// The three-letter day names systemd and the tool use, Monday first.
const QStringList &WeekdayNames();

QString ScheduleUnitFolder();
QString ScheduleUnitName(const QString &idKey);

// The timer's calendar: "*-*-* 02:30:00", "Mon *-*-* 02:30:00", "*-*-* *:00:00".
QString OnCalendarText(const TSchedule &schedule);
// The tool's arguments for the scheduled backup (the program first).
QStringList ScheduledBackupCommand(const QString &tool, const QString &dataFolder,
                                   const QString &idKey, const QString &target);
QString TimerUnitText(const QString &profileName, const TSchedule &schedule);
QString ServiceUnitText(const QString &profileName, const QStringList &command);
// Throws ScheduleRefused when a value of `command` holds a control character.
QString CronLine(const TSchedule &schedule, const QStringList &command);

// Writes both units; throws ScheduleRefused (nothing written) when the profile name or a value of
// `command` holds a control character, FileError when a unit cannot be written.
void WriteScheduleUnits(const QString &idKey, const QString &profileName, const TSchedule &schedule,
                        const QStringList &command);
// Writes the units and enables the timer through the user manager. False when it could not be
// enabled (no user manager, a container): the units are written, and EnableCommandText says
// how to enable them. Throws as WriteScheduleUnits does.
bool ApplySchedule(const QString &idKey, const QString &profileName, const TSchedule &schedule,
                   const QStringList &command);
QString EnableCommandText(const QString &idKey);

// The schedule of a profile of `dataFolder` and its target, read back from its units; nothing
// when it has none.
struct TProfileSchedule {
    TSchedule Schedule;
    QString Target;
};
std::optional<TProfileSchedule> ReadSchedule(const QString &idKey, const QString &dataFolder);
// When the schedule next starts a backup after `now`.
QDateTime NextRun(const TSchedule &schedule, const QDateTime &now);
// The same as the program shows it: "2026-12-17 02:30".
QString NextRunText(const TSchedule &schedule, const QDateTime &now);

// Stops and removes the profile's units when they run a backup of `dataFolder` (another Data
// folder's profile may have the same key); true when there were such units.
bool RemoveScheduleUnits(const QString &idKey, const QString &dataFolder);

struct TListedSchedule {
    QString IdKey;
    QString OnCalendar;
    QString ExecStart;
};
// The schedules of `dataFolder`'s profiles, by unit name.
QList<TListedSchedule> ListSchedules(const QString &dataFolder);
// The same, read back, by profile key.
QHash<QString, TSchedule> ProfileSchedules(const QString &dataFolder);
