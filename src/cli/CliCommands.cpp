/*
 * Parses the tool's command line, runs one command on a data folder and turns the result into an
 * exit status. RunCommandLine checks the command against kCommands, works out the data folder and
 * tries to lock it. With the lock, TCliSession::Run reads the store and calls the command's
 * method; without it, RunBeside hands a backup, count or check to the desktop program and refuses
 * the rest. Both ways share the same status functions, so scripts see the same codes. Refusals
 * travel as TCliError and data file failures as FileError up to RunCommandLine, which prints them.
 */
#include "CliCommands.h"

#include "HandOverClient.h"
#include "RecordOutput.h"
#include "TerminalFrontEnd.h"
#include "core/BackupTargets.h"
#include "core/DataStore.h"
#include "core/FileError.h"
#include "core/ItemPaths.h"
#include "core/Records.h"
#include "core/Schedules.h"
#include "core/platform/CommandChannel.h"
#include "core/platform/Console.h"
#include "core/platform/FileNames.h"
#include "core/platform/FileSystem.h"
#include "core/platform/SingleInstance.h"
#include "core/platform/SystemError.h"
#include "core/runloop/RunFlags.h"
#include "engine/BackupEngine.h"
#include "engine/RemoteTarget.h"
#include "engine/RunNotice.h"
#include "history/BackgroundHistory.h"
#include "history/HistoryExport.h"
#include "logs/LogBuffer.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QJsonValue>
#include <QTextStream>
#include <exception>
#include <optional>

namespace
{

// Printed on standard output by --help and appended to several usage errors. It is written by
// hand, so a change to kCommands or to the parser's options needs one here too. The last line ends
// with a line break, which the handler in RunCommandLine looks for before it adds its own.
const QString kUsage = QStringLiteral(
    "Usage: fernhold-cli [--data DIR] [--quiet] COMMAND [ARGUMENTS]\n"
    "       fernhold-cli --version | --help\n"
    "\n"
    "Commands:\n"
    "  list [--format tsv|json]   the profiles and their statistics\n"
    "  create NAME [DESCRIPTION]  create a profile (its name must be new)\n"
    "  rename PROFILE NEW-NAME    give a profile another name\n"
    "  delete PROFILE [--yes]     delete a profile; its item list and history go to the\n"
    "                             trash (--yes: without the question)\n"
    "  items PROFILE [--format tsv|json]\n"
    "                             a profile's folders and files, their target folders\n"
    "                             and exclusions\n"
    "  add PROFILE PATH [--target DIR] [--exclude \"PATTERNS\"] [--allow-missing]\n"
    "                             add a folder or a file to a profile, or change its\n"
    "                             target folder and exclusions; a path that does not\n"
    "                             exist is refused unless --allow-missing is given\n"
    "  remove PROFILE PATH        remove a folder or a file from a profile\n"
    "  options PROFILE [--conflict skip|overwrite|update] [--layout relative|full|flat]\n"
    "          [--skip-hidden yes|no] [--keep-versions DAYS] [--keep-owners yes|no]\n"
    "                             show or change a profile's backup options\n"
    "  backup PROFILE TARGET [--no-history] [--no-wait] [--notify]\n"
    "                             back up a profile into the folder TARGET, or to\n"
    "                             an rclone remote as NAME:FOLDER; --notify\n"
    "                             shows a desktop notification when it ends\n"
    "  restore PROFILE [PATH...] [--to DIR] [--at DATE] [--overwrite newer|never|always]\n"
    "          [--dry-run]\n"
    "                             get backed-up files back: every file of the profile's\n"
    "                             history, or those below each PATH, to their original\n"
    "                             places or below DIR; --at \"YYYY-MM-DD [HH:MM[:SS]]\"\n"
    "                             restores what was backed up at that moment (a date\n"
    "                             alone: its end) from the kept versions; --overwrite\n"
    "                             newer (the default) keeps a file that is newer than the\n"
    "                             copy; --dry-run lists what would be restored where\n"
    "                             (copies and versions on an rclone remote come back\n"
    "                             through it)\n"
    "  count PROFILE [--no-wait]  count the files and bytes a profile covers\n"
    "  check PROFILE [--format tsv|json] [--no-wait]\n"
    "                             list the files its backup history does not hold yet\n"
    "  history PROFILE [--format tsv|json]\n"
    "                             totals of a profile's backup history\n"
    "  export PROFILE FILE [--html|--text]\n"
    "                             write a profile's backup history to FILE as a web page\n"
    "                             or as tab-separated text (by default as FILE's name ends:\n"
    "                             .html or .htm, otherwise text)\n"
    "  schedule PROFILE TARGET --daily HH:MM | --weekly DAY HH:MM | --hourly [--cron]\n"
    "                             back up PROFILE into TARGET by itself: writes and\n"
    "                             enables systemd user units (--cron: prints a crontab\n"
    "                             line instead); DAY is Mon, Tue, ... Sun\n"
    "  schedule PROFILE --off     remove a profile's schedule\n"
    "  schedule --list            the scheduled profiles and when they run\n"
    "\n"
    "PROFILE is a profile's name or its number. --data DIR uses the data folder DIR.\n"
    "--quiet hides the progress line. Ctrl+C stops a backup, a count or a check.\n"
    "While Fernhold is open on the data folder, it runs the backup, count or check and\n"
    "the tool shows it; --no-wait ends at once when Fernhold is running another one.\n"
    "Exit status: 0 done, 1 some copies failed, sources are missing or unreadable or a\n"
    "data file could not be saved, 2 usage or data error, 3 stopped, 4 not enough space\n"
    "on the target disk or on the disk of the data folder, 5 busy: the data folder is in\n"
    "use and the command cannot be handed over.\n");

// A word's position is the number stored in the profile's FileConflict, so "update" is stored as
// 2. Reordering or inserting words would change what saved profiles mean. The same holds for the
// layout words and DirStruct.
const QStringList kConflictWords = {"skip", "overwrite", "update"};
const QStringList kLayoutWords = {"relative", "full", "flat"};
// "no" comes first so that the position works as a flag: 0 for no, 1 for yes. The options command
// also indexes this list with a boolean when it prints.
const QStringList kYesNoWords = {"no", "yes"};
// The position is cast straight to TRestoreOverwrite, so the order here must stay that of the
// enum.
const QStringList kOverwriteWords = {"newer", "never", "always"};
// Ten years: enough for any plan, and far from the limits of date arithmetic.
constexpr qint64 kMostKeepDays = 3650;

// One command's rules for commandSpec. The argument limits leave out the command word itself, and
// Options holds long option names without their dashes.
struct TCommandSpec {
    QString Name;
    int MinArguments;
    int MaxArguments;
    QStringList Options;
};

// The limit of restore stands for any number of paths. schedule allows 0 to 3 arguments because
// --list takes none and --weekly needs PROFILE, TARGET and HH:MM; schedule and scheduleOf narrow
// that down.
const QList<TCommandSpec> kCommands = {
    {"list", 0, 0, {"format"}},
    {"create", 1, 2, {}},
    {"add", 2, 2, {"target", "exclude", "allow-missing"}},
    {"options", 1, 1, {"conflict", "layout", "skip-hidden", "keep-versions", "keep-owners"}},
    {"restore", 1, 100000, {"to", "at", "overwrite", "dry-run"}},
    {"backup", 2, 2, {"no-history", "no-wait", "notify"}},
    {"count", 1, 1, {"no-wait"}},
    {"check", 1, 1, {"format", "no-wait"}},
    {"history", 1, 1, {"format"}},
    {"items", 1, 1, {"format"}},
    {"remove", 2, 2, {}},
    {"rename", 2, 2, {}},
    {"delete", 1, 1, {"yes"}},
    {"export", 2, 2, {"html", "text"}},
    {"schedule", 0, 3, {"daily", "weekly", "hourly", "off", "list", "cron"}},
};
// The options that belong to particular commands; commandSpec walks this list to refuse one that
// does not fit. An option that is added to the parser but left out here would be accepted with
// every command and ignored. data, quiet, help and version are absent because they are not tied to
// a command.
const QStringList kCommandOptions = {
    "target", "exclude",   "allow-missing", "conflict",   "layout",  "no-history",    "skip-hidden",
    "format", "yes",       "html",          "text",       "no-wait", "notify",        "daily",
    "weekly", "hourly",    "off",           "list",       "cron",    "keep-versions", "to",
    "at",     "overwrite", "dry-run",       "keep-owners"};
// Commands that only read: they make no data folder and write nothing in it.
const QStringList kReadingCommands = {"list", "items", "count", "check", "history", "export"};
// The commands the desktop program runs for the tool while it holds the data folder.
const QStringList kHandedOverCommands = {"backup", "count", "check"};

// A refusal: the message goes to standard error and the tool ends with `Code`.
struct TCliError {
    // Shown as it stands, without an "Error:" in front, so it has to read as a full message.
    QString Message;
    // Applies to the throws that give only a message, such as a bad option word; a busy data
    // folder passes its own code.
    int Code = ecUsage;
};

// Shared by profileRow and by the NoProfile answer of the desktop program, so an unknown profile
// reads the same wherever it was looked up.
QString noProfileMessage(const QString &nameOrKey)
{
    return QStringLiteral("No profile is named or numbered \"%1\"; fernhold-cli list shows them.")
        .arg(nameOrKey);
}

// The backup's target: a remote ("name:folder") that rclone knows, as given, or an existing
// folder as an absolute path.
QString targetFolder(const QString &target)
{
    // Filled in when the target is refused; an empty result is the sign of that, and the text then
    // becomes the message.
    QString problem;
    const QString usable = UsableBackupTarget(target, problem);
    if (usable.isEmpty())
        throw TCliError{problem};
    return usable;
}

// A count's, check's or history's exit status; `stopped`: a stop was requested by its end.
int scanStatus(std::optional<TScanOutcome> outcome, bool stopped)
{
    // The stop is tested first, so a scan that was both incomplete and stopped gives ecStopped. An
    // outcome without a value equals neither constant and, without a stop, gives ecDone.
    if (outcome == TScanOutcome::Stopped || stopped)
        return ecStopped;
    return outcome == TScanOutcome::Incomplete ? ecCopiesFailed : ecDone;
}

// The word for an option number, or the number itself when it has none.
QString optionWord(const QStringList &words, qint64 value)
{
    // With the layout words, 2 gives "flat" and 7 gives "7". The range test also keeps a negative
    // stored number from being used as an index.
    return value >= 0 && value < words.size() ? words[value] : QString::number(value);
}

int optionNumber(const QStringList &words, const QString &word, const QString &option)
{
    // The match is exact, letter case included: "update" gives 2 for --conflict, while "Update" is
    // refused with the list of valid words.
    const qsizetype index = words.indexOf(word);
    if (index < 0)
        throw TCliError{QStringLiteral("--%1 takes one of: %2").arg(option, words.join(", "))};
    return int(index);
}

// Refuses text that would split a record.
QString storable(const QString &text)
{
    // Returning the text unchanged lets callers wrap a value where they use it, so the refusal
    // comes before the value reaches a record.
    if (!IsStorableText(text))
        throw TCliError{SeparatorRefusedNote};
    return text;
}

// Holds what one command needs: the parsed options, the store and the two output streams.
// RunCommandLine calls either Run, when it has the lock on the data folder, or RunBeside, when it
// has not; RunBeside neither loads nor opens the store. The parser and the streams are held by
// reference and must outlive the session.
class TCliSession
{
public:
    // The progress line needs a terminal on standard error as well as no --quiet, so an error
    // stream that goes to a file does not fill with updates.
    TCliSession(const QCommandLineParser &parser, const QString &programFolder,
                const QString &dataFolderName, QTextStream &out, QTextStream &err)
        : m_parser(parser), m_store(programFolder, dataFolderName), m_out(out), m_err(err),
          m_showProgress(!parser.isSet("quiet") && StandardErrorIsTerminal())
    {
    }

