#pragma once

// Which found files a backup copies. A file is taken or left by the profile's conflict option,
// comparing it with the file at its target path; with the history shortcut (the confirmation's
// check box ticked and the option fcUpdate) a matching history record answers first, so
// unchanged files cost no access to the target disk. A file left alone is recorded in the
// history as up to date; under fcSkip the history describes the copy the target keeps.

#include "TargetMapping.h"
#include "core/FileTime.h"
#include "search/FileSearchers.h"

#include <QString>
#include <QStringView>
#include <vector>

class BackgroundHistory;
class LogBuffer;

// One file to copy, in search order. The target is the item's target base plus the source path
// after the item's source base, so the base is shared by every file of an item.
struct TWorkItem {
    QString Source;
    QString TargetBase;
    int BasePathLen = 0;
    qint64 Size = 0;
    TFileTime Time = 0;

    QString Target() const;
    // Size and last-write time as the history records them.
    QString SizeText() const;
    QString DateText() const;
};

// Whether the file at `Source` (found as `Rec`) is to be copied to `Target` under `Option`;
// `SpaceNeeded` receives what the copy adds to the target disk (negative when an update makes
// the file smaller). A source that is its own target is never taken.
bool NeedsCopy(const QString &Source, const QString &Target, TFileConflict Option,
               const TSearchRec &Rec, qint64 &SpaceNeeded);

// True when both texts are "yyyy-mm-dd hh:nn:ss" moments less than 5 seconds apart. Any other
// text never compares as the same date.
bool SameDateText(QStringView A, QStringView B);

// The log line for a file whose path cannot be stored in a history record.
void LogNotRecorded(LogBuffer &log, const QString &path);

// Run totals of the search phase.
struct TDecisionTotals {
    qint64 TotalFile = 0;    // files decided
    qint64 NewFileCount = 0; // files taken
    qint64 NewFileSize = 0;  // their sizes
    qint64 NewNeedSize = 0;  // the space they need on the target disk
};

class TNewFileDecision
{
public:
    TNewFileDecision(BackgroundHistory &history, LogBuffer &log, TFileConflict option,
                     bool checkInHist);

    // The item being searched: its source base and target base, both ending with "/". The
    // previous item's files must all be decided (DecidePending).
    void SetItem(const QString &basePath, const QString &targetBase);
    // Decides the file `Rec` found in the folder `Path`: appends it to `work` and answers true
    // when it is to be copied, otherwise records it as up to date. While the history is still
    // being read the file waits, in order, and the answer is false.
    bool Decide(const QString &Path, const TSearchRec &Rec, std::vector<TWorkItem> &work);
    // Decides the files that wait for the history, once it is read.
    void DecidePending(std::vector<TWorkItem> &work);

    const TDecisionTotals &Totals() const { return m_totals; }

private:
    struct TPendingFile {
        QString Path;
        TSearchRec Rec;
    };

    bool decide(const QString &Path, const TSearchRec &Rec, std::vector<TWorkItem> &work);
    bool unchangedInHistory(const QString &source, const QString &sizeText,
                            const QString &dateText);
    void recordUpToDate(const QString &source, const QString &sizeText, const QString &dateText);
    // Under fcSkip the copy on the target stays whatever the source is now: the history keeps
    // the record of that copy, or records the copy as it is when it has none.
    void recordKeptCopy(const QString &source, const QString &target);
    // The target folder of the files of folder `Path` (cached: files come folder by folder).
    const QString &targetFolder(const QString &Path);

    BackgroundHistory &m_history;
    LogBuffer &m_log;
    TFileConflict m_option;
    bool m_useHistory;
    QString m_basePath;
    QString m_targetBase;
    QString m_folderPath;
    QString m_targetFolder;
    TDecisionTotals m_totals;
    std::vector<TPendingFile> m_pending;
};
