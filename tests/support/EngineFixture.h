#pragma once

// A program folder with its store, background history and log, an engine driven by a recording
// front end, and a source and a target folder beside them: the setting of the engine tests.

#include "RecordingFrontEnd.h"
#include "TestFiles.h"
#include "core/DataStore.h"
#include "core/platform/AntiSleep.h"
#include "engine/BackupEngine.h"
#include "history/BackgroundHistory.h"
#include "logs/LogBuffer.h"

#include <QStringList>

// Sleep prevention that only notes its state changes ("on", "off").
class RecordingAntiSleep : public TAntiSleep
{
public:
    QStringList Changes;

protected:
    void Apply(bool enable) override { Changes.append(enable ? "on" : "off"); }
};

class EngineFixture
{
public:
    EngineFixture();

    TestFolder Root;
    // Both end with "/".
    QString Source;
    QString Target;
    DataStore Store;
    // The folder a backup goes to, as a user picks it (without the final "/"): Target at first.
    QString BackupTarget;
    BackgroundHistory History;
    LogBuffer Log;
    RecordingFrontEnd Front;
    RecordingAntiSleep Sleep;
    BackupEngine Engine;

    // A new profile whose items are `paths` (added as the items window adds them), with the
    // given options. Returns its row.
    int AddProfile(const QStringList &paths, TFileConflict conflict = fcUpdate,
                   TDirStruct layout = dsRelative);
    // A backup of `row` into BackupTarget, using the history as `checkInHist` says.
    BackupEngine::TBackupReport Backup(int row, bool checkInHist = true);

    QString ProfileToken(int row, const QString &name) const;
    // The records of the profile's history file.
    QStringList HistoryRecords(int row) const;
    // The log's lines without their time stamps.
    QStringList LogMessages() const;
};
