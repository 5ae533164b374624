/*
 * Loads and saves the program's data folder: settings, profiles and global exclusions, and names
 * the item list and history file of each profile. The file names are fixed in the constructor and
 * nothing is read until Open. Changes to a profile go through ProfileList and then SaveProfiles,
 * which writes the settings too, so each change is on disk when the method returns. Settings are
 * read and written by a small INI reader and writer here, whose encodings have to stay each
 * other's inverse.
 */
#include "DataStore.h"

#include "DateText.h"
#include "FileError.h"
#include "Records.h"
#include "Schedules.h"
#include "Tokens.h"
#include "core/platform/DataFile.h"
#include "core/platform/DataFileSafety.h"
#include "core/platform/FileSystem.h"
#include "core/platform/Trash.h"

#include <QDir>
#include <QFileInfo>
#include <QHash>
#include <QSet>
#include <QStandardPaths>
#include <algorithm>
#include <climits>

namespace
{

const QString kConfigGroup = QStringLiteral("Config");
const QString kWindowPlacesGroup = QStringLiteral("WindowPlaces");

// Texts the user does not type (paths, screen names) are kept percent-encoded: a line break, a
// "=" or a space at either end would not survive the INI form.
QString iniText(const QString &text)
{
    // The four characters listed stay readable, while "%" itself is encoded, so decoding is exact:
    // "/mnt/a=b c" becomes "/mnt/a%3Db%20c". The result is pure ASCII, which makes the Latin-1
    // conversion lossless.
    return QString::fromLatin1(text.toUtf8().toPercentEncoding("/:@,"));
}

QString fromIniText(const QString &value)
{
    return QString::fromUtf8(QByteArray::fromPercentEncoding(value.toLatin1()));
}

const QStringList kDefaultExclusions = {"desktop.ini",   "thumbs.db", "pagefile.sys",
                                        "swapfile.sys",  "temp*.$$$", "*\\$RECYCLE.BIN\\*",
                                        "*\\RECYCLER\\*"};

QString withTrailingSlash(const QString &folder)
{
    // Folders are joined to file names by plain concatenation, so they have to end in a slash.
    return folder.endsWith(u'/') ? folder : folder + u'/';
}

// The values of section `group` of an INI text, as QSettings writes it ("[Config]", then
// "Key=value" lines); comment lines, other sections and surrounding blanks are passed over.
QHash<QString, QString> iniSection(const QByteArray &ini, QStringView group)
{
    QHash<QString, QString> values;
    bool inGroup = false;
    for (const QByteArray &rawLine : ini.split('\n')) {
        // Trimming also removes the carriage return of a file with Windows line ends.
        const QString line = QString::fromUtf8(rawLine).trimmed();
        if (line.isEmpty() || line.startsWith(u';') || line.startsWith(u'#'))
            continue;
        if (line.startsWith(u'[') && line.endsWith(u']')) {
            inGroup = QStringView(line).sliced(1, line.size() - 2).trimmed() == group;
            continue;
        }
        const qsizetype equals = line.indexOf(u'=');
        // Only the first "=" splits the line, so "a=b=c" gives the value "b=c" for the key "a"; a
        // line that starts with "=" has no key and is skipped.
        if (inGroup && equals > 0) {
            QString value = line.sliced(equals + 1).trimmed();
            // The length test keeps a value that is a single quotation mark from counting as both
            // the opening and the closing one.
            if (value.size() >= 2 && value.startsWith(u'"') && value.endsWith(u'"'))
                value = value.sliced(1, value.size() - 2);
            // When a key is repeated, the last value wins.
            values.insert(line.first(equals).trimmed(), value);
        }
    }
    return values;
}

// An integer setting; `fallback` when the key is missing or not a whole number.
qint64 readInteger(const QHash<QString, QString> &settings, const QString &key, qint64 fallback)
{
    bool ok = false;
    const qint64 value = ParseInt64(settings.value(key), &ok);
    return ok ? value : fallback;
}

int clampToInt(qint64 value, int fallback)
{
    // A number outside the int range gives the fallback, not the nearest limit: 3000000000 with
    // fallback -1 gives -1.
    return (value < INT_MIN || value > INT_MAX) ? fallback : int(value);
}

} // namespace

