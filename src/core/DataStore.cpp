#include "DataStore.h"

#include "DateText.h"
#include "FileError.h"
#include "Records.h"
#include "platform/FileSystem.h"
#include "platform/Trash.h"

#include <QDir>
#include <QFileInfo>
#include <QSettings>
#include <QStandardPaths>
#include <QTemporaryFile>
#include <algorithm>

namespace
{

const QString kConfigGroup = QStringLiteral("Config");

const QStringList kDefaultExclusions = {"desktop.ini",   "thumbs.db", "pagefile.sys",
                                        "swapfile.sys",  "temp*.$$$", "*\\$RECYCLE.BIN\\*",
                                        "*\\RECYCLER\\*"};

QString withTrailingSlash(const QString &folder)
{
    return folder.endsWith(u'/') ? folder : folder + u'/';
}

// True when `dataFolder` exists or can be made, and a file can be written in it.
bool usableDataFolder(const QString &dataFolder)
{
    if (!QDir().mkpath(dataFolder))
        return false;
    QTemporaryFile probe(QDir(dataFolder).filePath(QStringLiteral(".write-probe-XXXXXX")));
    return probe.open();
}

// An integer setting; `fallback` when the key is missing or not a whole number.
qint64 readInteger(const QSettings &settings, const QString &key, qint64 fallback)
{
    bool ok = false;
    const qint64 value = ParseInt64(settings.value(key).toString(), &ok);
    return ok ? value : fallback;
}

int clampToInt(qint64 value, int fallback)
{
    return (value < INT_MIN || value > INT_MAX) ? fallback : int(value);
}

} // namespace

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
    const QString portable = withTrailingSlash(executableFolder);
    if (usableDataFolder(portable + QStringLiteral("Data")))
        return portable;
    return withTrailingSlash(QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) +
                             QStringLiteral("/fernhold"));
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
    LoadGlobalExclusions();
    ForceFileFolder(ConfigFileName);
    LoadProfiles();
}

void DataStore::LoadGlobalExclusions()
{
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
    if (ProfileList.IsModified())
        ProfileList.SaveToFile(ProfileFileName);
    WriteSettings();
}

void DataStore::ReadSettings()
{
    QSettings settings(ConfigFileName, QSettings::IniFormat);
    settings.beginGroup(kConfigGroup);
    ProfileID = clampToInt(readInteger(settings, "ProfileID", 0), 0);
    LogsKeepDays = readInteger(settings, "LogsKeepDays", 1) > 0;
    ProfileNameWidth = clampToInt(readInteger(settings, "ProfileNameWidth", -1), -1);
    ProfileDescWidth = clampToInt(readInteger(settings, "ProfileDescWidth", -1), -1);
}

void DataStore::WriteSettings()
{
    QSettings settings(ConfigFileName, QSettings::IniFormat);
    settings.beginGroup(kConfigGroup);
    settings.setValue("ProfileID", ProfileID);
    settings.setValue("LogsKeepDays", LogsKeepDays ? 1 : 0);
    settings.setValue("ProfileNameWidth", ProfileNameWidth);
    settings.setValue("ProfileDescWidth", ProfileDescWidth);
    settings.endGroup();
    settings.sync();
    if (settings.status() != QSettings::NoError)
        throw FileError::cannotCreate(ConfigFileName,
                                      QStringLiteral("The settings could not be written."));
}

int DataStore::AddProfile(const QString &name, const QString &desc)
{
    qint64 highest = ProfileID;
    const int idKey = ProfileList.TokenNamesIndex("IDKey");
    for (int row = 0; row < ProfileList.Count(); ++row)
        highest = std::max(highest, ProfileList.GetTokenAsInt(row, idKey));
    ProfileID = clampToInt(highest + 1, ProfileID + 1);
    const int row =
        ProfileList.AddTokenValues({false, name, desc, ProfileID, 0, QString(), 2, 0, QString()});
    SaveProfiles();
    return row;
}

void DataStore::UpdateProfileToken(int row, const QString &tokenName, const QString &value)
{
    ProfileList.UpdateTokenData(row, tokenName, value);
    SaveProfiles();
}

void DataStore::UpdateProfileTokenByKey(const QString &idKey, const QString &tokenName,
                                        const QString &value)
{
    ProfileList.UpdateTokenData(idKey, tokenName, value);
    SaveProfiles();
}

void DataStore::SetProfileName(int row, const QString &name)
{
    UpdateProfileToken(row, "Name", name);
}

void DataStore::SetProfileDesc(int row, const QString &desc)
{
    UpdateProfileToken(row, "Desc", desc);
}

void DataStore::SetProfileDirCount(int row, qint64 count)
{
    UpdateProfileToken(row, "DirCount", QString::number(count));
}

void DataStore::SetProfileBackupDate(const QString &idKey, const QDate &date)
{
    UpdateProfileTokenByKey(idKey, "BackupDate", DateText(date.startOfDay()));
}

void DataStore::SetProfileIntByKey(const QString &idKey, const QString &tokenName, qint64 value)
{
    UpdateProfileTokenByKey(idKey, tokenName, QString::number(value));
}

void DataStore::DeleteProfile(int row)
{
    const QString idKey = ProfileList.GetTokenStr(row, "IDKey");
    for (const QString &file : {ItemListFileName(idKey), HistFileName(idKey)}) {
        if (PathExists(file))
            RecycleDelete(file);
    }
    ProfileList.Delete(row);
    ProfileList.SetModified();
    SaveProfiles();
}

int DataStore::FindProfile(const QString &nameOrKey) const
{
    int row = -1;
    if (ProfileList.Seek(nameOrKey, row))
        return row;
    const int name = ProfileList.TokenNamesIndex("Name");
    for (row = 0; row < ProfileList.Count(); ++row) {
        if (ProfileList.GetTokenStr(row, name) == nameOrKey)
            return row;
    }
    return -1;
}
