#pragma once

// "Add Backuped Folder to List": files kept in a backup folder that no history entry describes
// become entries of their own, so that they appear in the history. Each new entry names the
// found file itself, with its own folder as the target, today as its backup date and its
// last-write time in the user's own date form.

#include <QDate>
#include <QString>
#include <QStringList>
#include <functional>

class HistoryStore;
class TStrList;

// Searches `folder` and its subfolders (system entries skipped, hidden ones too with
// `skipHidden`, the profile's option, so that it finds what a backup would; `globalExcludes`
// applied) and adds an entry for every found file that is not the backup copy of an entry
// (its TargetDir followed by its file name), not an entry itself, and can be opened for reading.
// `keepGoing` is asked at every found path; false ends the search and the adding. Returns the
// number of entries added; the paths that no record can hold go to `unrecordable`.
int AddBackupedFolder(HistoryStore &history, const QString &folder, const TStrList &globalExcludes,
                      bool skipHidden, const QDate &today, const std::function<bool()> &keepGoing,
                      QStringList &unrecordable);
