#pragma once

// fernhold-cli: the backup engine on the desktop program's data, driven from a terminal,
// cron or a systemd timer.

#include <QString>
#include <QStringList>

// The exit status of the tool.
enum TExitCode : int {
    ecDone = 0,
    ecCopiesFailed = 1, // copies failed, sources missing or unreadable, the target failed
    ecSaveFailed = 1,   // a data file could not be saved (its previous content is kept)
    ecUsage = 2,        // usage or data error
    ecStopped = 3,
    ecNoSpace = 4, // on the target disk, or on the disk of the data folder
    // Busy: the desktop program holds the data folder and the command cannot be handed over to
    // it, or it runs another operation and --no-wait was given; or another fernhold-cli holds it.
    ecBusy = 5,
};

// Runs the command in `arguments` (without the program name). The data folder is found as the
// desktop program finds it, starting from `executableFolder`, unless --data names one. While the
// desktop program holds that folder, a backup, count or check is handed over to it.
int RunCommandLine(const QStringList &arguments, const QString &executableFolder);