    // Lets RunCommandLine learn the data folder for the lock before Run has loaded anything from
    // it.
    const DataStore &Store() const { return m_store; }

    int Run(const QString &command, const QStringList &arguments)
    {
        // The choice depends on kReadingCommands alone, so a new command that writes must stay out
        // of that list, and one that only reads belongs in it.
        if (kReadingCommands.contains(command))
            m_store.Load();
        else
            m_store.Open();
        if (command == "list")
            return list();
        if (command == "create")
            return create(arguments[0], arguments.value(1));
        if (command == "schedule")
            return schedule(arguments);
        // The commands below act on an existing profile. list and create have none to look up, and
        // schedule may come without arguments (--list), where arguments[0] would be out of range;
        // that is why those three are handled first.
        const int row = profileRow(arguments[0]);
        if (command == "add")
            return add(row, arguments[1]);
        if (command == "remove")
            return remove(row, arguments[1]);
        if (command == "rename")
            return rename(row, arguments[1]);
        if (command == "delete")
            return deleteProfile(row);
        if (command == "items")
            return listItems(row);
        if (command == "export")
            return exportHistory(row, arguments[1]);
        if (command == "options")
            return options(row);
        if (command == "backup")
            return backup(row, arguments[1]);
        if (command == "restore")
            return restore(row, arguments.mid(1));
        // history has two outputs: with --format it writes its totals as a record here, and
        // without it falls through to scan, which lets the engine report them for people.
        if (command == "history" && m_parser.isSet("format"))
            return historyTotals(row);
        return scan(command, row);
    }