// A relative data folder lies under the program folder, an absolute one stands alone: "/opt/fh"
// with "Data" gives "/opt/fh/Data/Config.ini", while "/srv/d" gives "/srv/d/Config.ini".
DataStore::DataStore(const QString &programFolder, const QString &dataFolderName)
    : ProfileList(MakeProfileList()), m_programFolder(withTrailingSlash(programFolder)),
      m_dataFolder(withTrailingSlash(dataFolderName))
{
    ConfigFileName = ProgramFilePath(m_dataFolder + QStringLiteral("Config.ini"));
    ProfileFileName = ProgramFilePath(m_dataFolder + QStringLiteral("Profile.txt"));
    LogsFileName = ProgramFilePath(m_dataFolder + QStringLiteral("Logs.txt"));
    ExclusionsFileName = ProgramFilePath(m_dataFolder + QStringLiteral("Exclusions.txt"));
}

QString DataStore::ResolveProgramFolder(const QString &executableFolder)
{
    const QString beside = withTrailingSlash(executableFolder);
    // The install rules put this file beside the programs' folder; its presence says the
    // folder is shared (/usr/bin) or holds other programs (~/.local/bin).
    const bool installed = PathExists(beside + QStringLiteral(FERNHOLD_INSTALLED_MARKER));
    // The marker outweighs a Data folder beside the program. Without it, an existing Data folder
    // is enough, even if the program's own folder does not pass the second test.
    if (!installed &&
        (FolderExists(beside + QStringLiteral("Data")) || IsOwnWritableFolder(beside)))
        return beside;
    return withTrailingSlash(
        QDir::cleanPath(QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) +
                        QStringLiteral("/fernhold")));
}

QString DataStore::ProgramFilePath(const QString &path) const
{
    return QDir::isAbsolutePath(path) ? path : m_programFolder + path;
}

QString DataStore::ItemListFileName(const QString &idKey) const
{
    return ProgramFilePath(m_dataFolder + RecordFileName(QStringLiteral("P-"), idKey));
}

QString DataStore::HistFileName(const QString &idKey) const
{
    return ProgramFilePath(m_dataFolder + RecordFileName(QStringLiteral("Hist-"), idKey));
}

void DataStore::Open()
{
    ForceFileFolder(ConfigFileName, DataFolderMode);
    Load();
}

void DataStore::Load()
{
    LoadGlobalExclusions();
    LoadProfiles();
}

void DataStore::LoadGlobalExclusions()
{
    // The defaults are used only while the file is missing, so a list the user has emptied and
    // saved is not filled again.
    if (QFileInfo::exists(ExclusionsFileName)) {
        GlobalExcludeList.LoadFromFile(ExclusionsFileName);
        return;
    }
    for (const QString &pattern : kDefaultExclusions)
        GlobalExcludeList.Add(pattern);
}

void DataStore::SaveGlobalExclusions()
{
    GlobalExcludeList.SaveToFile(ExclusionsFileName);
}

void DataStore::LoadProfiles()
{
    ProfileList.LoadFromFile(ProfileFileName);
    ReadSettings();
}

void DataStore::SaveProfiles()
{
    // The table is written only when it has changed. The settings carry no such mark and are
    // written every time.
    if (ProfileList.IsModified())
        ProfileList.SaveToFile(ProfileFileName);
    WriteSettings();
}

