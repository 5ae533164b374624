#pragma once

// The program's persistent state: the profile list, the global exclusion list, the settings and
// the paths of the data files in the `Data` folder. One store exists per program run, made by
// main() for the program folder (tests make their own on a temporary folder). Every change to a
// profile is saved at once.

#include "StrList.h"

#include <QDate>
#include <QMap>
#include <QString>
#include <optional>

// What a backup run stores in its profile's record.
struct TProfileStatistics {
    QDate BackupDate;
    qint64 BackupedFile = 0;
    qint64 BackupedSize = 0;
    std::optional<qint64> DiskFree;
    std::optional<qint64> DiskSize;
};

class DataStore
{
public:
    // `programFolder` holds (or will hold) the data folder, named `dataFolderName`; a trailing
    // "/" is added if missing.
    explicit DataStore(const QString &programFolder,
                       const QString &dataFolderName = QStringLiteral("Data"));

    // The folder that holds `Data` for a program in `executableFolder`: that folder itself when
    // it is no installed copy and either its `Data` exists (a portable copy) or the folder is the
    // user's own (a build tree, a copy unpacked in the home folder); otherwise the user's data
    // location ($XDG_DATA_HOME/fernhold/). So an installed program never writes beside itself,
    // not even for root. Creates nothing.
    static QString ResolveProgramFolder(const QString &executableFolder);

    // The data folder's path, with a trailing "/".
    QString DataFolder() const { return m_programFolder + m_dataFolder; }
    // `path` unchanged when absolute, otherwise relative to the program folder.
    QString ProgramFilePath(const QString &path) const;
    QString ItemListFileName(const QString &idKey) const;
    QString HistFileName(const QString &idKey) const;

    QString ProfileFileName;
    QString ConfigFileName;
    QString LogsFileName;
    QString ExclusionsFileName;

    TStrList ProfileList;
    TStrList GlobalExcludeList;

    // Settings (section "Config" of Config.ini).
    int ProfileID = 0;
    bool LogsKeepDays = true;
    int ProfileNameWidth = -1;
    int ProfileDescWidth = -1;
    // Copies a backup run makes at the same time (small files; larger ones go one by one).
    int CopyWorkers = DefaultCopyWorkers;
    static constexpr int DefaultCopyWorkers = 4;
    static constexpr int MaxCopyWorkers = 64;
    // The folder the last backup went to, whatever its profile: where the target picker starts
    // for a profile that has none yet.
    QString LastTargetDir;
    // Places of the windows on each screen (section "WindowPlaces"), kept as texts.
    QMap<QString, QString> WindowPlaces;

    // Start-up: the `Data` folder when missing, then Load().
    void Open();
    // The global exclusions, the profiles and settings; a missing `Data` folder reads as empty
    // and is not made, so that a command that only reads leaves no trace.
    void Load();
    void LoadGlobalExclusions();
    // The global exclusions as the user saved them (one pattern per line, blank lines kept).
    void SaveGlobalExclusions();
    void LoadProfiles();
    // Writes the profile list when modified, then always the settings.
    void SaveProfiles();
    void ReadSettings();
    void WriteSettings();

    // --- profile records (each change is saved at once) ---
    // Appends a new profile and returns its row. Its IDKey is NewProfileID().
    int AddProfile(const QString &name, const QString &desc);
    // One more than both the counter and every IDKey in the list, so a lost Config.ini never
    // makes a profile reuse another's files; when that passes the largest IDKey, the smallest
    // number that no profile holds.
    int NewProfileID() const;
    void UpdateProfileToken(int row, const QString &tokenName, const QString &value);
    void SetProfileDesc(int row, const QString &desc);
    void SetProfileDirCount(int row, qint64 count);
    // A backup run's figures for the profile `idKey`, saved together; a disk figure left empty
    // keeps the one stored. Nothing changes when no profile has `idKey` (the save still happens).
    void SetProfileStatistics(const QString &idKey, const TProfileStatistics &statistics);
    // Moves the profile's item list and history files to the trash (when they exist), removes
    // the record and saves.
    void DeleteProfile(int row);

    // Row of the profile whose IDKey (or, failing that, name) is `nameOrKey`; -1 when none.
    int FindProfile(const QString &nameOrKey) const;
    // Row of a profile other than `exceptRow` whose stored name is `name` with the letters a to
    // z compared regardless of case, as the program's lists compare text; -1 when none. Names
    // that differ only so would be mistaken for one another.
    int ProfileNamed(const QString &name, int exceptRow = -1) const;

private:
    QString m_programFolder;
    // The data folder relative to the program folder, with a trailing "/".
    QString m_dataFolder;
};