    // While the desktop program holds the data folder: a backup, count or check runs there;
    // anything else is refused.
    int RunBeside(TSingleInstance &instance, const QString &command, const QStringList &arguments)
    {
        // The desktop program and another fernhold-cli hold the same lock, but only the desktop
        // program answers on the socket. No connection is therefore taken to mean that another
        // tool is at work.
        const std::unique_ptr<QLocalSocket> socket = instance.ConnectToRunningProgram();
        if (!socket)
            throw TCliError{QStringLiteral("The data folder %1 is in use by another "
                                           "fernhold-cli; try again when it has finished.")
                                .arg(m_store.DataFolder()),
                            ecBusy};
        // Tested only once the desktop program has answered, so that the message can name it as
        // the one to close.
        if (!kHandedOverCommands.contains(command))
            throw TCliError{QStringLiteral("Fernhold is open on the data folder %1, and "
                                           "fernhold-cli %2 cannot run beside it. Close "
                                           "Fernhold and run the command again, or make the "
                                           "change in Fernhold's main window.")
                                .arg(m_store.DataFolder(), command),
                            ecBusy};
        // The order is fixed by TRequestField on the receiving side, which expects the protocol
        // version and the data folder in front. A count or check then makes 5 fields and a backup
        // 7; any other number is refused there.
        QStringList request{command, m_parser.isSet("no-wait") ? "no-wait" : "wait", arguments[0]};
        // The target is checked and made absolute here, because a relative path refers to the
        // tool's working folder and not to the desktop program's. The last field is "1" when the
        // history may be used, so --no-history sends "0". --notify is not sent: the desktop
        // program announces the end of each handed-over backup anyway.
        if (command == "backup")
            request << targetFolder(arguments[1]) << (m_parser.isSet("no-history") ? "0" : "1");
        // As a direct run: records on standard output, the lines people read on standard error.
        const bool records = command == "check" && m_parser.isSet("format");
        TerminalFrontEnd front(records ? m_err : m_out, m_err, m_showProgress);
        // Blocks until the operation has ended, was turned down or the connection is gone; the
        // output of the run reaches `front` meanwhile.
        const THandOverAnswer answer = HandOverCommand(
            *socket, EncodeCommandRequest(m_store.DataFolder(), request), front, m_err);
        switch (answer.Kind) {
        case THandOverAnswer::TKind::Ended:
            // The records come after the run because `front` collects the reported files as they
            // arrive.
            if (records)
                printNewFiles(front.NewFiles());
            // The end line says which kind of result it carries. LastStatus is the closing summary
            // that `front` received, printed by backupStatus as in a direct run.
            return answer.End.IsBackup
                       ? backupStatus(answer.End.Report, front.LastStatus(), answer.End.Stopped)
                       : scanStatus(answer.End.Scan, answer.End.Stopped);
        case THandOverAnswer::TKind::Busy:
            throw TCliError{QStringLiteral("Fernhold is running a backup, a count or a check on "
                                           "the data folder %1; try again when it has "
                                           "finished, or leave out --no-wait to wait for it.")
                                .arg(m_store.DataFolder()),
                            ecBusy};
        // The desktop program looks the profile up in its own store, since this session has not
        // loaded one; its answer holds no text, so the message is made here.
        case THandOverAnswer::TKind::NoProfile:
            throw TCliError{noProfileMessage(arguments[0])};
        case THandOverAnswer::TKind::Refused:
            throw TCliError{answer.Message, ecBusy};
        // Leaves the switch for the lines below it, the only case that gets there.
        case THandOverAnswer::TKind::Lost:
            break;
        }
        m_out.flush();
        m_err << QStringLiteral("Error: Fernhold ended before the %1 finished.\n").arg(command);
        // A connection that goes away after Ctrl+C counts as the stop that was asked for. Without
        // one, the operation was cut short and must not look like a success.
        return StopFlag != RunFlagOff ? ecStopped : ecCopiesFailed;
    }

private:
    // Takes a name or a number. Typing the IDKey itself is unambiguous and skips the check for a
    // shared name; if profiles 3 and 5 share a name, that name is refused and the message gives
    // both numbers.
    int profileRow(const QString &nameOrKey) const
    {
        const int row = m_store.FindProfile(nameOrKey);
        if (row < 0)
            throw TCliError{noProfileMessage(nameOrKey)};
        // Names made before the tool refused a taken one may be shared; the first is no guess
        // to act on.
        if (token(row, "IDKey") != nameOrKey) {
            if (const int other = m_store.ProfileNamed(token(row, "Name"), row); other >= 0)
                throw TCliError{QStringLiteral("Profiles %1 and %2 are both named \"%3\"; give "
                                               "the number of the one you mean.")
                                    .arg(token(row, "IDKey"), token(other, "IDKey"), nameOrKey)};
        }
        return row;
    }

    QString token(int row, const char *name) const
    {
        return m_store.ProfileList.GetTokenStr(row, QString::fromLatin1(name));
    }

    int list()
    {
        // These names are what scripts read, and some differ from the store's own: Description is
        // read from Desc, Items from DirCount and Layout from DirStruct. The values in AddRow must
        // keep the same order as the names.
        TRecordOutput output({"IDKey", "Name", "Description", "Items", "Conflict", "Layout",
                              "LastBackupDir", "BackupDate", "BackupedFiles", "BackupedSize",
                              "DiskFree", "DiskSize"});
        const TStrList &profiles = m_store.ProfileList;
        for (int row = 0; row < profiles.Count(); ++row) {
            output.AddRow({number(row, "IDKey"), OneLineText(token(row, "Name")),
                           OneLineText(token(row, "Desc")), number(row, "DirCount"),
                           optionWord(kConflictWords, profiles.GetTokenAsInt(row, "FileConflict")),
                           optionWord(kLayoutWords, profiles.GetTokenAsInt(row, "DirStruct")),
                           text(row, "LastBackupDir"), text(row, "BackupDate"),
                           number(row, "BackupedFile"), number(row, "BackupedSize"),
                           number(row, "DiskFree"), number(row, "DiskSize")});
        }
        m_out << output.Text(outputFormat());
        return ecDone;
    }

    // A token for the record output: its number, or null when it is empty.
    QJsonValue number(int row, const char *name) const
    {
        // The conversion fails for an empty token and for text that is no number, and both give
        // null. A profile without a recorded backup size thus shows null and not 0, which would be
        // a size.
        bool ok = false;
        const qint64 value = token(row, name).trimmed().toLongLong(&ok);
        return ok ? QJsonValue(value) : QJsonValue();
    }

    QJsonValue text(int row, const char *name) const
    {
        // An empty token becomes null here too, so that the records tell "nothing stored" the same
        // way for text and for numbers.
        const QString value = token(row, name);
        return value.isEmpty() ? QJsonValue() : QJsonValue(value);
    }

    TOutputFormat outputFormat() const
    {
        // Tab-separated text is the default, so commands can call this whether or not --format was
        // given.
        if (!m_parser.isSet("format"))
            return TOutputFormat::Tsv;
        if (const auto format = OutputFormatNamed(m_parser.value("format")))
            return *format;
        throw TCliError{QStringLiteral("--format takes one of: tsv, json")};
    }

    int create(const QString &name, const QString &description)
    {
        // There is no row to leave out of the comparison, so -1 is passed and each stored profile
        // counts as another one.
        const QString storedName = newName(name, -1);
        // The description gets the same treatment as a name: trimmed, checked for separators and
        // with its line breaks encoded, so that it stays inside one record.
        const int row =
            m_store.AddProfile(storedName, EncodeLineBreaks(storable(description.trimmed())));
        m_out
            << QStringLiteral("Created profile %1: %2\n").arg(token(row, "IDKey"), name.trimmed());
        return ecDone;
    }