void DataStore::ReadSettings()
{
    QByteArray ini;
    TDataFileReader file;
    switch (file.Open(ConfigFileName)) {
    // A missing file leaves `ini` empty, and every setting below takes its default. A file that
    // exists but cannot be read has to throw instead, or the next save would replace the user's
    // settings with those defaults.
    case TDataFileReader::TOpen::Missing:
        break;
    case TDataFileReader::TOpen::Failed:
        throw FileError::cannotRead(ConfigFileName, file.Error());
    case TDataFileReader::TOpen::Opened:
        if (!file.ReadAll(ini))
            throw FileError::cannotRead(ConfigFileName, file.Error());
        break;
    }
    const QHash<QString, QString> settings = iniSection(ini, kConfigGroup);
    ProfileID = clampToInt(readInteger(settings, "ProfileID", 0), 0);
    // Used as a switch despite its name: any positive number, or no key at all, means true, and
    // WriteSettings stores just 1 or 0.
    LogsKeepDays = readInteger(settings, "LogsKeepDays", 1) > 0;
    ProfileNameWidth = clampToInt(readInteger(settings, "ProfileNameWidth", -1), -1);
    ProfileDescWidth = clampToInt(readInteger(settings, "ProfileDescWidth", -1), -1);
    // Limited while still 64 bits wide, so 5000000000 becomes MaxCopyWorkers and is not cut to
    // some other number by the conversion; 0 and negative numbers become 1.
    CopyWorkers = int(std::clamp<qint64>(readInteger(settings, "CopyWorkers", DefaultCopyWorkers),
                                         1, MaxCopyWorkers));
    LastTargetDir = fromIniText(settings.value(QStringLiteral("LastTargetDir")));
    // Reading the settings again must not keep places that are no longer in the file.
    WindowPlaces.clear();
    const QHash<QString, QString> places = iniSection(ini, kWindowPlacesGroup);
    for (auto place = places.cbegin(); place != places.cend(); ++place)
        WindowPlaces.insert(fromIniText(place.key()), fromIniText(place.value()));
}

void DataStore::WriteSettings()
{
    // Written through the same checked save as every data file (QSettings reports nothing when
    // the disk is full and leaves an empty file), in the INI form QSettings reads.
    QString ini = QStringLiteral("[%1]\nProfileID=%2\nLogsKeepDays=%3\n"
                                 "ProfileNameWidth=%4\nProfileDescWidth=%5\n"
                                 "CopyWorkers=%6\n")
                      .arg(kConfigGroup)
                      .arg(ProfileID)
                      .arg(LogsKeepDays ? 1 : 0)
                      .arg(ProfileNameWidth)
                      .arg(ProfileDescWidth)
                      .arg(CopyWorkers);
    // Keys older programs do not know come after theirs; they read past them.
    if (!LastTargetDir.isEmpty())
        ini += QStringLiteral("LastTargetDir=") + iniText(LastTargetDir) + u'\n';
    // This section has to come last: a Config key written after its header would be read back as a
    // window place.
    if (!WindowPlaces.isEmpty()) {
        ini += u'[' + kWindowPlacesGroup + QStringLiteral("]\n");
        for (auto place = WindowPlaces.cbegin(); place != WindowPlaces.cend(); ++place)
            ini += iniText(place.key()) + u'=' + iniText(place.value()) + u'\n';
    }
    TDataFileError error;
    if (!TDataFileWriter::Replace(ConfigFileName, ini.toUtf8(), error))
        throw FileError::cannotSave(ConfigFileName, error);
}

int DataStore::AddProfile(const QString &name, const QString &desc)
{
    // Stored in ProfileID before the save, so the last number given out is kept in the settings
    // along with the new row.
    ProfileID = NewProfileID();
    const int row =
        ProfileList.AddTokenValues({false, name, desc, ProfileID, 0, QString(), 2, 0, QString()});
    SaveProfiles();
    return row;
}

