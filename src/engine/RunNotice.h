#pragma once

// The desktop notification at the end of a backup run that nobody may be watching (a run the
// tool handed over, a scheduled run, `fernhold-cli backup --notify`): a title that says how the
// run ended, and a text with what it copied or why it failed.

#include "BackupEngine.h"

#include <QString>

struct TRunNotice {
    QString Title;
    QString Body;
};

TRunNotice MakeRunNotice(const QString &profileName, const BackupEngine::TBackupReport &report);

// Sends the notice of the run; its action opens the log `logFile`. Nothing happens without a
// notification service.
void NotifyRunEnd(const QString &profileName, const BackupEngine::TBackupReport &report,
                  const QString &logFile);