    int add(int row, const QString &path)
    {
        // A relative path counts from the working folder. cleanPath also resolves ".." and drops a
        // trailing slash, so "docs/" and "docs" lead to the same text; the lookups below make up
        // for the lost slash.
        const QString absolute = QDir::cleanPath(QFileInfo(path).absoluteFilePath());
        if (!IsStorablePath(absolute))
            throw TCliError{QStringLiteral("This name cannot be stored: ") + absolute};
        const QString itemFile = m_store.ItemListFileName(token(row, "IDKey"));
        QStringList unreadable;
        // Lines that have no path are set aside in `unreadable` and must be handed to SaveItemList
        // below; otherwise saving would drop them from the file.
        TStrList items = loadItems(row, unreadable);
        // Refused before the list is touched: the target folder of an item must stay inside the
        // backup's target.
        if (m_parser.isSet("target") && LeavesBackupTarget(m_parser.value("target")))
            throw TCliError{ParentFolderRefused};
        // A mistyped path would otherwise back up nothing, run after run.
        if (!PathExists(absolute)) {
            if (!m_parser.isSet("allow-missing"))
                throw TCliError{QStringLiteral("%1 does not exist; add it with --allow-missing "
                                               "if it will be there when backups run.")
                                    .arg(DisplayFileName(absolute))};
            // With nothing on disk to look at, a folder cannot be told from a file, so the note
            // says which one was assumed.
            m_err << QStringLiteral("Note: %1 does not exist; it is added as a file.\n")
                         .arg(DisplayFileName(absolute));
        }
        // A negative result means that no item was added, which is the case for a path that is
        // already in the list. The command then turns into a change of that item.
        int item = AddPath(items, absolute);
        const bool added = item >= 0;
        if (!added)
            item = FindItem(items, absolute);
        // Folders are listed with a trailing slash, which cleanPath took away: for /home/docs the
        // second lookup tries /home/docs/.
        if (item < 0)
            item = FindItem(items, absolute + u'/');
        // Neither added nor found, so there is no item that the options below could apply to.
        if (item < 0)
            throw TCliError{QStringLiteral("This path cannot be added: ") + absolute};
        // Only the options that were given are written; an existing item keeps its other setting.
        if (m_parser.isSet("target"))
            items.UpdateTokenData(item, "TargetDir",
                                  StoredTargetDir(storable(m_parser.value("target"))));
        if (m_parser.isSet("exclude"))
            items.UpdateTokenData(item, "Exclude",
                                  StoredExclusions(storable(m_parser.value("exclude"))));
        // The list is saved before the profile's item count. Should saving throw, the count still
        // fits the list that is on disk.
        SaveItemList(items, unreadable, itemFile);
        m_store.SetProfileDirCount(row, items.Count());
        m_out << (added ? QStringLiteral("Added ") : QStringLiteral("Updated "))
              << DisplayFileName(items.GetTokenStr(item, "File"))
              << QStringLiteral("  (target folder ") << items.GetTokenStr(item, "TargetDir")
              << QStringLiteral(", exclusions \"") << items.GetTokenStr(item, "Exclude")
              << QStringLiteral("\")\n");
        // A remark and no refusal: the item is saved by now and the status stays ecDone. It goes
        // to standard error to keep it apart from the result.
        if (const QString note = SharedTargetDirNote(items, item); !note.isEmpty())
            m_err << note << '\n';
        return ecDone;
    }

    // A name as stored, refused when it is empty, cannot be stored or is another profile's
    // than the one at `row`.
    QString newName(const QString &typed, int row) const
    {
        if (typed.trimmed().isEmpty())
            throw TCliError{QStringLiteral("A profile needs a name.")};
        // The comparison uses the stored form, trimmed and with line breaks encoded, because that
        // is the form the other profiles' names have.
        const QString stored = EncodeLineBreaks(storable(typed.trimmed()));
        // Leaving out `row` lets a profile take its own name again, so "photos" can be renamed to
        // "Photos" although letter case does not tell names apart.
        const int other = m_store.ProfileNamed(stored, row);
        if (other >= 0)
            throw TCliError{QStringLiteral("Profile %1 is named \"%2\" already; choose another "
                                           "name (letter case does not tell names apart).")
                                .arg(token(other, "IDKey"), OneLineText(token(other, "Name")))};
        return stored;
    }

    int rename(int row, const QString &name)
    {
        // Read before the update, which overwrites the only copy of the old name.
        const QString before = OneLineText(token(row, "Name"));
        m_store.UpdateProfileToken(row, "Name", newName(name, row));
        m_out << QStringLiteral("Renamed profile %1: %2 -> %3\n")
                     .arg(token(row, "IDKey"), before, OneLineText(token(row, "Name")));
        return ecDone;
    }

    int deleteProfile(int row)
    {
        // Copied now because the closing line needs them, and after DeleteProfile the row no
        // longer stands for this profile.
        const QString idKey = token(row, "IDKey");
        const QString name = OneLineText(token(row, "Name"));
        if (!m_parser.isSet("yes")) {
            // Without a terminal nobody can answer, and reading would take whatever is piped in as
            // the answer. A script has to say --yes instead.
            if (!StandardInputIsTerminal())
                throw TCliError{QStringLiteral("delete asks before it deletes a profile, and no "
                                               "one is at a terminal to answer: add --yes to "
                                               "delete profile %1 (%2).")
                                    .arg(idKey, name)};
            const QString desc = OneLineText(token(row, "Desc"));
            m_err << QStringLiteral("Delete profile %1 \"%2\"%3? Its item list and history go "
                                    "to the trash. [y/N] ")
                         .arg(idKey, name, desc.isEmpty() ? desc : " (" + desc + ')');
            // The question ends without a line break and the stream is buffered, so without this
            // the tool would wait for an answer to a question that is not on the screen yet.
            m_err.flush();
            const QString answer = QTextStream(stdin).readLine().trimmed().toLower();
            // Anything but "y" or "yes", in any letter case, keeps the profile. That includes a
            // plain Enter and the end of input, which both give an empty answer. Declining is a
            // normal end and gives ecDone.
            if (answer != "y" && answer != "yes") {
                m_out << QStringLiteral("Nothing was deleted.\n");
                return ecDone;
            }
        }
        // The main window deletes through the same call.
        m_store.DeleteProfile(row);
        m_out << QStringLiteral("Deleted profile %1: %2 (its item list and history are in the "
                                "trash)\n")
                     .arg(idKey, name);
        return ecDone;
    }

    // The item list of the profile at `row`; lines without a path are taken out into
    // `unreadable`, to be written back unchanged.
    TStrList loadItems(int row, QStringList &unreadable) const
    {
        TStrList items = MakeItemList();
        items.LoadFromFile(m_store.ItemListFileName(token(row, "IDKey")));
        // Has to happen before the sort and before callers use positions: afterwards each line in
        // `items` has a path.
        unreadable = TakeUnreadableItems(items);
        items.Sort();
        return items;
    }

    int listItems(int row)
    {
        // Needed for the call only; nothing is written back here, so the lines set aside are not
        // used.
        QStringList unreadable;
        const TStrList items = loadItems(row, unreadable);
        TRecordOutput output({"Path", "TargetDir", "Exclude"});
        for (int item = 0; item < items.Count(); ++item)
            output.AddRow({items.GetTokenStr(item, "File"), items.GetTokenStr(item, "TargetDir"),
                           items.GetTokenStr(item, "Exclude")});
        m_out << output.Text(outputFormat());
        return ecDone;
    }