int DataStore::NewProfileID() const
{
    QSet<qint64> used;
    // Starting from the last number given out keeps a deleted profile's number from being used
    // again at once: with ProfileID 7 and rows 3 and 5, the next one is 8.
    qint64 highest = ProfileID;
    const int idKey = ProfileList.TokenNamesIndex("IDKey");
    for (int row = 0; row < ProfileList.Count(); ++row) {
        const qint64 id = ProfileList.GetTokenAsInt(row, idKey);
        used.insert(id);
        highest = std::max(highest, id);
    }
    if (highest < INT_MAX)
        return int(highest + 1);
    // The numbers have run out at the top: the smallest one no profile holds.
    int id = 1;
    // With 1, 2, 4 and INT_MAX in use this stops at 3. It always ends, because the table has far
    // fewer rows than there are numbers.
    while (used.contains(id))
        ++id;
    return id;
}

void DataStore::UpdateProfileToken(int row, const QString &tokenName, const QString &value)
{
    // Saves after every single token; a caller with several values to change does better to update
    // ProfileList itself and save once, as SetProfileStatistics does.
    ProfileList.UpdateTokenData(row, tokenName, value);
    SaveProfiles();
}

void DataStore::SetProfileDesc(int row, const QString &desc)
{
    UpdateProfileToken(row, "Desc", desc);
}

void DataStore::SetProfileDirCount(int row, qint64 count)
{
    UpdateProfileToken(row, "DirCount", QString::number(count));
}

void DataStore::SetProfileStatistics(const QString &idKey, const TProfileStatistics &statistics)
{
    ProfileList.UpdateTokenData(idKey, "BackupDate", DateText(statistics.BackupDate.startOfDay()));
    ProfileList.UpdateTokenData(idKey, "BackupedFile", QString::number(statistics.BackupedFile));
    ProfileList.UpdateTokenData(idKey, "BackupedSize", QString::number(statistics.BackupedSize));
    // A figure that was not determined leaves the earlier one in the profile.
    if (statistics.DiskFree)
        ProfileList.UpdateTokenData(idKey, "DiskFree", QString::number(*statistics.DiskFree));
    if (statistics.DiskSize)
        ProfileList.UpdateTokenData(idKey, "DiskSize", QString::number(*statistics.DiskSize));
    SaveProfiles();
}

void DataStore::DeleteProfile(int row)
{
    // Read before the row goes, since the file names and the schedule are all derived from it.
    const QString idKey = ProfileList.GetTokenStr(row, "IDKey");
    for (const QString &file : {ItemListFileName(idKey), HistFileName(idKey)}) {
        if (PathExists(file))
            RecycleDelete(file);
    }
    // A schedule left behind would start backups of a profile that is gone.
    RemoveScheduleUnits(idKey, DataFolder());
    ProfileList.Delete(row);
    // SaveProfiles skips a table that is not marked as modified, so the mark is set here to make
    // sure the removal reaches the file.
    ProfileList.SetModified();
    SaveProfiles();
}

int DataStore::FindProfile(const QString &nameOrKey) const
{
    int row = -1;
    // The key is tried before the names: if "5" is one profile's key and another's name, the
    // profile with the key is returned.
    if (ProfileList.Seek(nameOrKey, row))
        return row;
    const int name = ProfileList.TokenNamesIndex("Name");
    for (row = 0; row < ProfileList.Count(); ++row) {
        if (ProfileList.GetTokenStr(row, name) == nameOrKey)
            return row;
    }
    return -1;
}

int DataStore::ProfileNamed(const QString &name, int exceptRow) const
{
    const int nameToken = ProfileList.TokenNamesIndex("Name");
    for (int row = 0; row < ProfileList.Count(); ++row) {
        // `exceptRow` lets a profile that is being renamed keep its own name; -1 leaves no row
        // out. The comparison is SameTextAscii, not the exact equality FindProfile uses, so the
        // two can answer differently for the same text.
        if (row != exceptRow && SameTextAscii(ProfileList.GetTokenStr(row, nameToken), name))
            return row;
    }
    return -1;
}
