#pragma once

// The History window's "Restore...": asks where the files go (their original place or another
// folder), names the files that would be replaced and, separately, those newer than their
// copies (kept unless the user agrees to replace them), then restores through the engine with
// its progress window, pause and stop.

#include <QDateTime>
#include <QString>
#include <QStringList>

class BackupEngine;

// Restores `paths` (source files, or folders: every file below) of the profile at `row`; with
// `at`, what was backed up at that moment. False when the user cancelled or nothing was to be
// restored.
bool RunRestoreCommand(BackupEngine &engine, int row, const QStringList &paths,
                       const QDateTime &at = QDateTime());