    int remove(int row, const QString &path)
    {
        // Made absolute in the same way as in add, so the spelling that added an item also removes
        // it. The path need not exist, which allows removing an item whose folder is gone.
        const QString absolute = QDir::cleanPath(QFileInfo(path).absoluteFilePath());
        QStringList unreadable;
        TStrList items = loadItems(row, unreadable);
        // Tried as a file first and then with the trailing slash that marks a folder, like the
        // lookups in add.
        int item = FindItem(items, absolute);
        if (item < 0)
            item = FindItem(items, absolute + u'/');
        if (item < 0)
            throw TCliError{QStringLiteral("%1 is not an item of profile %2; its items are "
                                           "listed by: fernhold-cli items %2")
                                .arg(DisplayFileName(absolute), token(row, "IDKey"))};
        // Taken before Delete, after which the position stands for another item or for none.
        const QString removed = items.GetTokenStr(item, "File");
        items.Delete(item);
        SaveItemList(items, unreadable, m_store.ItemListFileName(token(row, "IDKey")));
        // Follows the save for the same reason as in add: the count must describe the list that
        // was written.
        m_store.SetProfileDirCount(row, items.Count());
        m_out << QStringLiteral("Removed ") << DisplayFileName(removed) << '\n';
        return ecDone;
    }

    int exportHistory(int row, const QString &file)
    {
        if (m_parser.isSet("html") && m_parser.isSet("text"))
            throw TCliError{QStringLiteral("Give --html or --text, not both.")};
        const QString fileName = QFileInfo(file).absoluteFilePath();
        // An option outranks the file name, and the ending is compared without regard to letter
        // case. "report.HTM" gives a web page, "report.html" with --text gives text, and
        // "report.txt" gives text unless --html is set.
        const bool html =
            m_parser.isSet("html") ||
            (!m_parser.isSet("text") && (fileName.endsWith(".html", Qt::CaseInsensitive) ||
                                         fileName.endsWith(".htm", Qt::CaseInsensitive)));
        // Handed to the loader and both writers so that Ctrl+C can end a long export between
        // steps.
        const auto keepGoing = [] { return StopFlag == RunFlagOff; };
        THistoryView view;
        // A false result is taken as a stop, since `keepGoing` is what ends the loading early.
        if (!view.LoadList(m_store.HistFileName(token(row, "IDKey")), keepGoing))
            return ecStopped;
        // The title the History window shows, which heads its web page too.
        const QString title = OneLineText(token(row, "Name")) + QStringLiteral(" : ") +
                              OneLineText(token(row, "Desc"));
        if (html) {
            // The two writers report differently: this one returns the reason as text, empty on
            // success, while WriteTextExport returns only whether it worked and gets a general
            // message.
            const QString error =
                WriteHtmlExport(fileName, view, title, QDate::currentDate(), keepGoing);
            if (!error.isEmpty())
                throw FileError(
                    QStringLiteral("Cannot write file \"%1\". %2").arg(fileName, error));
        } else if (!WriteTextExport(fileName, view, keepGoing)) {
            throw FileError(QStringLiteral("Cannot write file \"%1\"; choose a file in a folder "
                                           "you can write to.")
                                .arg(fileName));
        }
        // Asked before the closing line, so that an export which was stopped does not claim to
        // have written its entries.
        if (StopFlag != RunFlagOff)
            return ecStopped;
        m_out << QStringLiteral("Exported %1 entries to %2\n")
                     .arg(view.RowCount())
                     .arg(DisplayFileName(fileName));
        return ecDone;
    }

    void printNewFiles(const QList<TNewFileReport> &files)
    {
        TRecordOutput output({"Path", "Size", "Modified", "RecordedSize", "RecordedModified"});
        for (const TNewFileReport &file : files) {
            // The recorded size arrives as text. `known` becomes true only when it is a whole
            // number; otherwise the column is null, which keeps "no record" apart from a recorded
            // size of 0.
            bool known = false;
            const qint64 recordedSize = file.RecordedSize.toLongLong(&known);
            const QDateTime recorded =
                QDateTime::fromString(file.RecordedDate, QStringLiteral("yyyy-MM-dd HH:mm:ss"));
            // The recorded date has three cases: one that parses is written in the ISO form, an
            // empty one becomes null, and any other text is passed on as it was found, so nothing
            // in the record is hidden.
            output.AddRow({file.Path, file.Size,
                           IsoDateTime(QDateTime::fromMSecsSinceEpoch(file.Modified)),
                           known ? QJsonValue(recordedSize) : QJsonValue(),
                           recorded.isValid()            ? QJsonValue(IsoDateTime(recorded))
                           : file.RecordedDate.isEmpty() ? QJsonValue()
                                                         : QJsonValue(file.RecordedDate)});
        }
        m_out << output.Text(outputFormat());
    }

    int historyTotals(int row)
    {
        BackgroundHistory history(m_store);
        // A false result ends the command as stopped, before any total is printed, so a script
        // does not take a partial sum for the whole.
        if (!history.OpenHistory(row))
            return ecStopped;
        qint64 files = 0;
        qint64 bytes = 0;
        // Adds up the opened history into both variables, so it has to stand between OpenHistory
        // and CloseHistory.
        history.CountBackupedList(files, bytes);
        history.CloseHistory();
        TRecordOutput output({"Files", "Bytes"});
        output.AddRow({files, bytes});
        m_out << output.Text(outputFormat());
        return ecDone;
    }

    int options(int row)
    {
        // Every word is checked before any is stored.
        std::optional<int> conflict, layout, skipHidden;
        if (m_parser.isSet("conflict"))
            conflict = optionNumber(kConflictWords, m_parser.value("conflict"), "conflict");
        if (m_parser.isSet("layout"))
            layout = optionNumber(kLayoutWords, m_parser.value("layout"), "layout");
        if (m_parser.isSet("skip-hidden"))
            skipHidden = optionNumber(kYesNoWords, m_parser.value("skip-hidden"), "skip-hidden");
        // The profile stores the opposite flag, SkipOwners, so the number is turned round when it
        // is written: --keep-owners no is 0 here and stored as 1 - 0 = 1. The closing output turns
        // it back.
        std::optional<int> keepOwners;
        if (m_parser.isSet("keep-owners"))
            keepOwners = optionNumber(kYesNoWords, m_parser.value("keep-owners"), "keep-owners");
        if (conflict)
            m_store.UpdateProfileToken(row, "FileConflict", QString::number(*conflict));
        if (layout)
            m_store.UpdateProfileToken(row, "DirStruct", QString::number(*layout));
        std::optional<qint64> keepDays;
        if (m_parser.isSet("keep-versions")) {
            bool ok = false;
            keepDays = m_parser.value("keep-versions").toLongLong(&ok);
            if (!ok || *keepDays < 0 || *keepDays > kMostKeepDays)
                throw TCliError{QStringLiteral("--keep-versions takes a number of days, 0 (keep "
                                               "none) to %1.")
                                    .arg(kMostKeepDays)};
        }
        if (skipHidden)
            m_store.UpdateProfileToken(row, "SkipHidden", QString::number(*skipHidden));
        if (keepDays)
            m_store.UpdateProfileToken(row, "KeepVersions", QString::number(*keepDays));
        // Written only when it is turned off, or was before, so that a profile that keeps owners
        // keeps its record as it was.
        if (keepOwners && (*keepOwners == 0 || !token(row, "SkipOwners").isEmpty()))
            m_store.UpdateProfileToken(row, "SkipOwners", QString::number(1 - *keepOwners));
        // Read from the store after the changes, so the output shows what is now set. Without
        // options the command only prints these lines.
        const TStrList &profiles = m_store.ProfileList;
        m_out << "conflict\t"
              << optionWord(kConflictWords, profiles.GetTokenAsInt(row, "FileConflict"))
              << "\nlayout\t" << optionWord(kLayoutWords, profiles.GetTokenAsInt(row, "DirStruct"))
              << "\nskip-hidden\t"
              << kYesNoWords[profiles.GetTokenAsBoolean(row, "SkipHidden") ? 1 : 0]
              << "\nkeep-versions\t" << profiles.GetTokenAsInt(row, "KeepVersions")
              << "\nkeep-owners\t"
              << kYesNoWords[profiles.GetTokenAsBoolean(row, "SkipOwners") ? 0 : 1] << '\n';
        return ecDone;
    }

    int schedule(const QStringList &arguments)
    {
        if (m_parser.isSet("list")) {
            if (!arguments.isEmpty())
                throw TCliError{QStringLiteral("schedule --list takes no profile.")};
            // Covers the schedules of this data folder only. One whose profile no longer exists is
            // listed with an empty name, so its number can still be seen.
            for (const TListedSchedule &listed : ListSchedules(m_store.DataFolder())) {
                const int row = m_store.FindProfile(listed.IdKey);
                m_out << listed.IdKey << '\t' << (row >= 0 ? token(row, "Name") : QString()) << '\t'
                      << listed.OnCalendar << '\n';
            }
            return ecDone;
        }
        if (arguments.isEmpty())
            throw TCliError{QStringLiteral("schedule needs a profile, or --list.")};
        const int row = profileRow(arguments[0]);
        // The unit names and the scheduled command carry the number and not the name, so renaming
        // the profile leaves its schedule working.
        const QString idKey = token(row, "IDKey");
        const QString name = token(row, "Name");
        // Handled before scheduleOf, which insists on a period. Having no schedule to remove is
        // not an error.
        if (m_parser.isSet("off")) {
            m_out << (RemoveScheduleUnits(idKey, m_store.DataFolder())
                          ? QStringLiteral("Removed the schedule of %1.\n")
                          : QStringLiteral("%1 has no schedule.\n"))
                         .arg(name);
            return ecDone;
        }
        // Must come before arguments[1] is used below: scheduleOf throws unless at least PROFILE
        // and TARGET were given.
        const TSchedule when = scheduleOf(arguments);
        // The target goes through the same check as for a backup, so a folder that is unusable is
        // refused now and not at each scheduled run.
        const QStringList command =
            ScheduledBackupCommand(QCoreApplication::applicationFilePath(), m_store.DataFolder(),
                                   idKey, targetFolder(arguments[1]));
        // Only prints the line; no unit is written or enabled on this way.
        if (m_parser.isSet("cron")) {
            m_out << DisplayFileName(CronLine(when, command)) << '\n';
            return ecDone;
        }
        // The units are written in either case; the result tells only whether they could be
        // enabled. When they could not, the user gets the command to do it later, and the status
        // is still ecDone.
        const bool enabled = ApplySchedule(idKey, name, when, command);
        const QString timer = ScheduleUnitName(idKey) + QStringLiteral(".timer");
        m_out << QStringLiteral("Wrote %1/%2 and its .service (%3).\n")
                     .arg(ScheduleUnitFolder(), timer, OnCalendarText(when));
        if (enabled) {
            m_out << QStringLiteral("Enabled; the next run shows in: systemctl --user "
                                    "list-timers %1\n")
                         .arg(timer);
        } else {
            m_out << QStringLiteral("systemctl --user is not available here. Enable the "
                                    "schedule in a session with a user manager:\n  %1\n"
                                    "or add the line that --cron prints to your crontab "
                                    "(crontab -e).\n")
                         .arg(EnableCommandText(idKey));
        }
        return ecDone;
    }

    // The period the options name; PROFILE TARGET and, for --weekly, HH:MM in `arguments`.
    TSchedule scheduleOf(const QStringList &arguments) const
    {
        // Each option that is set counts 1, so none gives 0 and --daily with --weekly gives 2;
        // only exactly one period passes.
        const int periods = int(m_parser.isSet("daily")) + int(m_parser.isSet("weekly")) +
                            int(m_parser.isSet("hourly"));
        if (periods != 1)
            throw TCliError{QStringLiteral("schedule needs one of --daily HH:MM, --weekly "
                                           "DAY HH:MM, --hourly or --off.")};
        // --weekly takes DAY as its value, which leaves HH:MM among the plain arguments. "schedule
        // docs /mnt --weekly Mon 08:30" has three of them, while with --daily 08:30 the time
        // belongs to the option and two remain.
        const qsizetype expected = m_parser.isSet("weekly") ? 3 : 2;
        if (arguments.size() != expected)
            throw TCliError{QStringLiteral("Wrong number of arguments for schedule.\n\n") + kUsage};
        TSchedule when;
        // An hourly schedule has no time of day, so Time stays unset and nothing is parsed.
        if (m_parser.isSet("hourly")) {
            when.Period = TSchedule::TPeriod::Hourly;
            return when;
        }
        QString time = m_parser.value("daily");
        if (m_parser.isSet("weekly")) {
            when.Period = TSchedule::TPeriod::Weekly;
            // Only the first three letters count, in any case: "monday" becomes "mon" and then
            // "Mon", the form in WeekdayNames.
            const QString word = m_parser.value("weekly").left(3).toLower();
            const qsizetype day = WeekdayNames().indexOf(word.left(1).toUpper() + word.mid(1));
            if (day < 0)
                throw TCliError{
                    QStringLiteral("--weekly takes a day: %1").arg(WeekdayNames().join(", "))};
            // The list counts from 0 and Weekday from 1, so its first name becomes 1.
            when.Weekday = int(day) + 1;
            time = arguments[2];
        }
        // A single "H" reads hours with or without a leading zero, so 8:30 and 08:30 mean the
        // same. 24:00 is invalid and refused below.
        when.Time = QTime::fromString(time, QStringLiteral("H:mm"));
        if (!when.Time.isValid())
            throw TCliError{QStringLiteral("The time must be HH:MM (00:00 to 23:59): ") + time};
        return when;
    }

    int backup(int row, const QString &target)
    {
        // Checked first, so an unusable target is refused before the log is loaded and the engine
        // is made.
        const QString folder = targetFolder(target);
        LogBuffer log(m_store.LogsFileName);
        log.Load(m_store.LogsKeepDays);
        BackgroundHistory history(m_store);
        TerminalFrontEnd front(m_out, m_err, m_showProgress, &log);
        // The engine works with the three objects above and is declared last, so it is destroyed
        // before them.
        BackupEngine engine(m_store, history, log, front);
        const BackupEngine::TBackupReport report =
            engine.Backup(row, folder, !m_parser.isSet("no-history"));
        // Sent before backupStatus, which throws when the run did not take place; the notification
        // would be lost after it.
        if (m_parser.isSet("notify"))
            NotifyRunEnd(token(row, "Name"), report, m_store.LogsFileName);
        return backupStatus(report, front.LastStatus(), StopFlag != RunFlagOff);
    }

    // Ends a backup's output with the run's closing summary `lastStatus` and a record that
    // could not be saved, and gives its exit status; `stopped`: a stop was requested by its
    // end.
    int backupStatus(const BackupEngine::TBackupReport &report, const QString &lastStatus,
                     bool stopped)
    {
        // A profile with nothing to back up ends up here as a usage error, and the message says
        // how to fill it.
        if (report.Status != BackupEngine::TBackupStatus::Ran)
            throw TCliError{
                QStringLiteral("Add folders or files first: fernhold-cli add PROFILE PATH")};
        if (!lastStatus.isEmpty())
            m_out << DisplayFileName(lastStatus) << '\n';
        // Comes before the stop and the outcome: a stopped run whose records could not be saved
        // for lack of space gives ecNoSpace, not ecStopped. The flush keeps the summary ahead of
        // the error when both streams go to one terminal.
        if (!report.Result.SaveError.isEmpty()) {
            m_out.flush();
            m_err << QStringLiteral("Error: ") << DisplayFileName(report.Result.SaveError) << '\n';
            return report.Result.SaveNoSpace ? ecNoSpace : ecSaveFailed;
        }
        // A stop that came while the run was writing its records still counts.
        if (stopped)
            return ecStopped;
        const TBackupResult &result = report.Result;
        switch (result.Outcome) {
        case TRunOutcome::Stopped:
            return ecStopped;
        case TRunOutcome::NoSpace:
            return ecNoSpace;
        // Treated like a wrong target on the command line, as nothing could be copied there.
        case TRunOutcome::TargetUnreachable:
            return ecUsage;
        // The stored system error tells a full target disk from other failures, which share the
        // status of failed copies.
        case TRunOutcome::TargetFailed:
            return IsNoSpaceError(result.TargetError) ? ecNoSpace : ecCopiesFailed;
        case TRunOutcome::Done:
        case TRunOutcome::NoNewFiles:
            break;
        }
        // A run that went through, or that found nothing new, may still have met failures, so its
        // outcome alone is not enough for ecDone.
        return result.HasFailures() ? ecCopiesFailed : ecDone;
    }

    int restore(int row, const QStringList &paths)
    {
        TRestoreRequest request;
        // Made absolute like the items in add. The files need not exist, which is the usual case
        // for a restore. With no paths given, the request stays empty and covers the whole
        // history.
        for (const QString &path : paths)
            request.Paths.append(QDir::cleanPath(QFileInfo(path).absoluteFilePath()));
        if (m_parser.isSet("to"))
            request.ToFolder = QDir::cleanPath(QFileInfo(m_parser.value("to")).absoluteFilePath());
        if (m_parser.isSet("at"))
            request.At = restoreMoment(m_parser.value("at"));
        // Without --overwrite the request keeps its own default; the cast relies on the order of
        // kOverwriteWords.
        if (m_parser.isSet("overwrite"))
            request.Overwrite = TRestoreOverwrite(
                optionNumber(kOverwriteWords, m_parser.value("overwrite"), "overwrite"));
        const bool dryRun = m_parser.isSet("dry-run");
        LogBuffer log(m_store.LogsFileName);
        if (!dryRun)
            log.Load(m_store.LogsKeepDays);
        BackgroundHistory history(m_store);
        TerminalFrontEnd front(m_out, m_err, m_showProgress, &log);
        BackupEngine engine(m_store, history, log, front);
        // Builds the plan and, unless this is a dry run, carries it out. The report holds the plan
        // either way, which is what the listing below prints.
        const BackupEngine::TRestoreReport report = engine.Restore(row, request, dryRun);
        // Tested before the empty plan, so that a remote's failure is not reported as a history
        // without files.
        if (!report.RemoteFailure.isEmpty())
            throw TCliError{report.RemoteFailure};
        if (report.Plan.empty())
            throw TCliError{
                paths.isEmpty()
                    ? QStringLiteral("The history of profile %1 holds no files.")
                          .arg(token(row, "IDKey"))
                    : QStringLiteral("The history of profile %1 holds no file at or below: %2")
                          .arg(token(row, "IDKey"), paths.join(", "))};
        // A dry run lists the whole plan; a real one lists only the files it did not set out to
        // copy. Files that have no copy to restore from go to standard error, the others to
        // standard output.
        for (const TRestoreFile &file : report.Plan) {
            if (dryRun || !file.Copies())
                (file.Action == TRestoreFile::TAction::NoCopy ? m_err : m_out)
                    << DisplayFileName(RestoreFileText(file)) << '\n';
        }
        // A dry run ends here, because the counts below describe copies that it does not make.
        if (dryRun)
            return ecDone;
        const TRestoreResult &result = report.Result;
        m_out << QStringLiteral("Restored: %1, kept as they were: %2, failed: %3\n")
                     .arg(result.Restored)
                     .arg(result.Kept)
                     .arg(result.Errors);
        // The order sets the status when several things went wrong: a failed save first, then a
        // stop, then an error of the target, and last the errors of single files.
        if (!report.SaveError.isEmpty()) {
            m_out.flush();
            m_err << QStringLiteral("Error: ") << DisplayFileName(report.SaveError) << '\n';
            return report.SaveNoSpace ? ecNoSpace : ecSaveFailed;
        }
        if (result.Stopped || StopFlag != RunFlagOff)
            return ecStopped;
        if (result.TargetError != 0)
            return IsNoSpaceError(result.TargetError) ? ecNoSpace : ecCopiesFailed;
        return result.Errors > 0 ? ecCopiesFailed : ecDone;
    }

    // The moment --at names: a date alone stands for the end of that day.
    static QDateTime restoreMoment(const QString &text)
    {
        // Also accepts the ISO form with a T between date and time.
        const QString typed = text.trimmed().replace(u'T', u' ');
        for (const QString &format :
             {QStringLiteral("yyyy-MM-dd HH:mm:ss"), QStringLiteral("yyyy-MM-dd HH:mm")}) {
            // The formats are tried from the longer to the shorter; a time without seconds means
            // second 0 of that minute.
            const QDateTime moment = QDateTime::fromString(typed, format);
            if (moment.isValid())
                return moment;
        }
        const QDate day = QDate::fromString(typed, QStringLiteral("yyyy-MM-dd"));
        if (!day.isValid())
            throw TCliError{QStringLiteral("--at takes a date and time: YYYY-MM-DD [HH:MM[:SS]]")};
        // The last moment of the day, so that each backup made on it counts; its first moment
        // would leave them all out.
        return day.endOfDay();
    }

    int scan(const QString &command, int row)
    {
        BackgroundHistory history(m_store);
        LogBuffer log(m_store.LogsFileName);
        // For scripts the report is records on standard output, the lines people read go to
        // standard error.
        const bool records = m_parser.isSet("format");
        TerminalFrontEnd front(records ? m_err : m_out, m_err, m_showProgress);
        BackupEngine engine(m_store, history, log, front);
        // This value stands for a plain history, where CountBackedUp leaves the outcome alone;
        // count and check replace it.
        std::optional<TScanOutcome> outcome = TScanOutcome::Finished;
        if (command == "count")
            outcome = engine.Count(row);
        else if (command == "check")
            outcome = engine.CheckNewFiles(row);
        else
            engine.CountBackedUp(row);
        // Only check gets here with --format: count does not accept it, and history with it goes
        // to historyTotals. Files found before a stop are printed too, and the status tells that
        // the list is incomplete.
        if (records)
            printNewFiles(front.NewFiles());
        return scanStatus(outcome, StopFlag != RunFlagOff);
    }

    const QCommandLineParser &m_parser;
    // Named by the constructor and filled by Run; under RunBeside it serves only for the folder's
    // path.
    DataStore m_store;
    // Takes the results, while m_err takes questions, notes and errors, so that redirected output
    // holds results only. With check --format the lines for people move to m_err as well.
    QTextStream &m_out;
    QTextStream &m_err;
    bool m_showProgress;
};

// Finds the command's row and checks argument count and options against it, before any data folder
// is touched. The returned reference points into kCommands, which lasts as long as the program.
const TCommandSpec &commandSpec(const QCommandLineParser &parser)
{
    const QStringList positional = parser.positionalArguments();
    if (positional.isEmpty())
        throw TCliError{kUsage};
    for (const TCommandSpec &spec : kCommands) {
        if (spec.Name != positional[0])
            continue;
        // The first positional argument is the command word, which the limits in kCommands do not
        // count.
        const qsizetype count = positional.size() - 1;
        if (count < spec.MinArguments || count > spec.MaxArguments)
            throw TCliError{QStringLiteral("Wrong number of arguments for %1.\n\n").arg(spec.Name) +
                            kUsage};
        // For example, count with --target is refused here; ignoring it would let the user believe
        // it had an effect.
        for (const QString &option : kCommandOptions) {
            if (parser.isSet(option) && !spec.Options.contains(option))
                throw TCliError{QStringLiteral("--%1 does not go with %2.").arg(option, spec.Name)};
        }
        return spec;
    }
    throw TCliError{QStringLiteral("Unknown command: %1\n\n").arg(positional[0]) + kUsage};
}

// A data file that cannot be read, is no regular file or is not safe to use is a data error;
// one that cannot be saved is a failure, or a full disk.
int exitCodeOf(const FileError &error)
{
    if (error.Kind() != FileError::TKind::Write)
        return ecUsage;
    return error.NoSpace() ? ecNoSpace : ecSaveFailed;
}

// The program folder and the data folder's name in it.
std::pair<QString, QString> dataLocation(const QCommandLineParser &parser,
                                         const QString &executableFolder)
{
    if (!parser.isSet("data"))
        return {DataStore::ResolveProgramFolder(executableFolder), QStringLiteral("Data")};
    // Named as the system walks the path ("link/.." is the link's parent), so that every
    // spelling of one folder is that folder, with one lock.
    const QString folder = ResolvedPath(parser.value("data"));
    // Splits at the last slash: /srv/backup/Data gives "/srv/backup/" and "Data". For the root
    // folder nothing follows the slash, so there is no name to use and it is refused.
    const qsizetype slash = folder.lastIndexOf(u'/');
    if (slash + 1 == folder.size())
        throw TCliError{QStringLiteral("--data cannot name the root folder.")};
    return {folder.first(slash + 1), folder.sliced(slash + 1)};
}

} // namespace

int RunCommandLine(const QStringList &arguments, const QString &executableFolder)
{
    QTextStream out(stdout);
    QTextStream err(stderr);
    QCommandLineParser parser;
    // An entry with a third text takes a value, the others are switches. A new option for a
    // command also belongs in kCommandOptions and in that command's row of kCommands.
    parser.addOptions({{"data", "Data folder.", "DIR"},
                       {"quiet", "No progress line."},
                       {{"h", "help"}, "Usage."},
                       {"target", "Target folder of an item.", "DIR"},
                       {"exclude", "Exclusion patterns of an item.", "PATTERNS"},
                       {"conflict", "What to do with existing targets.", "OPTION"},
                       {"layout", "Folder layout in the target.", "LAYOUT"},
                       {"skip-hidden", "Skip names starting with a dot.", "yes|no"},
                       {"no-history", "Compare every file with its target."},
                       {"allow-missing", "Add a path that does not exist yet."},
                       {"version", "Version."},
                       {"format", "Output for scripts.", "tsv|json"},
                       {"yes", "Delete without the question."},
                       {"html", "Export a web page."},
                       {"text", "Export tab-separated text."},
                       {"no-wait", "Do not wait for the desktop program's run."},
                       {"notify", "A desktop notification when the backup ends."},
                       {"daily", "Every day at HH:MM.", "HH:MM"},
                       {"weekly", "Every week on DAY.", "DAY"},
                       {"hourly", "Every hour."},
                       {"off", "No schedule."},
                       {"list", "The schedules."},
                       {"cron", "A crontab line instead of systemd units."},
                       {"keep-versions", "Days to keep replaced copies.", "DAYS"},
                       {"keep-owners", "Keep owners, attributes and ACLs.", "yes|no"},
                       {"to", "Restore below this folder.", "DIR"},
                       {"at", "Restore what was backed up at this moment.", "DATE"},
                       {"overwrite", "What a restore overwrites.", "newer|never|always"},
                       {"dry-run", "List what a restore would do."}});
    try {
        // parse() reports a mistake back, where process() would print and end the program itself.
        // It skips the first entry of the list as the program's name, which is why one is put in
        // front.
        if (!parser.parse(QStringList{"fernhold-cli"} + arguments))
            throw TCliError{parser.errorText() + "\n\n" + kUsage};
        // Help and version are answered before commandSpec, which would refuse a line without a
        // command, and before any data folder is looked for.
        if (parser.isSet("help")) {
            out << kUsage;
            return ecDone;
        }
        if (parser.isSet("version")) {
            out << QStringLiteral("fernhold-cli ") << AppVersion << u'\n';
            return ecDone;
        }
        const TCommandSpec &spec = commandSpec(parser);
        const auto [programFolder, dataFolderName] = dataLocation(parser, executableFolder);
        TCliSession session(parser, programFolder, dataFolderName, out, err);
        TSingleInstance instance(session.Store().DataFolder());
        const QStringList commandArguments = parser.positionalArguments().mid(1);
        // The lock decides between the two ways, and it is tried before the store is loaded. Run
        // must not be called without it, since the holder of the folder may be writing the same
        // files.
        if (!instance.TryLock())
            return session.RunBeside(instance, spec.Name, commandArguments);
        return session.Run(spec.Name, commandArguments);
    } catch (const TCliError &error) {
        // Empties the buffered output first, so that what the command had already printed stands
        // before the message.
        out.flush();
        err << DisplayFileName(error.Message) << (error.Message.endsWith('\n') ? "" : "\n");
        // The refusal brings its own status, while the handlers below have to derive one from the
        // error.
        return error.Code;
    } catch (const FileError &error) {
        // Has its own handler ahead of the general one, because exitCodeOf can tell reading,
        // saving and a full disk apart only from a FileError.
        out.flush();
        err << QStringLiteral("Error: ") << QString::fromUtf8(error.what()) << '\n';
        return exitCodeOf(error);
    } catch (const std::exception &error) {
        out.flush();
        err << QStringLiteral("Error: ") << QString::fromLocal8Bit(error.what()) << '\n';
        return ecUsage;
    }
}
